// The size button's flow against a loopback server: what reaches the size
// field and which message the user sees.
#include "core/validation/filesizefetch.h"
#include "loopbackhttpserver.h"
#include "platform/qt/qturlchecker.h"
#include "recordingdialogs.h"

#include <QLocale>
#include <QTest>
#include <memory>

namespace {

// Exercises fetchDownloadSize against a loopback HTTP server. Here, serve maps each request path
// to a fixed reply: a length of 1048576, 0, the largest 32-bit value or more, no length at all, a
// redirect, or 404. initTestCase sets the default locale to US English, which the comma-grouped
// byte counts in the expected messages rely on, and starts one server that every row shares. Each
// fetch row builds the field text and records every text handed to the setter. It waits for the
// dialog messages, then checks the message title, the caption, the order of setting and showing,
// and the requests the server saw during that row.
HttpReply serve(const QByteArray& path) {
    if (path == "/zip.exe")
        return httpReply(200, {"Content-Length: 1048576"});
    if (path == "/empty.txt")
        return httpReply(200, {"Content-Length: 0"});
    if (path == "/largest.iso")
        return httpReply(200, {"Content-Length: 2147483647"});
    if (path == "/dvd.iso")
        return httpReply(200, {"Content-Length: 4700000000"});
    if (path == "/nolength")
        return httpReply(200);
    // The redirect leads to /zip.exe, so the "after a redirect" row expects the same size and two
    // requests.
    if (path == "/moved")
        return redirectTo("/zip.exe");
    // Any other path, such as /missing.exe in the "404" row, gets 404 and the not-found message.
    return httpReply(404);
}

} // namespace

class TestFileSizeFetch : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void fetch_data();
    void fetch();

private:
    // Created once in initTestCase; its request log keeps growing across rows, so fetch counts
    // only the requests made since the row began.
    std::unique_ptr<LoopbackHttpServer> m_server;
};

void TestFileSizeFetch::initTestCase() {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    m_server = std::make_unique<LoopbackHttpServer>(serve);
    QVERIFY(m_server->isListening());
}

void TestFileSizeFetch::fetch_data() {
    QTest::addColumn<QString>("path"); // on the server, or the field's whole text after "="
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QString>("message");
    // How many requests the server receives during the row; 0 where the field text never reaches
    // the server.
    QTest::addColumn<int>("requests");
    const QString notFound =
        QStringLiteral("\"D/L URL 1\" not found.  Have you uploaded the file?");
    const QString noFile =
        QStringLiteral("No file listed in \"D/L URL 1\", so cannot get its size.");
    QTest::newRow("size") << "/zip.exe"
                          << "1048576"
                          << "Successfully received and updated file size (1,048,576 bytes)" << 1;
    QTest::newRow("after a redirect")
        << "/moved"
        << "1048576"
        << "Successfully received and updated file size (1,048,576 bytes)" << 2;
    QTest::newRow("length 0") << "/empty.txt"
                              << "0"
                              << "Successfully received and updated file size (0 bytes)" << 1;
    QTest::newRow("largest the field holds")
        << "/largest.iso"
        << "2147483647"
        << "Successfully received and updated file size (2,147,483,647 bytes)" << 1;
    // 4,700,000,000 is above 2,147,483,647, the largest signed 32-bit value, so the setter must
    // not run and the message gives both numbers.
    QTest::newRow("larger than the field holds")
        << "/dvd.iso" << QString()
        << "\"D/L URL 1\" is 4,700,000,000 bytes, more than the file size field can hold "
           "(2,147,483,647 bytes).  The size was not changed."
        << 1;
    QTest::newRow("no length") << "/nolength" << QString() << notFound << 1;
    QTest::newRow("404") << "/missing.exe" << QString() << notFound << 1;
    // "=" alone yields an empty field text and "= \t " a blank one; both give noFile without any
    // request.
    QTest::newRow("empty field") << "=" << QString() << noFile << 0;
    QTest::newRow("blank field") << "= \t " << QString() << noFile << 0;
    // A file address is reported as not found, yet the server sees no request.
    QTest::newRow("not a web address") << "=file:///etc/hostname" << QString() << notFound << 0;
}

void TestFileSizeFetch::fetch() {
    QFETCH(QString, path);
    QFETCH(QString, digits);
    QFETCH(QString, message);
    QFETCH(int, requests);
    // A leading "=" means the rest is the field text exactly as written; any other value is a path
    // turned into a full address on the loopback server.
    const QString field = path.startsWith(QLatin1Char('=')) ? path.mid(1) : m_server->url(path);
    const qsizetype before = m_server->requests().size();
    QtUrlChecker checker;
    RecordingDialogs dialogs;
    QStringList fieldTexts;
    // Stays -1 unless the setter runs; the setter stores how many messages had been shown at that
    // moment, so 0 proves the field was set first.
    qsizetype messagesWhenSet = -1;
    QObject context;
    fetchDownloadSize(field, checker, dialogs, &context, [&](const QString& text) {
        fieldTexts << text;
        messagesWhenSet = dialogs.requests.size();
    });
    // The fetch ends asynchronously; wait up to 20 seconds for the first message before comparing.
    QTRY_VERIFY_WITH_TIMEOUT(!dialogs.requests.isEmpty(), 20000);
    // Exactly one message, and its title is the expected text.
    QCOMPARE(dialogs.titles(), QStringList{message});
    QCOMPARE(dialogs.requests.first().caption, QStringLiteral("Formhawk"));
    if (digits.isEmpty()) {
        QVERIFY(fieldTexts.isEmpty());
    } else {
        // The field is set before the success message shows.
        QCOMPARE(fieldTexts, QStringList{digits});
        QCOMPARE(messagesWhenSet, 0);
    }
    // Only the requests made during this row count, e.g. 2 for the redirect: the first request
    // plus the one it leads to.
    QCOMPARE(m_server->requests().size() - before, requests);
}

QTEST_GUILESS_MAIN(TestFileSizeFetch)
#include "tst_filesizefetch.moc"
