// Where a Firefox with remote control on can be found: the
// WebDriverBiDiServer.json that Firefox writes into its profile folder
// while its WebDriver BiDi server runs, and Formhawk's own Firefox profile.
#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace bidi {

// ws://HOST:PORT/session from the profile's WebDriverBiDiServer.json, or
// nothing when the file is missing or malformed. The file outlives a
// Firefox that was killed: check that something listens there.
std::optional<QUrl> readBiDiServerFile(const QString& profileDir);

// The profile folder Formhawk's own Firefox uses, inside the data folder,
// beside the Chromium one.
QString ownFirefoxProfileDir(const QString& dataFolder);

// The WebDriver BiDi address of a Firefox listening on HOST:PORT.
QUrl sessionUrl(const QString& host, int port);

} // namespace bidi
