// Where a DevTools endpoint may be: the DevToolsActivePort files that
// Chromium-family browsers write into their profile folders, the classic
// port, or an address the user gave.
#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

namespace cdp {

// One place to try. Either a WebSocket address known in full, or an HTTP
// address whose /json/version names the WebSocket path.
struct EndpointCandidate {
    QUrl webSocket;   // ws://127.0.0.1:PORT/devtools/browser/ID, or empty
    QUrl httpVersion; // http://HOST:PORT/json/version, or empty
    QString origin;   // where the candidate came from, for messages
};

// The WebSocket address a DevToolsActivePort file names, or nothing when
// the file is missing or malformed. The address is always on 127.0.0.1.
std::optional<QUrl> readDevToolsActivePort(const QString& profileDir);

// Profile folders of the user's own Chromium, Google Chrome and Microsoft
// Edge on this system.
QStringList userProfileDirs();

// The profile folder Formhawk's own browser uses, inside the data folder.
QString ownProfileDir(const QString& dataFolder);

// The places to try, in order. `endpoint` is what the user set: empty (find
// it), "PORT", "HOST:PORT", "http://HOST:PORT" or a full ws:// address.
// Returns nothing (and sets `error`) when `endpoint` cannot be understood.
std::optional<QList<EndpointCandidate>>
endpointCandidates(const QString& endpoint, const QString& dataFolder, QString* error);

} // namespace cdp
