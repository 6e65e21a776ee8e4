#include "browserprocess.h"

#include "platform/bidi/firefoxlauncher.h"
#include "platform/bidi/firefoxprofile.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>
#include <QThread>
#include <csignal>
#include <unistd.h>

namespace {

QString chromiumBinary() {
    // The real binary: the /usr/bin/chromium wrapper adds flags of its own.
    if (QFileInfo::exists(QStringLiteral("/usr/lib/chromium/chromium")))
        return QStringLiteral("/usr/lib/chromium/chromium");
    return QStandardPaths::findExecutable(QStringLiteral("chromium"));
}

} // namespace

TestBrowser testBrowser() {
    return qEnvironmentVariable("FORMHAWK_TEST_BROWSER") == QLatin1String("firefox")
               ? TestBrowser::Firefox
               : TestBrowser::Chromium;
}

QString testBrowserName(TestBrowser browser) {
    return browser == TestBrowser::Firefox ? QStringLiteral("firefox") : QStringLiteral("chromium");
}

BrowserProcess::BrowserProcess(TestBrowser browser, const QString& profileDir,
                               const QStringList& urls)
    : m_browser(browser) {
    m_profileDir =
        profileDir.isEmpty() ? m_tempDir.filePath(QStringLiteral("profile")) : profileDir;
    QDir().mkpath(m_profileDir);
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.setStandardErrorFile(QProcess::nullDevice());
    // Its own process group, so that ending it ends its helpers too.
    m_process.setChildProcessModifier([] { ::setpgid(0, 0); });
    if (browser == TestBrowser::Firefox)
        startFirefox(urls);
    else
        startChromium(urls);
}

void BrowserProcess::startChromium(const QStringList& urls) {
    const QString portFile = QDir(m_profileDir).filePath(QStringLiteral("DevToolsActivePort"));
    QFile::remove(portFile);
    const QString binary = chromiumBinary();
    if (binary.isEmpty()) {
        m_error = QStringLiteral("chromium is not installed (scripts/install-deps installs it)");
        return;
    }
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
    if (::geteuid() == 0)
        args << QStringLiteral("--no-sandbox");
    args << (urls.isEmpty() ? QStringList{QStringLiteral("about:blank")} : urls);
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
        if (m_process.state() == QProcess::NotRunning)
            break;
        QThread::msleep(50);
    }
    m_error = QStringLiteral("chromium did not open its DevTools port");
}

void BrowserProcess::startFirefox(const QStringList& urls) {
    QFile::remove(QDir(m_profileDir).filePath(QStringLiteral("WebDriverBiDiServer.json")));
    const QString binary = bidi::findFirefoxExecutable();
    if (binary.isEmpty()) {
        m_error = QStringLiteral("firefox is not installed (scripts/install-deps installs it)");
        return;
    }
    // The program's own quiet profile, plus: nothing leaves but loopback,
    // and fixture pages of one folder may reach into each other's frames as
    // they do in Chromium.
    if (!bidi::writeProfilePreferences(m_profileDir)) {
        m_error = QStringLiteral("cannot write the firefox profile");
        return;
    }
    QFile prefs(QDir(m_profileDir).filePath(QStringLiteral("user.js")));
    if (!prefs.open(QIODevice::Append)) {
        m_error = QStringLiteral("cannot write the firefox profile");
        return;
    }
    prefs.write("user_pref(\"network.proxy.type\", 1);\n"
                "user_pref(\"network.proxy.http\", \"127.0.0.1\");\n"
                "user_pref(\"network.proxy.http_port\", 9);\n"
                "user_pref(\"network.proxy.ssl\", \"127.0.0.1\");\n"
                "user_pref(\"network.proxy.ssl_port\", 9);\n"
                "user_pref(\"security.fileuri.strict_origin_policy\", false);\n");
    prefs.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MOZ_CRASHREPORTER_DISABLE"), QStringLiteral("1"));
    m_process.setProcessEnvironment(env);
    m_process.start(
        binary,
        bidi::firefoxArguments(m_profileDir, {QStringLiteral("--headless")},
                               urls.isEmpty() ? QStringList{QStringLiteral("about:blank")} : urls));
    if (!m_process.waitForStarted(10000)) {
        m_error = QStringLiteral("firefox did not start: ") + m_process.errorString();
        return;
    }
    QDeadlineTimer deadline(40000);
    while (!deadline.hasExpired()) {
        if (const std::optional<QUrl> url = bidi::readBiDiServerFile(m_profileDir)) {
            m_webSocket = *url;
            return;
        }
        if (m_process.state() == QProcess::NotRunning)
            break;
        QThread::msleep(50);
    }
    m_error = QStringLiteral("firefox did not open its WebDriver BiDi port");
}

BrowserProcess::~BrowserProcess() {
    kill();
}

void BrowserProcess::kill() {
    if (m_process.state() == QProcess::NotRunning)
        return;
    const pid_t group = pid_t(m_process.processId());
    ::kill(-group, SIGKILL);
    m_process.waitForFinished(10000);
    // Helpers leave the group last; wait until none is left.
    for (int i = 0; i < 200 && ::kill(-group, 0) == 0; ++i)
        QThread::msleep(10);
}

int BrowserProcess::killPageProcesses() {
    if (m_process.state() == QProcess::NotRunning)
        return 0;
    // Every process under the browser's, found through /proc.
    QHash<qint64, qint64> parents;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold blanks and brackets.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> rest = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (rest.size() > 1)
            parents.insert(pid, rest[1].toLongLong());
    }
    auto underBrowser = [&](qint64 pid) {
        for (int depth = 0; depth < 16 && pid > 1; ++depth) {
            pid = parents.value(pid, 0);
            if (pid == m_process.processId())
                return true;
        }
        return false;
    };
    int killed = 0;
    for (auto it = parents.cbegin(); it != parents.cend(); ++it) {
        if (!underBrowser(it.key()))
            continue;
        QFile nameFile(QStringLiteral("/proc/%1/comm").arg(it.key()));
        QFile commandFile(QStringLiteral("/proc/%1/cmdline").arg(it.key()));
        if (!nameFile.open(QIODevice::ReadOnly) || !commandFile.open(QIODevice::ReadOnly))
            continue;
        const QByteArray name = nameFile.readAll().trimmed();
        const QByteArray command = commandFile.readAll();
        const bool showsPages =
            m_browser == TestBrowser::Firefox
                ? name == "Web Content" || name == "Isolated Web Co" || name == "file:// Content"
                : command.contains("--type=renderer");
        if (showsPages && ::kill(pid_t(it.key()), SIGKILL) == 0)
            ++killed;
    }
    return killed;
}

QUrl fixtureUrl(const QString& name) {
    return QUrl::fromLocalFile(QDir(qEnvironmentVariable("FORMHAWK_FIXTURES")).filePath(name));
}
