// The window ends its browser session before it leaves when a signal asks
// it to end (Ctrl+C, SIGTERM, SIGHUP): Firefox, which serves one program at
// a time and keeps the session of a program that left without ending it,
// takes the next program at once. The exit code is the shell's for the
// signal.
#include "browserprocess.h"
#include "pagedriver.h"
#include "testfiles.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

namespace {

// A session taken on Firefox at `url`, and ended again at once; the reply
// to session.new.
bidi::Reply trySession(const QUrl& url) {
    bidi::Connection c;
    c.open(url, 10000);
    if (!spinUntil([&] { return c.isOpen(); }))
        return {false, {}, QStringLiteral("no connection"), {}};
    const bidi::Reply reply = bidiCall(c, QStringLiteral("session.new"),
                                       {{QStringLiteral("capabilities"), QJsonObject{}}});
    if (reply.ok)
        bidiCall(c, QStringLiteral("session.end"));
    return reply;
}

bool sessionTaken(const bidi::Reply& reply) {
    return !reply.ok && reply.error.contains(QLatin1String("Maximum number of active sessions"));
}

} // namespace

class TestWindowEnd : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void signalEndsTheSession_data();
    void signalEndsTheSession();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<BrowserProcess> m_browser;
};

void TestWindowEnd::initTestCase() {
    QVERIFY(m_dir.isValid());
    m_browser = std::make_unique<BrowserProcess>(
        TestBrowser::Firefox, QString(),
        QStringList{fixtureUrl(QStringLiteral("listing.html")).toString()});
    QVERIFY2(m_browser->ok(), qPrintable(m_browser->error()));
    const QString config = m_dir.filePath(QStringLiteral("config/Tarnwick"));
    QDir().mkpath(config);
    QVERIFY(writeAll(config + QStringLiteral("/Formhawk.ini"),
                     "[General]\nBrowserEndpoint=" + QByteArray::number(m_browser->port()) + "\n"));
    QDir().mkpath(m_dir.filePath(QStringLiteral("data")));
    QDir().mkpath(m_dir.filePath(QStringLiteral("runtime")));
}

void TestWindowEnd::signalEndsTheSession_data() {
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("Ctrl+C") << int(SIGINT) << 130;
    QTest::newRow("terminate") << int(SIGTERM) << 143;
    QTest::newRow("hang-up") << int(SIGHUP) << 129;
}

void TestWindowEnd::signalEndsTheSession() {
    QFETCH(int, signalNumber);
    QFETCH(int, exitCode);
    QProcess window;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), m_dir.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("share")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("runtime")));
    window.setProcessEnvironment(env);
    window.start(qEnvironmentVariable("FORMHAWK_BINARY"),
                 {QStringLiteral("--data-dir"), m_dir.filePath(QStringLiteral("data"))});
    QVERIFY(window.waitForStarted());
    // The window holds the session once Firefox refuses another one; a
    // session taken here before that is ended at once, and the window asks
    // again.
    bool held = false;
    for (int i = 0; i < 100 && !held && window.state() == QProcess::Running; ++i) {
        held = sessionTaken(trySession(m_browser->webSocket()));
        if (!held)
            spinUntil([] { return false; }, 300);
    }
    QVERIFY2(held, "the window did not take Firefox's session");

    QCOMPARE(::kill(pid_t(window.processId()), signalNumber), 0);
    QVERIFY(window.waitForFinished(15000));
    QCOMPARE(window.exitStatus(), QProcess::NormalExit);
    QCOMPARE(window.exitCode(), exitCode);
    const bidi::Reply next = trySession(m_browser->webSocket());
    QVERIFY2(next.ok, qPrintable(next.error));
}

QTEST_GUILESS_MAIN(TestWindowEnd)
#include "tst_windowend.moc"
