// The downloader against loopback HTTP(S) servers: the SHA-256 of known
// content, bodies of several megabytes made on the fly, failures (status,
// size cap, silence, certificate, redirects) and a cancel half-way.
#include "loopbackhttpserver.h"
#include "platform/qt/qtdownloader.h"

#include <QCryptographicHash>
#include <QHostAddress>
#include <QTest>
#include <memory>

namespace {

constexpr qint64 SomeMegabytes = 6 * 1000 * 1000 + 123;

// Builds a 200 reply whose body the server generates, `length` bytes long. With `announce` false
// there is no Content-Length header, so the client learns the size only when the body ends.
HttpReply generated(qint64 length, bool announce = true) {
    HttpReply r =
        httpReply(200, announce ? QList<QByteArray>{"Content-Length: " + QByteArray::number(length)}
                                : QList<QByteArray>{});
    r.generatedBody = length;
    return r;
}

// Maps each request path to a canned reply. Unknown paths get a 404 with a nine-byte
// Content-Length, which is the case `failures` hits with "/gone".
HttpReply serve(const QByteArray& path) {
    if (path == "/abc")
        return [] {
            HttpReply r = httpReply(200, {"Content-Length: 3"});
            r.body = "abc";
            return r;
        }();
    if (path == "/million-a")
        return [] {
            HttpReply r = httpReply(200, {"Content-Length: 1000000"});
            r.body = QByteArray(1000000, 'a');
            return r;
        }();
    if (path == "/empty")
        return httpReply(200, {"Content-Length: 0"});
    if (path == "/large")
        return generated(SomeMegabytes);
    if (path == "/large-unannounced")
        return generated(SomeMegabytes, false);
    if (path == "/slow") {
        // At 4,000,000 bytes per second, the 2,000,000 bytes take about half a second to arrive.
        // The body therefore comes in several reads rather than one.
        HttpReply r = generated(2000000);
        r.bytesPerSecond = 4000000;
        return r;
    }
    if (path == "/endless") { // 1 MB/s of a gigabyte: long enough to cancel
        // At 1,000,000 bytes per second, a full gigabyte would take about 1000 s, far past the 60
        // s wait in `downloadAndWait`. The transfer only ends through `cancel`.
        HttpReply r = generated(1000000000);
        r.bytesPerSecond = 1000000;
        return r;
    }
    if (path == "/stalls") {
        HttpReply r = generated(100000);
        // The reply goes quiet after 5000 of its 100000 bytes. With the 500 ms stall timeout set
        // in `failures`, this yields the "no data for 0.5 s" error.
        r.stallAfter = 5000;
        return r;
    }
    if (path == "/short") { // announces more than it sends
        HttpReply r = httpReply(200, {"Content-Length: 5000"});
        r.generatedBody = 3000;
        return r;
    }
    if (path == "/moved")
        return redirectTo("/abc", 301);
    if (path.startsWith("/to/")) // /to/HOST:PORT/PATH
        return redirectTo("http://" + path.mid(4));
    if (path == "/loop")
        return redirectTo("/loop");
    return httpReply(404, {"Content-Length: 9"});
}

// Recomputes the expected digest from `generatedByte` for offsets 0 to length-1, in 65536-byte
// chunks. This avoids holding several megabytes in memory at once.
QByteArray generatedSha256(qint64 length) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray chunk;
    for (qint64 offset = 0; offset < length; offset += chunk.size()) {
        // The chunk is resized before the loop step reads `chunk.size()`, so the final step adds
        // only the remainder. For 6,000,123 bytes that is 91 full chunks plus one of 36,347.
        chunk.resize(std::min<qint64>(65536, length - offset));
        for (qsizetype i = 0; i < chunk.size(); ++i)
            chunk[i] = generatedByte(offset + i);
        hash.addData(chunk);
    }
    return hash.result();
}

struct Finished {
    DownloadResult result;
    int progressCalls = 0;
    // Starts at -1 so that a first progress report of 0 bytes still passes the non-decreasing
    // check.
    qint64 lastReceived = -1;
    bool answered = false;
};

// Starts a download and spins the event loop for up to 60 s until the result callback fires.
// `context` and `f` live on this stack frame, and both callbacks capture them by reference. If the
// wait times out, `f` comes back with `answered` false and a default result.
Finished downloadAndWait(QtDownloader& downloader, const QString& url,
                         std::function<void(const DownloadProgress&)> onProgress = {}) {
    QObject context;
    Finished f;
    downloader.download(
        url, &context,
        [&](const DownloadProgress& p) {
            ++f.progressCalls;
            // Progress must never go backwards. A failed QVERIFY here returns only from the
            // lambda; the test is still marked failed.
            QVERIFY(p.received >= f.lastReceived);
            f.lastReceived = p.received;
            if (onProgress)
                onProgress(p);
        },
        [&](const DownloadResult& r) {
            // The result callback must run at most once per download.
            QVERIFY(!f.answered);
            f.result = r;
            f.answered = true;
        });
    if (!QTest::qWaitFor([&] { return f.answered; }, 60000))
        qWarning("the downloader did not finish");
    return f;
}

} // namespace

class TestDownloader : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void completeFiles_data();
    void completeFiles();
    void failures_data();
    void failures();
    void sizeCap_data();
    void sizeCap();
    void cancelHalfWay();
    void https();
    void wrongCertificate();
    void publicToLocalRedirectIsRefused();

private:
    std::unique_ptr<LoopbackHttpServer> m_server;
};

void TestDownloader::initTestCase() {
    m_server = std::make_unique<LoopbackHttpServer>(serve);
    QVERIFY(m_server->isListening());
}

void TestDownloader::completeFiles_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QByteArray>("sha256");
    QTest::addColumn<QByteArray>("head");

    // The expected head of a generated body: its first `DownloadResult::HeadSize` bytes, taken
    // from `generatedByte`.
    const QByteArray generatedHead = [] {
        QByteArray h(DownloadResult::HeadSize, '\0');
        for (qsizetype i = 0; i < h.size(); ++i)
            h[i] = generatedByte(i);
        return h;
    }();
    QTest::newRow("abc") << "/abc" << qint64(3)
                         << QByteArray::fromHex(
                                "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad")
                         << QByteArray("abc");
    QTest::newRow("a million times a")
        << "/million-a" << qint64(1000000)
        << QByteArray::fromHex("cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0")
        << QByteArray(DownloadResult::HeadSize, 'a');
    QTest::newRow("empty") << "/empty" << qint64(0)
                           << QByteArray::fromHex("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934c"
                                                  "a495991b7852b855")
                           << QByteArray();
    QTest::newRow("megabytes") << "/large" << SomeMegabytes << generatedSha256(SomeMegabytes)
                               << generatedHead;
    QTest::newRow("megabytes without a length")
        << "/large-unannounced" << SomeMegabytes << generatedSha256(SomeMegabytes) << generatedHead;
    QTest::newRow("at a set pace")
        << "/slow" << qint64(2000000) << generatedSha256(2000000) << generatedHead;
    // The redirect from "/moved" ends at "/abc", so the size, digest and head must match the "abc"
    // row.
    QTest::newRow("after a redirect")
        << "/moved" << qint64(3)
        << QByteArray::fromHex("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad")
        << QByteArray("abc");
}

void TestDownloader::completeFiles() {
    QFETCH(QString, path);
    QFETCH(qint64, size);
    QFETCH(QByteArray, sha256);
    QFETCH(QByteArray, head);
    QtDownloader downloader;
    const Finished f = downloadAndWait(downloader, m_server->url(path));
    QVERIFY2(f.result.complete(), qPrintable(f.result.error));
    QCOMPARE(f.result.status, 200);
    QCOMPARE(f.result.size, size);
    QCOMPARE(f.result.sha256.toHex(), sha256.toHex());
    QCOMPARE(f.result.head, head);
    // The tail holds the last bytes, capped at `TailSize`. A 3-byte body has a 3-byte tail, and an
    // empty one has none.
    QCOMPARE(f.result.tail.size(), std::min<qint64>(size, DownloadResult::TailSize));
    // Skips the last-byte check for the empty body, which has no byte, and for the two "abc" rows,
    // whose content is already pinned by the head check.
    if (path != QLatin1String("/empty") && path != QLatin1String("/moved") &&
        path != QLatin1String("/abc")) {
        QCOMPARE(f.result.tail.back(),
                 path == QLatin1String("/million-a") ? 'a' : generatedByte(size - 1));
    }
    QCOMPARE(f.lastReceived, size); // the last progress is the whole file
    // The most recent request the server saw must be a GET. For "/moved" this is the follow-up
    // request to "/abc".
    QCOMPARE(m_server->requests().last().method, QByteArray("GET"));
}

void TestDownloader::failures_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("error");

    QTest::newRow("404") << "/gone"
                         << "the server answered 404";
    QTest::newRow("silent after some data") << "/stalls"
                                            << "no data for 0.5 s";
    QTest::newRow("connection ends early") << "/short"
                                           << "";
    QTest::newRow("redirect loop") << "/loop"
                                   << "more than 15 redirects";
    QTest::newRow("not http") << "ftp://127.0.0.1/x"
                              << "not an http or https address";
}

void TestDownloader::failures() {
    QFETCH(QString, path);
    QFETCH(QString, error);
    QtDownloader downloader;
    downloader.setStallTimeout(std::chrono::milliseconds(500));
    const Finished f =
        downloadAndWait(downloader, path.startsWith(QLatin1Char('/')) ? m_server->url(path) : path);
    QVERIFY(f.answered);
    QCOMPARE(f.result.outcome, DownloadResult::Outcome::Failed);
    QVERIFY(!f.result.error.isEmpty());
    QVERIFY2(f.result.error.contains(error), qPrintable(f.result.error));
    // A failed download must not report a digest.
    QVERIFY(f.result.sha256.isEmpty());
}

void TestDownloader::sizeCap_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("announced");
    QTest::newRow("announced length over the cap") << "/large" << true;
    QTest::newRow("unannounced length over the cap") << "/large-unannounced" << false;
}

void TestDownloader::sizeCap() {
    QFETCH(QString, path);
    QFETCH(bool, announced);
    QtDownloader downloader;
    // The default cap is 4 GiB, 4,294,967,296 bytes. It is lowered to 1,000,000 bytes, below the
    // 6,000,123-byte generated body.
    QCOMPARE(downloader.sizeLimit(), qint64(4) * 1024 * 1024 * 1024);
    downloader.setSizeLimit(1000000);
    const Finished f = downloadAndWait(downloader, m_server->url(path));
    QCOMPARE(f.result.outcome, DownloadResult::Outcome::Failed);
    QVERIFY2(f.result.error.contains(QStringLiteral("limit of 1000000 bytes")),
             qPrintable(f.result.error));
    // Refused on its headers, or within one read past the cap.
    if (announced)
        QCOMPARE(f.result.size, qint64(0));
    else
        QVERIFY(f.result.size <= 1000000 + 64 * 1024);
}

void TestDownloader::cancelHalfWay() {
    QtDownloader downloader;
    const Finished f = downloadAndWait(downloader, m_server->url(QStringLiteral("/endless")),
                                       [&](const DownloadProgress& p) {
                                           // The total comes from the announced Content-Length of
                                           // "/endless".
                                           QCOMPARE(p.total, qint64(1000000000));
                                           // Cancels once more than 100,000 bytes have arrived,
                                           // roughly 0.1 s into the paced stream. The callback may
                                           // run again before the cancel takes effect.
                                           if (p.received > 100000)
                                               downloader.cancel();
                                       });
    QCOMPARE(f.result.outcome, DownloadResult::Outcome::Cancelled);
    QVERIFY(f.result.size > 100000);
    QVERIFY(f.result.size < 1000000000);
}

void TestDownloader::https() {
    LoopbackHttpServer secure(serve, LoopbackHttpServer::testTlsConfiguration());
    QVERIFY(secure.isListening());
    QtDownloader downloader;
    QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
    // Replaces the trusted authorities with the test authority alone, so the loopback server's
    // certificate is accepted.
    trusting.setCaCertificates({LoopbackHttpServer::testAuthority()});
    downloader.setSslConfiguration(trusting);
    const Finished f = downloadAndWait(downloader, secure.url(QStringLiteral("/large")));
    QVERIFY2(f.result.complete(), qPrintable(f.result.error));
    QCOMPARE(f.result.sha256, generatedSha256(SomeMegabytes));
}

void TestDownloader::wrongCertificate() {
    LoopbackHttpServer secure(serve, LoopbackHttpServer::testTlsConfiguration());
    // Without the test authority, the handshake must fail.
    QtDownloader downloader; // the system's authorities only
    const Finished f = downloadAndWait(downloader, secure.url(QStringLiteral("/abc")));
    QCOMPARE(f.result.outcome, DownloadResult::Outcome::Failed);
    QVERIFY2(f.result.error.startsWith(QStringLiteral("the server's certificate was refused: ")),
             qPrintable(f.result.error));
    QVERIFY(f.result.error.size() > 40); // with the reason
    // The server recorded no request, because the TLS handshake failed before any HTTP request was
    // sent.
    QVERIFY(secure.requests().isEmpty());
}

void TestDownloader::publicToLocalRedirectIsRefused() {
    LoopbackHttpServer publicServer(serve);
    const quint16 publicPort = publicServer.port();
    QtDownloader downloader;
    downloader.setPublicServerTest(
        [publicPort](const QHostAddress&, quint16 port) { return port == publicPort; });
    // The request count is taken beforehand so that earlier tests' requests to `m_server` don't
    // affect the comparison at the end.
    const qsizetype before = m_server->requests().size();
    const Finished f = downloadAndWait(
        downloader, publicServer.url(QStringLiteral("/to/127.0.0.1:%1/abc").arg(m_server->port())));
    QCOMPARE(f.result.outcome, DownloadResult::Outcome::Failed);
    QVERIFY2(f.result.error.contains(QStringLiteral("a local or private address")),
             qPrintable(f.result.error));
    // The redirect must be refused before connecting, so `m_server` sees no new request.
    QCOMPARE(m_server->requests().size(), before);
}

QTEST_GUILESS_MAIN(TestDownloader)
#include "tst_downloader.moc"
