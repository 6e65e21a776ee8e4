/*
 * Starts a browser on a profile, or reuses one already listening there, and reports the
 * remote-control address the profile's port file names. start() checks that file first, then
 * deletes it, launches the program detached and lets a 100 ms timer call poll() until
 * endpointInProfile names an address or the start timeout runs out. Every outcome arrives as
 * `started` or `failed` from the event loop, never while start() is still on the stack.
 */
#include "platform/browserlauncher.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>

namespace {

constexpr int PollMs = 100;

} // namespace

bool listeningAt(const QUrl& url) {
    QTcpSocket socket;
    socket.connectToHost(url.host(), quint16(url.port()));
    // Waits at most one second; nothing is sent, and abort() drops the connection at once.
    const bool ok = socket.waitForConnected(1000);
    socket.abort();
    return ok;
}

BrowserLauncher::BrowserLauncher(int startTimeoutMs, QObject* parent)
    : QObject(parent)
    , m_startTimeoutMs(startTimeoutMs) {
    m_poll.setInterval(PollMs);
    connect(&m_poll, &QTimer::timeout, this, &BrowserLauncher::poll);
}

void BrowserLauncher::failSoon(const QString& reason) {
    // Deferred so that the signal never arrives while start() is still running.
    QTimer::singleShot(0, this, [this, reason] { emit failed(reason); });
}

void BrowserLauncher::start(const QString& profileDir, const QStringList& extraArguments,
                            const QStringList& urls) {
    m_profileDir = profileDir;
    // Reset on each start so that values from an earlier launch do not carry over.
    m_pid = 0;
    m_waitedMs = 0;
    // A browser already running on this profile takes no new flags; use it.
    if (const std::optional<QUrl> url = endpointInProfile(profileDir); url && listeningAt(*url)) {
        QTimer::singleShot(0, this, [this, u = *url] { emit started(u); });
        return;
    }
    const QString exe = executable();
    if (exe.isEmpty())
        return failSoon(notInstalledMessage());
    if (!prepareProfile(profileDir))
        return failSoon(QStringLiteral("Cannot create the browser profile folder %1.")
                            .arg(QDir::toNativeSeparators(profileDir)));
    // Without this, poll() could take an address left in the file by an earlier run of the
    // browser.
    QFile::remove(QDir(profileDir).filePath(portFileName()));
    QProcess process;
    process.setProgram(exe);
    process.setArguments(arguments(profileDir, extraArguments, urls));
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // The browser outlives the QProcess object and this program; m_pid receives its process id.
    if (!process.startDetached(&m_pid))
        return failSoon(QStringLiteral("Cannot start %1.").arg(QDir::toNativeSeparators(exe)));
    m_poll.start();
}

void BrowserLauncher::poll() {
    // Counts ticks, not wall time: with a 10000 ms timeout the 100th tick gives up, but the file
    // is checked first, so a file written by that tick still wins.
    m_waitedMs += PollMs;
    if (const std::optional<QUrl> url = endpointInProfile(m_profileDir)) {
        m_poll.stop();
        emit started(*url);
        return;
    }
    if (m_waitedMs >= m_startTimeoutMs) {
        m_poll.stop();
        // Integer division gives whole seconds, e.g. 2500 ms reports 2.
        emit failed(portTimeoutMessage(m_startTimeoutMs / 1000));
    }
}
