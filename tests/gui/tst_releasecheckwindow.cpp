// The release check window against a loopback server: the report, the
// question to store the size and its answer, Cancel during a slow
// download, and the hosted PAD report.
#include "gui/releasecheckwindow.h"
#include "loopbackhttpserver.h"
#include "platform/qt/qtdownloader.h"
#include "recordingdialogs.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

HttpReply serve(const QByteArray& path) {
    if (path == "/setup.exe") {
        HttpReply r = httpReply(200, {"Content-Length: 3000"});
        r.generatedBody = 3000;
        return r;
    }
    if (path == "/slow.zip") {
        HttpReply r = httpReply(200, {"Content-Length: 1000000000"});
        r.generatedBody = 1000000000;
        r.bytesPerSecond = 1000000;
        return r;
    }
    if (path == "/pad.xml") {
        HttpReply r = httpReply(200);
        r.body = "<?xml version=\"1.0\"?><XML_DIZ_INFO><Program_Info>"
                 "<Program_Name>Old Name</Program_Name></Program_Info></XML_DIZ_INFO>";
        return r;
    }
    return httpReply(404);
}

} // namespace

class TestReleaseCheckWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void storeSize_data();
    void storeSize();
    void cancel();
    void hostedPad();

private:
    std::unique_ptr<LoopbackHttpServer> m_server;
};

void TestReleaseCheckWindow::initTestCase() {
    m_server = std::make_unique<LoopbackHttpServer>(serve);
    QVERIFY(m_server->isListening());
}

void TestReleaseCheckWindow::storeSize_data() {
    QTest::addColumn<QString>("sizeField");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("questions");
    QTest::addColumn<QString>("stored");
    QTest::newRow("size differs, Yes") << "2999" << int(DialogButton::Yes) << 1 << "3000";
    QTest::newRow("size differs, No") << "2999" << int(DialogButton::No) << 1 << "";
    QTest::newRow("size matches, no question") << "3000" << int(DialogButton::Yes) << 0 << "";
}

void TestReleaseCheckWindow::storeSize() {
    QFETCH(QString, sizeField);
    QFETCH(int, answer);
    QFETCH(int, questions);
    QFETCH(QString, stored);
    RecordingDialogs dialogs;
    dialogs.answers.enqueue(DialogButton(answer));
    QtDownloader downloader;
    ReleaseCheckWindow window(downloader, dialogs);
    ProductRecord record;
    record.setText(Field::DownloadURL1, m_server->url(QStringLiteral("/setup.exe")));
    record.setText(Field::FileSize, sizeField);
    QString storedDigits;
    window.checkDownload(record, [&](const QString& digits) { storedDigits = digits; });
    QVERIFY(window.isRunning());
    QVERIFY(QTest::qWaitFor([&] { return !window.isRunning(); }, 30000));
    QVERIFY2(window.reportText().contains(QStringLiteral("size: 3000 bytes")),
             qPrintable(window.reportText()));
    QCOMPARE(dialogs.requests.size(), questions);
    if (questions)
        QCOMPARE(dialogs.requests[0].title, storeSizeQuestion(3000, sizeField));
    QCOMPARE(storedDigits, stored);
}

void TestReleaseCheckWindow::cancel() {
    RecordingDialogs dialogs;
    QtDownloader downloader;
    ReleaseCheckWindow window(downloader, dialogs);
    ProductRecord record;
    record.setText(Field::DownloadURL1, m_server->url(QStringLiteral("/slow.zip")));
    record.setText(Field::DownloadURL2, m_server->url(QStringLiteral("/setup.exe")));
    window.checkDownload(record, [](const QString&) { QFAIL("nothing to store"); });
    auto* cancel = window.findChild<QPushButton*>(QStringLiteral("releaseCheckCancel"));
    QVERIFY(cancel && cancel->isEnabled());
    QTest::qWait(200);
    QTest::mouseClick(cancel, Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return !window.isRunning(); }, 10000));
    QVERIFY2(window.reportText().contains(QStringLiteral("D/L URL 1: ")) &&
                 window.reportText().contains(QStringLiteral("  cancelled after ")),
             qPrintable(window.reportText()));
    // The second address is left alone.
    QVERIFY(!window.reportText().contains(QStringLiteral("D/L URL 2")));
    QVERIFY(dialogs.requests.isEmpty());
}

void TestReleaseCheckWindow::hostedPad() {
    RecordingDialogs dialogs;
    QtDownloader downloader;
    ReleaseCheckWindow window(downloader, dialogs);
    ProductRecord record;
    record.setText(Field::ProductName, QStringLiteral("New Name"));
    record.setText(Field::PadURL, m_server->url(QStringLiteral("/pad.xml")));
    window.checkHostedPad(record, QString());
    QVERIFY(QTest::qWaitFor([&] { return !window.isRunning(); }, 30000));
    QVERIFY2(window.reportText().contains(QStringLiteral(
                 "Program_Name: the PAD file on your site says Old Name, the record New Name\n")),
             qPrintable(window.reportText()));
}

QTEST_MAIN(TestReleaseCheckWindow)
#include "tst_releasecheckwindow.moc"
