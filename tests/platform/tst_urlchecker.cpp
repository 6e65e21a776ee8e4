// The URL checker against a loopback HTTP(S) server: final status and
// length, redirects, addresses never requested, time-outs, TLS.
#include "loopbackhttpserver.h"
#include "platform/qt/qturlchecker.h"
#include "urlcheckwait.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {

// Every path the tests ask for.
HttpReply serve(const QByteArray& path) {
    if (path == "/length")
        return httpReply(200, {"Content-Length: 12345"});
    if (path == "/nolength")
        return httpReply(200);
    if (path == "/zero")
        return httpReply(200, {"Content-Length: 0"});
    if (path == "/huge")
        return httpReply(200, {"Content-Length: 5000000000"});
    if (path == "/badlength")
        return httpReply(200, {"Content-Length: 12abc"});
    if (path == "/nocontent")
        return httpReply(204, {"Content-Length: 7"});
    if (path == "/error")
        return httpReply(500, {"Content-Length: 7"});
    if (path == "/chain200/1")
        return redirectTo("/chain200/2", 301);
    if (path == "/chain200/2")
        return redirectTo("3", 307); // relative to /chain200/
    if (path == "/chain200/3")
        return redirectTo("/length", 308);
    if (path == "/chain404/1")
        return redirectTo("/chain404/2");
    if (path == "/chain404/2")
        return redirectTo("/gone", 303);
    if (path == "/loop")
        return redirectTo("/loop");
    if (path.startsWith("/hops/")) {
        // /hops/N redirects N more times before answering with a length.
        const int left = path.mid(6).toInt();
        return left == 0 ? httpReply(200, {"Content-Length: 99"})
                         : redirectTo("/hops/" + QByteArray::number(left - 1));
    }
    if (path == "/tofile")
        return redirectTo("file:///etc/hostname");
    if (path == "/toftp")
        return redirectTo("ftp://127.0.0.1/x");
    if (path == "/nolocation")
        return httpReply(302);
    if (path == "/silent") {
        HttpReply r;
        r.neverAnswer = true;
        return r;
    }
    if (path.startsWith("/slow"))
        return [] {
            HttpReply r = httpReply(200, {"Content-Length: 1"});
            r.delayMs = 200;
            return r;
        }();
    return httpReply(404, {"Content-Length: 9"});
}

UrlCheck checkOne(UrlChecker& checker, const QString& url) {
    const QList<UrlCheck> answers = checkUrlsAndWait(checker, {url});
    return answers.value(0, UrlCheck{-99, -99, QStringLiteral("no answer handed over")});
}

} // namespace

class TestUrlChecker : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void answers_data();
    void answers();
    void neverRequested_data();
    void neverRequested();
    void redirectLimit();
    void everyRequestIsHeadWithOurUserAgent();
    void timeOut();
    void refusedConnection();
    void answersKeepTheAddressOrder();
    void answersComeAfterCheckReturns();
    void noAnswerAfterTheContextIsGone();
    void https();
    void httpsWithAnUntrustedCertificate();

private:
    std::unique_ptr<LoopbackHttpServer> m_server;
};

void TestUrlChecker::initTestCase() {
    m_server = std::make_unique<LoopbackHttpServer>(serve);
    QVERIFY(m_server->isListening());
}

void TestUrlChecker::answers_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("requests");

    QTest::newRow("200 with length") << "/length" << 200 << qint64(12345) << true << 1;
    QTest::newRow("200 without length") << "/nolength" << 200 << qint64(-1) << false << 1;
    QTest::newRow("200 with length 0") << "/zero" << 200 << qint64(0) << true << 1;
    QTest::newRow("length beyond 32 bits") << "/huge" << 200 << qint64(5000000000) << true << 1;
    QTest::newRow("length not a number") << "/badlength" << 200 << qint64(-1) << false << 1;
    QTest::newRow("204 with a length") << "/nocontent" << 204 << qint64(7) << false << 1;
    QTest::newRow("404") << "/gone" << 404 << qint64(9) << false << 1;
    QTest::newRow("500") << "/error" << 500 << qint64(7) << false << 1;
    QTest::newRow("redirects ending in 200") << "/chain200/1" << 200 << qint64(12345) << true << 4;
    QTest::newRow("redirects ending in 404") << "/chain404/1" << 404 << qint64(9) << false << 3;
    QTest::newRow("redirect without a location")
        << "/nolocation" << 302 << qint64(-1) << false << 1;
    QTest::newRow("redirect to file: is not followed")
        << "/tofile" << 0 << qint64(-1) << false << 1;
    QTest::newRow("redirect to ftp: is not followed") << "/toftp" << 0 << qint64(-1) << false << 1;
}

void TestUrlChecker::answers() {
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(qint64, length);
    QFETCH(bool, found);
    QFETCH(int, requests);
    const qsizetype before = m_server->requests().size();
    QtUrlChecker checker;
    const UrlCheck answer = checkOne(checker, m_server->url(path));
    QCOMPARE(answer.status, status);
    QCOMPARE(answer.contentLength, length);
    QCOMPARE(answer.found(), found);
    QCOMPARE(answer.error.isEmpty(), status != 0);
    QCOMPARE(m_server->requests().size() - before, requests);
}

void TestUrlChecker::neverRequested_data() {
    QTest::addColumn<QString>("url");
    const QString port = QString::number(m_server->port());
    QTest::newRow("file") << QStringLiteral("file:///etc/hostname");
    QTest::newRow("ftp") << QStringLiteral("ftp://127.0.0.1:%1/length").arg(port);
    QTest::newRow("mailto") << QStringLiteral("mailto:someone@example.com");
    QTest::newRow("javascript") << QStringLiteral("javascript:alert(1)");
    QTest::newRow("no scheme") << QStringLiteral("127.0.0.1:%1/length").arg(port);
    QTest::newRow("no host") << QStringLiteral("http:///length");
    QTest::newRow("empty") << QString();
    // Addresses go out as typed: a leading blank makes no address.
    QTest::newRow("leading blank") << QStringLiteral(" http://127.0.0.1:%1/length").arg(port);
}

void TestUrlChecker::neverRequested() {
    QFETCH(QString, url);
    const qsizetype before = m_server->requests().size();
    QtUrlChecker checker;
    const UrlCheck answer = checkOne(checker, url);
    QVERIFY(!answer.found());
    QCOMPARE(answer.status, 0);
    QVERIFY(!answer.error.isEmpty());
    QCOMPARE(m_server->requests().size(), before);
}

void TestUrlChecker::redirectLimit() {
    QtUrlChecker checker;
    // Fifteen redirects are followed; the sixteenth is one too many.
    const UrlCheck fifteen = checkOne(checker, m_server->url(QStringLiteral("/hops/15")));
    QVERIFY2(fifteen.found(), qPrintable(fifteen.error));
    QCOMPARE(fifteen.contentLength, qint64(99));

    const qsizetype before = m_server->requests().size();
    const UrlCheck sixteen = checkOne(checker, m_server->url(QStringLiteral("/hops/16")));
    QVERIFY(!sixteen.found());
    QCOMPARE(sixteen.status, 0);
    QVERIFY(sixteen.error.contains(QStringLiteral("redirects")));
    QCOMPARE(m_server->requests().size() - before, 16);

    const UrlCheck loop = checkOne(checker, m_server->url(QStringLiteral("/loop")));
    QVERIFY(!loop.found());
    QVERIFY(loop.error.contains(QStringLiteral("redirects")));
}

void TestUrlChecker::everyRequestIsHeadWithOurUserAgent() {
    const qsizetype before = m_server->requests().size();
    QtUrlChecker checker;
    // A scheme in capitals is still http.
    QVERIFY(
        checkOne(checker, QStringLiteral("HTTP://127.0.0.1:%1/chain200/1").arg(m_server->port()))
            .found());
    const QList<HttpRequest> sent = m_server->requests().mid(before);
    QCOMPARE(sent.size(), 4);
    QByteArrayList paths;
    for (const HttpRequest& r : sent) {
        QCOMPARE(r.method, QByteArray("HEAD"));
        QCOMPARE(r.userAgent, QByteArray("Formhawk/" FORMHAWK_VERSION));
        paths << r.path;
    }
    QCOMPARE(paths, (QByteArrayList{"/chain200/1", "/chain200/2", "/chain200/3", "/length"}));
}

void TestUrlChecker::timeOut() {
    QtUrlChecker checker;
    QCOMPARE(checker.timeout(), std::chrono::milliseconds(15000));
    checker.setTimeout(std::chrono::milliseconds(300));
    const UrlCheck answer = checkOne(checker, m_server->url(QStringLiteral("/silent")));
    QVERIFY(!answer.found());
    QCOMPARE(answer.status, 0);
    QVERIFY2(answer.error.contains(QStringLiteral("no answer")), qPrintable(answer.error));
}

void TestUrlChecker::refusedConnection() {
    quint16 closedPort = 0;
    {
        LoopbackHttpServer gone(serve);
        closedPort = gone.port();
    }
    QtUrlChecker checker;
    const UrlCheck answer =
        checkOne(checker, QStringLiteral("http://127.0.0.1:%1/length").arg(closedPort));
    QVERIFY(!answer.found());
    QCOMPARE(answer.status, 0);
    QVERIFY(!answer.error.isEmpty());
}

void TestUrlChecker::answersKeepTheAddressOrder() {
    QtUrlChecker checker;
    // The slow one answers last but is listed first; two addresses are
    // never requested at all; one host serves more than six of them.
    const QStringList urls{m_server->url(QStringLiteral("/slow1")),
                           m_server->url(QStringLiteral("/gone")),
                           QStringLiteral("ftp://example.com/x"),
                           m_server->url(QStringLiteral("/length")),
                           m_server->url(QStringLiteral("/slow2")),
                           m_server->url(QStringLiteral("/slow3")),
                           m_server->url(QStringLiteral("/slow4")),
                           m_server->url(QStringLiteral("/slow5")),
                           QString(),
                           m_server->url(QStringLiteral("/zero"))};
    const QList<UrlCheck> answers = checkUrlsAndWait(checker, urls);
    QList<int> statuses;
    QList<qint64> lengths;
    for (const UrlCheck& a : answers) {
        statuses << a.status;
        lengths << a.contentLength;
    }
    QCOMPARE(statuses, (QList<int>{200, 404, 0, 200, 200, 200, 200, 200, 0, 200}));
    QCOMPARE(lengths, (QList<qint64>{1, 9, -1, 12345, 1, 1, 1, 1, -1, 0}));
}

void TestUrlChecker::answersComeAfterCheckReturns() {
    QtUrlChecker checker;
    QObject context;
    for (const QStringList& urls : {QStringList{}, QStringList{QStringLiteral("file:///x")},
                                    QStringList{m_server->url(QStringLiteral("/length"))}}) {
        int calls = 0;
        QList<UrlCheck> answers;
        checker.check(urls, &context, [&](const QList<UrlCheck>& a) {
            ++calls;
            answers = a;
        });
        QCOMPARE(calls, 0);
        QTRY_COMPARE(calls, 1);
        QCOMPARE(answers.size(), urls.size());
    }
}

void TestUrlChecker::noAnswerAfterTheContextIsGone() {
    QtUrlChecker checker;
    checker.setTimeout(std::chrono::milliseconds(200));
    bool called = false;
    auto context = std::make_unique<QObject>();
    checker.check({m_server->url(QStringLiteral("/silent")), QStringLiteral("file:///x")},
                  context.get(), [&](const QList<UrlCheck>&) { called = true; });
    context.reset();
    // Well past the time-out, which would otherwise have ended the run.
    QTest::qWait(600);
    QVERIFY(!called);
}

void TestUrlChecker::https() {
    LoopbackHttpServer secure(serve, LoopbackHttpServer::testTlsConfiguration());
    QVERIFY(secure.isListening());
    QtUrlChecker checker;
    QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
    trusting.setCaCertificates({LoopbackHttpServer::testAuthority()});
    checker.setSslConfiguration(trusting);

    const UrlCheck found = checkOne(checker, secure.url(QStringLiteral("/chain200/1")));
    QVERIFY2(found.found(), qPrintable(found.error));
    QCOMPARE(found.contentLength, qint64(12345));
    const UrlCheck missing = checkOne(checker, secure.url(QStringLiteral("/gone")));
    QCOMPARE(missing.status, 404);
    QVERIFY(!missing.found());
    // Upper-case https is the same scheme.
    const UrlCheck upper =
        checkOne(checker, QStringLiteral("HTTPS://127.0.0.1:%1/length").arg(secure.port()));
    QVERIFY2(upper.found(), qPrintable(upper.error));
    QCOMPARE(secure.requests().size(), 6);
}

void TestUrlChecker::httpsWithAnUntrustedCertificate() {
    LoopbackHttpServer secure(serve, LoopbackHttpServer::testTlsConfiguration());
    QtUrlChecker checker; // the system's authorities only
    const UrlCheck answer = checkOne(checker, secure.url(QStringLiteral("/length")));
    QVERIFY(!answer.found());
    QCOMPARE(answer.status, 0);
    QVERIFY(!answer.error.isEmpty());
    QVERIFY(secure.requests().isEmpty());
}

QTEST_GUILESS_MAIN(TestUrlChecker)
#include "tst_urlchecker.moc"
