#include "platform/bidi/firefoxprofile.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace bidi {

QUrl sessionUrl(const QString& host, int port) {
    QUrl url;
    url.setScheme(QStringLiteral("ws"));
    url.setHost(host);
    url.setPort(port);
    url.setPath(QStringLiteral("/session"));
    return url;
}

std::optional<QUrl> readBiDiServerFile(const QString& profileDir) {
    QFile file(QDir(profileDir).filePath(QStringLiteral("WebDriverBiDiServer.json")));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Reads at most 4096 bytes; a longer file is cut off and fails to parse, like any malformed
    // one, giving an empty object whose empty host and port 0 are refused below.
    const QJsonObject o = QJsonDocument::fromJson(file.read(4096)).object();
    const QString host = o.value(QStringLiteral("ws_host")).toString();
    const int port = o.value(QStringLiteral("ws_port")).toInt();
    // Only loopback: the file is in a folder others may write to less
    // carefully than Firefox does, and the server binds there anyway.
    if (port <= 0 || port > 65535 ||
        (host != QLatin1String("127.0.0.1") && host != QLatin1String("localhost") &&
         host != QLatin1String("::1") && host != QLatin1String("[::1]")))
        return std::nullopt;
    const QUrl url =
        sessionUrl(host == QLatin1String("[::1]") ? QStringLiteral("::1") : host, port);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

QString ownFirefoxProfileDir(const QString& dataFolder) {
    return QDir(dataFolder).filePath(QStringLiteral("firefox-profile"));
}

} // namespace bidi
