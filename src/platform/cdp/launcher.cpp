/*
 * Provides the Chromium, Google Chrome and Microsoft Edge hooks that the BrowserLauncher base
 * calls through its overrides. These are the executable lookup, creation of the profile folder,
 * the command line and the name of the port file. The endpoint comes from the same
 * DevToolsActivePort reader that endpoint discovery uses. The base gets a start timeout of 30
 * seconds, and its messages are worded for this browser family.
 */
#include "platform/cdp/launcher.h"

#include "platform/cdp/endpoint.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#if defined(Q_OS_UNIX)
#include <unistd.h>
#endif

namespace cdp {
namespace {

// In milliseconds, handed to the BrowserLauncher base in the constructor.
constexpr int StartTimeoutMs = 30000;

} // namespace

QString findBrowserExecutable() {
    const char* const names[]{
        "chromium",       "chromium-browser",      "google-chrome", "google-chrome-stable",
        "microsoft-edge", "microsoft-edge-stable", "chrome",        "msedge"};
    // The PATH search comes first, in the order of `names`, so chromium wins over google-chrome
    // when both are installed.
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
    // On other systems only the PATH search applies; an empty result means none was found.
    const QStringList known;
#endif
    for (const QString& path : known)
        if (QFile::exists(path))
            return path;
    return {};
}

QStringList launchArguments(const QString& profileDir, const QStringList& extraArguments,
                            const QStringList& urls) {
    // Port 0 lets the browser choose a free port and write it to DevToolsActivePort in the
    // profile; endpointInProfile reads that file back.
    QStringList args{QStringLiteral("--user-data-dir=") + profileDir,
                     QStringLiteral("--remote-debugging-port=0"), QStringLiteral("--no-first-run")};
#if defined(Q_OS_UNIX)
    // Chromium refuses to run as root inside its sandbox.
    if (::geteuid() == 0)
        args << QStringLiteral("--no-sandbox");
#endif
    // Extra arguments follow the fixed ones, and the URLs come last so that the browser opens them
    // as pages.
    args << extraArguments;
    args << urls;
    return args;
}

Launcher::Launcher(QObject* parent)
    : BrowserLauncher(StartTimeoutMs, parent) {}

std::optional<QUrl> Launcher::endpointInProfile(const QString& profileDir) const {
    return readDevToolsActivePort(profileDir);
}

QString Launcher::portFileName() const {
    return QStringLiteral("DevToolsActivePort");
}

QString Launcher::executable() const {
    return findBrowserExecutable();
}

QString Launcher::notInstalledMessage() const {
    return QStringLiteral(
        "No Chromium, Google Chrome or Microsoft Edge is installed on this computer.");
}

bool Launcher::prepareProfile(const QString& profileDir) const {
    // mkpath also returns true when the folder already exists, so reusing a profile is not a
    // failure.
    return QDir().mkpath(profileDir);
}

QStringList Launcher::arguments(const QString& profileDir, const QStringList& extraArguments,
                                const QStringList& urls) const {
    return launchArguments(profileDir, extraArguments, urls);
}

QString Launcher::portTimeoutMessage(int seconds) const {
    return QStringLiteral("The browser started but did not open its DevTools port "
                          "within %1 seconds.")
        .arg(seconds);
}

} // namespace cdp
