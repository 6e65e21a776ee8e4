#include "platform/cdp/launcher.h"

#include "platform/cdp/endpoint.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpSocket>

#if defined(Q_OS_UNIX)
#include <unistd.h>
#endif

namespace cdp {
namespace {

constexpr int PollMs = 100;
constexpr int StartTimeoutMs = 30000;

// Whether something listens on the address a port file names.
bool listening(const QUrl& url) {
    QTcpSocket socket;
    socket.connectToHost(url.host(), quint16(url.port()));
    const bool ok = socket.waitForConnected(1000);
    socket.abort();
    return ok;
}

} // namespace

QString findBrowserExecutable() {
    const char* const names[]{
        "chromium",       "chromium-browser",      "google-chrome", "google-chrome-stable",
        "microsoft-edge", "microsoft-edge-stable", "chrome",        "msedge"};
    for (const char* name : names) {
        const QString path = QStandardPaths::findExecutable(QLatin1String(name));
        if (!path.isEmpty())
            return path;
    }
#if defined(Q_OS_WIN)
    const QStringList known{
        QStringLiteral("C:/Program Files/Google/Chrome/Application/chrome.exe"),
        QStringLiteral("C:/Program Files (x86)/Microsoft/Edge/Application/msedge.exe")};
#elif defined(Q_OS_MACOS)
    const QStringList known{
        QStringLiteral("/Applications/Chromium.app/Contents/MacOS/Chromium"),
        QStringLiteral("/Applications/Google Chrome.app/Contents/MacOS/Google Chrome"),
        QStringLiteral("/Applications/Microsoft Edge.app/Contents/MacOS/Microsoft Edge")};
#else
    const QStringList known;
#endif
    for (const QString& path : known)
        if (QFile::exists(path))
            return path;
    return {};
}

QStringList launchArguments(const QString& profileDir, const QStringList& extraArguments,
                            const QStringList& urls) {
    QStringList args{QStringLiteral("--user-data-dir=") + profileDir,
                     QStringLiteral("--remote-debugging-port=0"), QStringLiteral("--no-first-run")};
#if defined(Q_OS_UNIX)
    // Chromium refuses to run as root inside its sandbox.
    if (::geteuid() == 0)
        args << QStringLiteral("--no-sandbox");
#endif
    args << extraArguments;
    args << urls;
    return args;
}

Launcher::Launcher(QObject* parent)
    : QObject(parent) {
    m_poll.setInterval(PollMs);
    connect(&m_poll, &QTimer::timeout, this, &Launcher::poll);
}

void Launcher::start(const QString& profileDir, const QStringList& extraArguments,
                     const QStringList& urls) {
    m_profileDir = profileDir;
    m_pid = 0;
    m_waitedMs = 0;
    // A browser already running on this profile takes no new flags; use it.
    if (const std::optional<QUrl> url = readDevToolsActivePort(profileDir);
        url && listening(*url)) {
        QTimer::singleShot(0, this, [this, u = *url] { emit started(u); });
        return;
    }
    const QString exe = findBrowserExecutable();
    if (exe.isEmpty()) {
        QTimer::singleShot(0, this, [this] {
            emit failed(QStringLiteral(
                "No Chromium, Google Chrome or Microsoft Edge is installed on this computer."));
        });
        return;
    }
    if (!QDir().mkpath(profileDir)) {
        QTimer::singleShot(0, this, [this] {
            emit failed(QStringLiteral("Cannot create the browser profile folder %1.")
                            .arg(QDir::toNativeSeparators(m_profileDir)));
        });
        return;
    }
    QFile::remove(QDir(profileDir).filePath(QStringLiteral("DevToolsActivePort")));
    QProcess process;
    process.setProgram(exe);
    process.setArguments(launchArguments(profileDir, extraArguments, urls));
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    if (!process.startDetached(&m_pid)) {
        QTimer::singleShot(0, this, [this, exe] {
            emit failed(QStringLiteral("Cannot start %1.").arg(QDir::toNativeSeparators(exe)));
        });
        return;
    }
    m_poll.start();
}

void Launcher::poll() {
    m_waitedMs += PollMs;
    if (const std::optional<QUrl> url = readDevToolsActivePort(m_profileDir)) {
        m_poll.stop();
        emit started(*url);
        return;
    }
    if (m_waitedMs >= StartTimeoutMs) {
        m_poll.stop();
        emit failed(QStringLiteral("The browser started but did not open its DevTools port "
                                   "within %1 seconds.")
                        .arg(StartTimeoutMs / 1000));
    }
}

} // namespace cdp
