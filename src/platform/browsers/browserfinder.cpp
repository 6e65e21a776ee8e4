/*
 * Tells a DevTools browser from a WebDriver BiDi one at a host and port, and finds the program's
 * own running browser. askVersion() sends the /json/version request; protocolFromVersionAnswer()
 * decides from its HTTP status and the DevTools port files of the known profiles;
 * ownRunningBrowser() checks the own profiles' port files, keeping only an address that listens.
 */
#include "platform/browsers/browserfinder.h"

#include "platform/bidi/firefoxprofile.h"
#include "platform/browserlauncher.h"
#include "platform/cdp/endpoint.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace browsers {

QStringList devToolsProfileDirs(const QString& dataFolder) {
    // The program's own profile is searched before the user's.
    QStringList dirs{cdp::ownProfileDir(dataFolder)};
    dirs += cdp::userProfileDirs();
    return dirs;
}

std::optional<QUrl> devToolsPortFile(const QString& dataFolder, int port) {
    for (const QString& dir : devToolsProfileDirs(dataFolder))
        if (const std::optional<QUrl> file = cdp::readDevToolsActivePort(dir);
            file && file->port() == port)
            return file;
    return std::nullopt;
}

// Example: status 0 (no answer) gives None; 404 with a port file naming that port gives DevTools
// (a browser asking its user first); 404 without one gives BiDi; any other status, such as 200,
// gives DevTools.
Protocol protocolFromVersionAnswer(int httpStatus, int port, const QString& dataFolder) {
    if (httpStatus == 0)
        return Protocol::None;
    if (httpStatus == 404 && !devToolsPortFile(dataFolder, port))
        return Protocol::BiDi;
    return Protocol::DevTools;
}

QNetworkReply* askVersion(QNetworkAccessManager& network, const QUrl& versionUrl) {
    QNetworkRequest request(versionUrl);
    request.setTransferTimeout(3000);
    // Redirects are not followed, so a redirect status is itself the answer and counts as
    // DevTools.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    return network.get(request);
}

std::optional<FoundBrowser> ownRunningBrowser(const QString& dataFolder) {
    // The own Chromium profile is checked before the own Firefox one; each file's address must
    // listen.
    if (const auto url = cdp::readDevToolsActivePort(cdp::ownProfileDir(dataFolder));
        url && listeningAt(*url))
        return FoundBrowser{Protocol::DevTools, *url};
    if (const auto url = bidi::readBiDiServerFile(bidi::ownFirefoxProfileDir(dataFolder));
        url && listeningAt(*url))
        return FoundBrowser{Protocol::BiDi, *url};
    return std::nullopt;
}

} // namespace browsers
