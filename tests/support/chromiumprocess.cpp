/*
 * Starts a headless browser on a profile folder and waits until it reports its DevTools endpoint,
 * which becomes the WebSocket URL that ok() checks. The constructor clears any old
 * DevToolsActivePort file, starts the process in a process group of its own, then polls that file.
 * When the browser is missing, fails to start or writes no usable port, it sets an error and
 * leaves the URL empty. kill(), also run by the destructor, signals the whole group and waits a
 * bounded time for every member to go.
 */
#include "chromiumprocess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <csignal>
#include <unistd.h>

namespace {

// Prefers the fixed library path and otherwise searches PATH; an empty result means no browser was
// found, and the constructor turns that into an error.
QString chromiumBinary() {
    // The real binary: the /usr/bin/chromium wrapper adds flags of its own.
    if (QFileInfo::exists(QStringLiteral("/usr/lib/chromium/chromium")))
        return QStringLiteral("/usr/lib/chromium/chromium");
    return QStandardPaths::findExecutable(QStringLiteral("chromium"));
}

} // namespace

ChromiumProcess::ChromiumProcess(const QString& profileDir, const QStringList& urls) {
    // An empty argument gives a "profile" subfolder of m_tempDir, which is a member and so lasts
    // exactly as long as this object.
    m_profileDir =
        profileDir.isEmpty() ? m_tempDir.filePath(QStringLiteral("profile")) : profileDir;
    QDir().mkpath(m_profileDir);
    const QString portFile = QDir(m_profileDir).filePath(QStringLiteral("DevToolsActivePort"));
    // A port file left by an earlier run would be read as this run's port, so it is removed before
    // the browser starts.
    QFile::remove(portFile);
    const QString binary = chromiumBinary();
    if (binary.isEmpty()) {
        m_error = QStringLiteral("chromium is not installed (scripts/install-deps installs it)");
        return;
    }
    // Port 0 lets the browser choose a free port; it then writes the port and browser path to the
    // DevToolsActivePort file that the loop below reads.
    QStringList args{QStringLiteral("--headless"),
                     QStringLiteral("--user-data-dir=") + m_profileDir,
                     QStringLiteral("--remote-debugging-port=0"),
                     QStringLiteral("--no-first-run"),
                     QStringLiteral("--no-default-browser-check"),
                     QStringLiteral("--disable-gpu"),
                     QStringLiteral("--disable-background-networking"),
                     QStringLiteral("--disable-component-update"),
                     QStringLiteral("--disable-sync"),
                     QStringLiteral("--proxy-server=http://127.0.0.1:9")};
    // The browser's sandbox does not run under root, so root runs add --no-sandbox.
    if (::geteuid() == 0)
        args << QStringLiteral("--no-sandbox");
    args << (urls.isEmpty() ? QStringList{QStringLiteral("about:blank")} : urls);
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.setStandardErrorFile(QProcess::nullDevice());
    // Its own process group, so that ending it ends its helpers too.
    m_process.setChildProcessModifier([] { ::setpgid(0, 0); });
    m_process.start(binary, args);
    if (!m_process.waitForStarted(10000)) {
        m_error = QStringLiteral("chromium did not start: ") + m_process.errorString();
        return;
    }
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        QFile file(portFile);
        if (file.open(QIODevice::ReadOnly)) {
            const QList<QByteArray> lines = file.readAll().split('\n');
            if (lines.size() >= 2 && lines[1].startsWith("/devtools/browser/")) {
                m_webSocket = QUrl(QStringLiteral("ws://127.0.0.1:%1%2")
                                       .arg(QString::fromLatin1(lines[0].trimmed()),
                                            QString::fromLatin1(lines[1].trimmed())));
                return;
            }
        }
        // A browser that has already exited will never write the file, so waiting stops early with
        // the error below.
        if (m_process.state() == QProcess::NotRunning)
            break;
        QThread::msleep(50);
    }
    m_error = QStringLiteral("chromium did not open its DevTools port");
}

ChromiumProcess::~ChromiumProcess() {
    kill();
}

void ChromiumProcess::kill() {
    if (m_process.state() == QProcess::NotRunning)
        return;
    // setpgid(0, 0) made the group id equal to the process id, so a negative id signals the
    // browser and every helper in its group.
    const pid_t group = pid_t(m_process.processId());
    ::kill(-group, SIGKILL);
    m_process.waitForFinished(10000);
    // Helpers leave the group last; wait until none is left.
    for (int i = 0; i < 200 && ::kill(-group, 0) == 0; ++i)
        QThread::msleep(10);
}

QUrl fixtureUrl(const QString& name) {
    return QUrl::fromLocalFile(QDir(qEnvironmentVariable("FORMHAWK_FIXTURES")).filePath(name));
}
