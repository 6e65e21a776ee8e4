#include "platform/cdp/endpoint.h"

#include "platform/browsers/browserfinder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace cdp {

std::optional<QUrl> readDevToolsActivePort(const QString& profileDir) {
    QFile file(QDir(profileDir).filePath(QStringLiteral("DevToolsActivePort")));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QList<QByteArray> lines = file.read(4096).split('\n');
    if (lines.size() < 2)
        return std::nullopt;
    bool ok = false;
    const int port = lines[0].trimmed().toInt(&ok);
    const QString path = QString::fromLatin1(lines[1].trimmed());
    // A non-number, port 0, a port above 65535 or a path outside /devtools/browser/ makes the
    // whole file count as malformed.
    if (!ok || port <= 0 || port > 65535 || !path.startsWith(QLatin1String("/devtools/browser/")))
        return std::nullopt;
    QUrl url;
    url.setScheme(QStringLiteral("ws"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(port);
    url.setPath(path);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

QStringList userProfileDirs() {
#if defined(Q_OS_WIN)
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return {base + QStringLiteral("/Chromium/User Data"),
            base + QStringLiteral("/Google/Chrome/User Data"),
            base + QStringLiteral("/Microsoft/Edge/User Data")};
#elif defined(Q_OS_MACOS)
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return {base + QStringLiteral("/Chromium"), base + QStringLiteral("/Google/Chrome"),
            base + QStringLiteral("/Microsoft Edge")};
#else
    // Outside Windows and macOS the folders sit under the configuration location, not the data
    // location.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return {base + QStringLiteral("/chromium"), base + QStringLiteral("/google-chrome"),
            base + QStringLiteral("/microsoft-edge")};
#endif
}

QString ownProfileDir(const QString& dataFolder) {
    return QDir(dataFolder).filePath(QStringLiteral("browser-profile"));
}

namespace {

// The WebSocket part stays empty: the address has to be asked of HTTP /json/version first.
EndpointCandidate httpCandidate(const QString& host, int port, const QString& origin) {
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(host);
    url.setPort(port);
    url.setPath(QStringLiteral("/json/version"));
    return {{}, url, origin};
}

} // namespace

std::optional<QList<EndpointCandidate>>
endpointCandidates(const QString& endpoint, const QString& dataFolder, QString* error) {
    const QString e = endpoint.trimmed();
    QList<EndpointCandidate> out;
    // With no setting, each profile whose port file reads correctly comes first, in the order
    // devToolsProfileDirs gives. The default port is always appended last, so the list is never
    // empty.
    if (e.isEmpty()) {
        for (const QString& dir : browsers::devToolsProfileDirs(dataFolder))
            if (const std::optional<QUrl> url = readDevToolsActivePort(dir))
                out.append({*url, {}, QDir::toNativeSeparators(dir)});
        out.append(httpCandidate(QStringLiteral("127.0.0.1"), browsers::DefaultPort,
                                 QStringLiteral("127.0.0.1:%1").arg(browsers::DefaultPort)));
        return out;
    }
    if (e.startsWith(QLatin1String("ws://"), Qt::CaseInsensitive)) {
        const QUrl url(e, QUrl::StrictMode);
        if (url.isValid() && !url.host().isEmpty() && url.port() > 0) {
            out.append({url, {}, e});
            return out;
        }
    } else {
        QString rest = e;
        if (rest.startsWith(QLatin1String("http://"), Qt::CaseInsensitive))
            rest = rest.mid(7);
        while (rest.endsWith(QLatin1Char('/')))
            rest.chop(1);
        QString host = QStringLiteral("127.0.0.1");
        QString portText = rest;
        const int colon = rest.lastIndexOf(QLatin1Char(':'));
        if (colon >= 0) {
            host = rest.left(colon);
            portText = rest.mid(colon + 1);
        }
        bool ok = false;
        const int port = portText.toInt(&ok);
        // A host with a path in it, such as "localhost:9222/json", or an empty host as in ":9222",
        // is rejected.
        if (ok && port > 0 && port <= 65535 && !host.isEmpty() &&
            !host.contains(QLatin1Char('/'))) {
            out.append(httpCandidate(host, port, e));
            return out;
        }
    }
    // The error text is set only when the caller passed somewhere to put it.
    if (error)
        *error = QStringLiteral("'%1' is not a browser address: give PORT, HOST:PORT or a ws:// "
                                "address.")
                     .arg(e);
    return std::nullopt;
}

} // namespace cdp
