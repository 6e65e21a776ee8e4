// Where a browser to fill is found, whichever protocol it speaks: the port
// files browsers write into their profiles, the classic port, and what the
// answer to GET /json/version tells of who listens.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace browsers {

enum class Protocol { None, DevTools, BiDi };

// The classic remote-debugging port: where a browser started by hand with
// --remote-debugging-port is looked for, and the one the user is told to
// give it.
inline constexpr int DefaultPort = 9222;

// The Chromium-family profile folders whose DevToolsActivePort file may name
// a browser: the program's own (in `dataFolder`), then the user's.
QStringList devToolsProfileDirs(const QString& dataFolder);

// The DevTools WebSocket address that a port file of those folders names
// for `port`, if one does.
std::optional<QUrl> devToolsPortFile(const QString& dataFolder, int port);

// Who listens at an address that answered GET /json/version with
// `httpStatus` (0: nothing answered): a Chromium names its WebSocket; one
// that asks its user first answers 404, but its profile's port file names
// the port; Firefox answers 404 and serves WebDriver BiDi at /session.
Protocol protocolFromVersionAnswer(int httpStatus, int port, const QString& dataFolder);

// Asks `versionUrl` (http://HOST:PORT/json/version) briefly, following no
// redirect; the reply belongs to the caller.
QNetworkReply* askVersion(QNetworkAccessManager& network, const QUrl& versionUrl);

// The program's own browser, when one runs: the address its profile's port
// file names (Chromium's first, then Firefox's), if something listens there.
struct FoundBrowser {
    Protocol protocol = Protocol::None;
    QUrl url;
};
std::optional<FoundBrowser> ownRunningBrowser(const QString& dataFolder);

} // namespace browsers
