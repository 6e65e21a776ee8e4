// The URL checker against a loopback HTTP(S) server: final status and
// length, redirects, addresses never requested, time-outs, TLS, and
// redirects from public servers to local ones.
#include "loopbackhttpserver.h"
#include "platform/qt/qturlchecker.h"
#include "urlcheckwait.h"

#include <QHostAddress>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {

// Every path the tests ask for.
HttpReply serve(const QByteArray& path) {
    // Each path selects one canned reply; any path not listed gets 404 with length 9, which is
    // what /gone relies on.
    if (path == "/length")
        return httpReply(200, {"Content-Length: 12345"});
    if (path == "/nolength")
        return httpReply(200);
    if (path == "/zero")
        return httpReply(200, {"Content-Length: 0"});
    // 5000000000 does not fit in 32 bits, so the length must be read into a 64-bit value.
    if (path == "/huge")
        return httpReply(200, {"Content-Length: 5000000000"});
    // 12abc is not a number as a whole and must not be read as 12.
    if (path == "/badlength")
        return httpReply(200, {"Content-Length: 12abc"});
    // answers_data expects status 204 and length 7 with found false, so a length alone does not
    // make an address found.
    if (path == "/nocontent")
        return httpReply(204, {"Content-Length: 7"});
    if (path == "/error")
        return httpReply(500, {"Content-Length: 7"});
    // Three redirects, with 301, 307 and 308 and the second one relative, lead to /length: four
    // requests in all.
    if (path == "/chain200/1")
        return redirectTo("/chain200/2", 301);
    if (path == "/chain200/2")
        return redirectTo("3", 307); // relative to /chain200/
    if (path == "/chain200/3")
        return redirectTo("/length", 308);
    // This uses redirectTo's default status, then 303 to /gone, so the chain ends in 404 after
    // three requests.
    if (path == "/chain404/1")
        return redirectTo("/chain404/2");
    if (path == "/chain404/2")
        return redirectTo("/gone", 303);
    // The path redirects to itself forever, so only the redirect limit ends it.
    if (path == "/loop")
        return redirectTo("/loop");
    if (path.startsWith("/hops/")) {
        // /hops/N redirects N more times before answering with a length.
        const int left = path.mid(6).toInt();
        return left == 0 ? httpReply(200, {"Content-Length: 99"})
                         : redirectTo("/hops/" + QByteArray::number(left - 1));
    }
    // This must be tested before the /slow prefix below, which would otherwise catch these paths.
    if (path.startsWith("/slowhops/")) {
        // Like /hops/N, each answer taking 200 ms.
        const int left = path.mid(10).toInt();
        HttpReply r = left == 0 ? httpReply(200, {"Content-Length: 99"})
                                : redirectTo("/slowhops/" + QByteArray::number(left - 1));
        // Nine answers for /slowhops/8 at 200 ms each take at least 1800 ms in all.
        r.delayMs = 200;
        return r;
    }
    // An absolute http address is built from the rest of the path, so a redirect can point at any
    // host and port, including the other server.
    if (path.startsWith("/to/")) // /to/HOST:PORT/PATH
        return redirectTo("http://" + path.mid(4));
    if (path == "/tofile")
        return redirectTo("file:///etc/hostname");
    if (path == "/toftp")
        return redirectTo("ftp://127.0.0.1/x");
    if (path == "/nolocation")
        return httpReply(302);
    // The server sends no reply at all, so only the checker's time-outs end such a request.
    if (path == "/silent") {
        HttpReply r;
        r.neverAnswer = true;
        return r;
    }
    // /slow1 to /slow5, and any other path with this prefix, get length 1 after 200 ms.
    if (path.startsWith("/slow"))
        return [] {
            HttpReply r = httpReply(200, {"Content-Length: 1"});
            r.delayMs = 200;
            return r;
        }();
    return httpReply(404, {"Content-Length: 9"});
}

// /refusehead/STATUS/KIND: HEAD is refused with STATUS; a GET of the first
// byte is answered by KIND: "range" 206 with the whole length, "star" 206
// with an unknown length, "whole" the whole file (a slow gigabyte, so that
// reading it would take far longer than any time limit), "redirect" a
// redirect to ../range, "gone" 404. A GET that asks for anything but the
// first byte gets 416.
HttpReply serveRequest(const HttpRequest& request) {
    // Only /refusehead/ paths differ from serve(); the public server uses serve() alone and so has
    // none of them.
    if (!request.path.startsWith("/refusehead/"))
        return serve(request.path);
    // "/refusehead/405/range" splits into "", "refusehead", "405" and "range", so entry 2 is the
    // status and entry 3 the kind.
    const QList<QByteArray> parts = request.path.split('/');
    // Every method but GET gets the status taken from the path, together with Allow: GET.
    if (request.method != "GET")
        return httpReply(parts.value(2).toInt(), {"Allow: GET"});
    const QByteArray kind = parts.value(3);
    // Answers to a GET carry the body they announce.
    if (kind == "redirect") {
        // The redirect is relative to /refusehead/STATUS/, so the GET goes on to the range kind
        // and three requests are made in all.
        HttpReply r = redirectTo("range");
        r.headers << "Content-Length: 0";
        return r;
    }
    if (kind == "gone") {
        HttpReply r = httpReply(404, {"Content-Length: 9"});
        r.body = "Not found";
        return r;
    }
    // A gigabyte at one million bytes a second would take 1000 s to send, far beyond the 15 s
    // default per request. answers_data still expects the header's length after two requests, so
    // the check must end on the header.
    if (kind == "whole") {
        HttpReply r = httpReply(200, {"Content-Length: 1000000000"});
        r.generatedBody = 1000000000;
        r.bytesPerSecond = 1000000;
        return r;
    }
    // The redirect, gone and whole kinds are answered above whatever range was asked; the range
    // kinds insist on exactly the first byte.
    if (request.range != "bytes=0-0")
        return httpReply(416);
    // 206 with one byte: Content-Range gives the whole length 12345, or * for star, which the
    // checker reports as unknown.
    HttpReply r = httpReply(
        206, {"Content-Length: 1", kind == "star" ? QByteArray("Content-Range: bytes 0-0/*")
                                                  : QByteArray("Content-Range: bytes 0-0/12345")});
    r.generatedBody = 1;
    return r;
}

// One address is checked and waited for; the -99 sentinels make a missing answer fail every
// comparison instead of reading as a default.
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
    void totalTimeOut_data();
    void totalTimeOut();
    void refusedConnection();
    void answersKeepTheAddressOrder();
    void answersComeAfterCheckReturns();
    void noAnswerAfterTheContextIsGone();
    void https();
    void httpsWithAnUntrustedCertificate();
    void contentRangeLength_data();
    void contentRangeLength();
    void publicAddresses_data();
    void publicAddresses();
    void redirectsToLocalServers_data();
    void redirectsToLocalServers();

private:
    // This server serves serveRequest, and its request log is what most tests count against.
    std::unique_ptr<LoopbackHttpServer> m_server;
    // Declared public to the checkers of redirectsToLocalServers().
    std::unique_ptr<LoopbackHttpServer> m_publicServer;
};

void TestUrlChecker::initTestCase() {
    // Both servers live for the whole test case, so request counts are always taken as differences
    // from a count read before each check.
    m_server = std::make_unique<LoopbackHttpServer>(serveRequest);
    QVERIFY(m_server->isListening());
    m_publicServer = std::make_unique<LoopbackHttpServer>(serve);
    QVERIFY(m_publicServer->isListening());
}

void TestUrlChecker::answers_data() {
    // requests counts every request the server receives for the address, including redirects and
    // the GET after a refused HEAD.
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
    // Status 0 stands for no HTTP answer and comes with an error text; the one redirect is
    // fetched, but the file address never is.
    QTest::newRow("redirect to file: is not followed")
        << "/tofile" << 0 << qint64(-1) << false << 1;
    // The checker reports 200 for the 206 of the first-byte GET and takes the length from
    // Content-Range; HEAD plus GET make two requests.
    QTest::newRow("HEAD refused with 405, first byte")
        << "/refusehead/405/range" << 200 << qint64(12345) << true << 2;
    QTest::newRow("HEAD refused with 501, first byte")
        << "/refusehead/501/range" << 200 << qint64(12345) << true << 2;
    QTest::newRow("HEAD refused, first byte of unknown length")
        << "/refusehead/405/star" << 200 << qint64(-1) << false << 2;
    QTest::newRow("HEAD refused, the range ignored")
        << "/refusehead/405/whole" << 200 << qint64(1000000000) << true << 2;
    QTest::newRow("HEAD refused, the GET redirected")
        << "/refusehead/405/redirect" << 200 << qint64(12345) << true << 3;
    QTest::newRow("HEAD refused, the GET not found")
        << "/refusehead/501/gone" << 404 << qint64(9) << false << 2;
    QTest::newRow("redirect to ftp: is not followed") << "/toftp" << 0 << qint64(-1) << false << 1;
}

void TestUrlChecker::answers() {
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(qint64, length);
    QFETCH(bool, found);
    QFETCH(int, requests);
    // The server keeps every request of the run, so only the requests after before belong to this
    // row.
    const qsizetype before = m_server->requests().size();
    QtUrlChecker checker;
    const UrlCheck answer = checkOne(checker, m_server->url(path));
    QCOMPARE(answer.status, status);
    QCOMPARE(answer.contentLength, length);
    QCOMPARE(answer.found(), found);
    // An error text is given exactly when there is no HTTP status.
    QCOMPARE(answer.error.isEmpty(), status != 0);
    QByteArrayList sent;
    for (const HttpRequest& r : m_server->requests().mid(before))
        sent << r.method + ' ' + r.path;
    // On failure, the message lists the method and path of each request sent for this row.
    QVERIFY2(m_server->requests().size() - before == requests, sent.join(", ").constData());
}

void TestUrlChecker::neverRequested_data() {
    QTest::addColumn<QString>("url");
    // The ftp and schemeless rows point at the real server port, so a request made by mistake
    // would show in its log.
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
    // Nothing reached the server, so these addresses are turned down before any request is made.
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
    // Sixteen redirects are fetched; the checker stops at the sixteenth instead of sending a
    // seventeenth request.
    QCOMPARE(m_server->requests().size() - before, 16);

    // A self-redirect ends the same way, at the limit.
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
        // FORMHAWK_VERSION is a string-literal macro from the build, joined to the prefix by
        // literal concatenation.
        QCOMPARE(r.userAgent, QByteArray("Formhawk/" FORMHAWK_VERSION));
        paths << r.path;
    }
    QCOMPARE(paths, (QByteArrayList{"/chain200/1", "/chain200/2", "/chain200/3", "/length"}));
}

void TestUrlChecker::timeOut() {
    QtUrlChecker checker;
    // These are the defaults: 15 s per request and 30 s for a whole check.
    QCOMPARE(checker.timeout(), std::chrono::milliseconds(15000));
    QCOMPARE(checker.totalTimeout(), std::chrono::milliseconds(30000));
    // /silent never answers, so the 300 ms limit is what ends the request.
    checker.setTimeout(std::chrono::milliseconds(300));
    const UrlCheck answer = checkOne(checker, m_server->url(QStringLiteral("/silent")));
    QVERIFY(!answer.found());
    QCOMPARE(answer.status, 0);
    QVERIFY2(answer.error.contains(QStringLiteral("no answer")), qPrintable(answer.error));
}

void TestUrlChecker::totalTimeOut_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("totalMs");
    QTest::addColumn<bool>("found");

    // Eight redirects and the final answer, 200 ms each: every request is
    // well inside the 3 s per request, the whole chain is not inside 700 ms.
    QTest::newRow("slow chain, total left as it is") << "/slowhops/8" << 30000 << true;
    QTest::newRow("slow chain over the total") << "/slowhops/8" << 700 << false;
    // A silent server would reach the 3 s request limit, but the 300 ms total ends the check
    // first, so the error speaks of the total.
    QTest::newRow("silent server, total before the request's limit") << "/silent" << 300 << false;
}

void TestUrlChecker::totalTimeOut() {
    QFETCH(QString, path);
    QFETCH(int, totalMs);
    QFETCH(bool, found);
    QtUrlChecker checker;
    checker.setTimeout(std::chrono::milliseconds(3000));
    checker.setTotalTimeout(std::chrono::milliseconds(totalMs));
    const qsizetype before = m_server->requests().size();
    const UrlCheck answer = checkOne(checker, m_server->url(path));
    QCOMPARE(answer.found(), found);
    if (found) {
        QCOMPARE(answer.contentLength, qint64(99));
        return;
    }
    QCOMPARE(answer.status, 0);
    // Errors from the total limit contain "in all", which sets them apart from the per-request "no
    // answer".
    QVERIFY2(answer.error.contains(QStringLiteral("in all")), qPrintable(answer.error));
    // Given up, not merely reported late: the chain was not followed to its end.
    QVERIFY(m_server->requests().size() - before < 9);
}

void TestUrlChecker::refusedConnection() {
    quint16 closedPort = 0;
    {
        // The server is destroyed at the end of this block, so its port no longer listens when the
        // check runs.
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
    // Ten addresses go in and ten answers come out, in the order given, whatever order the replies
    // arrived in.
    const QList<UrlCheck> answers = checkUrlsAndWait(checker, urls);
    QList<int> statuses;
    QList<qint64> lengths;
    for (const UrlCheck& a : answers) {
        statuses << a.status;
        lengths << a.contentLength;
    }
    // ftp and the empty address get status 0 and length -1 in their own places; the /slowN paths
    // have length 1, /gone 9 and /zero 0.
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
        // The callback is bound to context, and the answers must be handed over later from the
        // event loop, even for an empty list or an address never requested.
        checker.check(urls, &context, [&](const QList<UrlCheck>& a) {
            ++calls;
            answers = a;
        });
        // The count is still zero right after check returns, so the answer is not delivered inside
        // check itself.
        QCOMPARE(calls, 0);
        // QTRY_COMPARE runs the event loop until the condition holds or its timeout passes;
        // exactly one call is expected.
        QTRY_COMPARE(calls, 1);
        // There is one answer per address, and none for the empty list.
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
    // The context goes away while /silent is still pending and the file address has no answer to
    // give, so nothing may reach the callback.
    context.reset();
    // Well past the time-out, which would otherwise have ended the run.
    QTest::qWait(600);
    QVERIFY(!called);
}

void TestUrlChecker::https() {
    LoopbackHttpServer secure(serve, LoopbackHttpServer::testTlsConfiguration());
    QVERIFY(secure.isListening());
    QtUrlChecker checker;
    // setCaCertificates replaces the authorities with the test authority alone, so the test
    // server's certificate is trusted through it.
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
    // Four requests for the chain, one for /gone and one for the upper-case address make six on
    // this server, which exists only in this test.
    QCOMPARE(secure.requests().size(), 6);
}

void TestUrlChecker::httpsWithAnUntrustedCertificate() {
    LoopbackHttpServer secure(serve, LoopbackHttpServer::testTlsConfiguration());
    QtUrlChecker checker; // the system's authorities only
    const UrlCheck answer = checkOne(checker, secure.url(QStringLiteral("/length")));
    QVERIFY(!answer.found());
    QCOMPARE(answer.status, 0);
    QVERIFY(!answer.error.isEmpty());
    // The handshake fails before any HTTP request, so the server logs none.
    QVERIFY(secure.requests().isEmpty());
}

void TestUrlChecker::contentRangeLength_data() {
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<qint64>("length");
    // Only the part after the slash gives the length, and * reads as unknown.
    QTest::newRow("first byte") << QByteArray("bytes 0-0/12345") << qint64(12345);
    QTest::newRow("beyond 32 bits") << QByteArray("bytes 0-0/5000000000") << qint64(5000000000);
    QTest::newRow("unknown length") << QByteArray("bytes 0-0/*") << qint64(-1);
    // The form sent with 416 still carries the whole length after the slash.
    QTest::newRow("unsatisfied range") << QByteArray("bytes */12345") << qint64(12345);
    // Only the bytes unit is read; any other unit reads as unknown.
    QTest::newRow("other unit") << QByteArray("items 0-0/12") << qint64(-1);
    QTest::newRow("no slash") << QByteArray("bytes 0-0") << qint64(-1);
    QTest::newRow("empty") << QByteArray() << qint64(-1);
}

void TestUrlChecker::contentRangeLength() {
    QFETCH(QByteArray, value);
    QFETCH(qint64, length);
    // parseContentRangeLength is static and takes the header value alone, so it is tested without
    // a server.
    QCOMPARE(QtUrlChecker::parseContentRangeLength(value), length);
}

void TestUrlChecker::publicAddresses_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("isPublic");

    // Each private range is tested at its edges, with the nearest addresses outside it expected
    // public, and the IPv4 ranges are tested again as IPv4-mapped IPv6 addresses.
    QTest::newRow("public IPv4") << "93.184.216.34" << true;
    QTest::newRow("public IPv6") << "2001:4860:4860::8888" << true;
    QTest::newRow("public IPv4-mapped") << "::ffff:8.8.8.8" << true;
    QTest::newRow("loopback") << "127.0.0.1" << false;
    QTest::newRow("loopback, last of 127/8") << "127.255.255.254" << false;
    QTest::newRow("10/8") << "10.1.2.3" << false;
    QTest::newRow("just below 10/8") << "9.255.255.255" << true;
    QTest::newRow("just above 10/8") << "11.0.0.0" << true;
    QTest::newRow("172.16/12 first") << "172.16.0.1" << false;
    QTest::newRow("172.16/12 last") << "172.31.255.255" << false;
    QTest::newRow("just below 172.16/12") << "172.15.255.255" << true;
    QTest::newRow("just above 172.16/12") << "172.32.0.0" << true;
    QTest::newRow("192.168/16") << "192.168.1.1" << false;
    QTest::newRow("just above 192.168/16") << "192.169.0.0" << true;
    QTest::newRow("link-local IPv4") << "169.254.169.254" << false;
    QTest::newRow("just above 169.254/16") << "169.255.0.1" << true;
    QTest::newRow("unspecified IPv4") << "0.0.0.0" << false;
    QTest::newRow("IPv6 loopback") << "::1" << false;
    QTest::newRow("unspecified IPv6") << "::" << false;
    QTest::newRow("unique local fc00::/7") << "fc00::1" << false;
    QTest::newRow("unique local fd..") << "fd12:3456:789a::1" << false;
    QTest::newRow("just below fc00::/7") << "fbff:ffff::1" << true;
    QTest::newRow("link-local IPv6") << "fe80::1" << false;
    // A scope id does not change the address class.
    QTest::newRow("link-local IPv6 with scope") << "fe80::1%1" << false;
    QTest::newRow("link-local IPv6, end of fe80::/10") << "febf::1" << false;
    QTest::newRow("IPv4-mapped loopback") << "::ffff:127.0.0.1" << false;
    QTest::newRow("IPv4-mapped 10/8") << "::ffff:10.0.0.1" << false;
    QTest::newRow("IPv4-mapped 172.16/12") << "::ffff:172.20.0.1" << false;
    QTest::newRow("IPv4-mapped 192.168/16") << "::ffff:192.168.0.1" << false;
    QTest::newRow("IPv4-mapped link-local") << "::ffff:169.254.1.1" << false;
}

void TestUrlChecker::publicAddresses() {
    QFETCH(QString, address);
    QFETCH(bool, isPublic);
    const QHostAddress parsed(address);
    // This guards against a row whose text does not parse, which would otherwise test a null
    // address.
    QVERIFY(!parsed.isNull());
    QCOMPARE(QtUrlChecker::isPublicAddress(parsed), isPublic);
}

void TestUrlChecker::redirectsToLocalServers_data() {
    // %PUBLIC% is the port of the server declared public, %LOCAL% that of
    // the other; /to/HOST:PORT/PATH redirects to http://HOST:PORT/PATH.
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("publicRequests");
    QTest::addColumn<int>("localRequests");

    // Typed addresses are checked even when local; the refusal applies only to redirects after a
    // public server.
    QTest::newRow("typed loopback address is checked")
        << "http://127.0.0.1:%LOCAL%/length" << true << 0 << 1;
    QTest::newRow("typed name of a loopback address is checked")
        << "http://localhost:%LOCAL%/length" << true << 0 << 1;
    QTest::newRow("local to local is followed")
        << "http://127.0.0.1:%LOCAL%/to/127.0.0.1:%LOCAL%/length" << true << 0 << 2;
    QTest::newRow("local to public is followed")
        << "http://127.0.0.1:%LOCAL%/to/127.0.0.1:%PUBLIC%/length" << true << 1 << 1;
    QTest::newRow("public to public is followed")
        << "http://127.0.0.1:%PUBLIC%/to/127.0.0.1:%PUBLIC%/length" << true << 2 << 0;
    QTest::newRow("public to local is refused")
        << "http://127.0.0.1:%PUBLIC%/to/127.0.0.1:%LOCAL%/length" << false << 1 << 0;
    QTest::newRow("public to a name of a loopback address is refused")
        << "http://127.0.0.1:%PUBLIC%/to/localhost:%LOCAL%/length" << false << 1 << 0;
    QTest::newRow("public to an IPv4-mapped loopback address is refused")
        << "http://127.0.0.1:%PUBLIC%/to/[::ffff:127.0.0.1]:%LOCAL%/length" << false << 1 << 0;
    QTest::newRow("public to 127.0.0.1 written as one number is refused")
        << "http://127.0.0.1:%PUBLIC%/to/2130706433:%LOCAL%/length" << false << 1 << 0;
    QTest::newRow("public to 0.0.0.0, which reaches this machine, is refused")
        << "http://127.0.0.1:%PUBLIC%/to/0.0.0.0:%LOCAL%/length" << false << 1 << 0;
    // Passing through a public server makes the later local hop refused, even though the chain
    // started on a local server; one request reaches each server.
    QTest::newRow("local, public, then local again is refused")
        << "http://127.0.0.1:%LOCAL%/to/127.0.0.1:%PUBLIC%/to/127.0.0.1:%LOCAL%/length" << false
        << 1 << 1;
}

void TestUrlChecker::redirectsToLocalServers() {
    QFETCH(QString, url);
    QFETCH(bool, found);
    QFETCH(int, publicRequests);
    QFETCH(int, localRequests);
    const quint16 publicPort = m_publicServer->port();
    // The placeholders are replaced with real ports here, since the ports are known only after
    // initTestCase.
    url.replace(QStringLiteral("%PUBLIC%"), QString::number(publicPort))
        .replace(QStringLiteral("%LOCAL%"), QString::number(m_server->port()));
    QtUrlChecker checker;
    checker.setPublicServerTest([publicPort](const QHostAddress& address, quint16 port) {
        return port == publicPort || QtUrlChecker::isPublicAddress(address);
    });
    const qsizetype publicBefore = m_publicServer->requests().size();
    const qsizetype localBefore = m_server->requests().size();
    const UrlCheck answer = checkOne(checker, url);
    // found must match the row, and on a mismatch the checker's error is shown.
    QVERIFY2(answer.found() == found, qPrintable(answer.error));
    QCOMPARE(answer.status == 0, !found);
    if (!found) // refused, not merely failed
        QVERIFY2(answer.error.contains(QStringLiteral("local or private")),
                 qPrintable(answer.error));
    // The counts show where the chain stopped: a refused redirect never reaches the local server.
    QCOMPARE(m_publicServer->requests().size() - publicBefore, publicRequests);
    QCOMPARE(m_server->requests().size() - localBefore, localRequests);
}

QTEST_GUILESS_MAIN(TestUrlChecker)
#include "tst_urlchecker.moc"
