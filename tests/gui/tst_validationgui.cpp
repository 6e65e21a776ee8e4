// The validation report window and the Validate command run against a
// loopback server, on the offscreen platform.
#include "gui/validationreportwindow.h"
#include "loopbackhttpserver.h"
#include "modalguard.h"
#include "platform/qt/qturlchecker.h"
#include "recordingdialogs.h"
#include "whenshown.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {

// Ordinary paths get 200 with a Content-Length of 100. "/missing" gets 404. "/nolength" gets 200
// with no length header. The report test expects both of the last two to be reported as "not
// found".
HttpReply serve(const QByteArray& path) {
    if (path == "/missing")
        return httpReply(404);
    if (path == "/nolength")
        return httpReply(200);
    return httpReply(200, {"Content-Length: 100"});
}

// Builds a product that the no-problems test expects to pass. Each validated URL field points at a
// server path named after that field's descriptor. Those paths fall to serve's default branch, so
// each one answers 200 with a length of 100.
EditorTexts productOn(const LoopbackHttpServer& server) {
    EditorTexts t;
    t[Field::CompanyName] = QStringLiteral("Tarnwick & Sons");
    t[Field::Phone] = QStringLiteral("0");
    t[Field::Author] = QStringLiteral("Ada");
    t[Field::Email] = QStringLiteral("ada@example.com");
    t[Field::ProductName] = QStringLiteral("Zip Wizard");
    t[Field::Version] = QStringLiteral("2.1");
    // Agrees with the "Content-Length: 100" header that serve sends for every path it does not
    // single out.
    t[Field::FileSize] = QStringLiteral("100");
    t.fileDate = 45000;
    t[Field::ShortDesc] = QStringLiteral("Zips.");
    t[Field::LongDesc] = QStringLiteral("Zips files.");
    t[Field::Platforms] = QStringLiteral("Win98,WinXP");
    t[Field::Keywords] = QStringLiteral("zip");
    t[Field::Price] = QStringLiteral("0");
    for (Field f : ValidatedUrlFields)
        t[f] = server.url(QStringLiteral("/") + QLatin1String(descriptor(f).name));
    return t;
}

} // namespace

class TestValidationGui : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void reportWindow();
    void validateShowsTheReport();
    void validateWithoutProblemsShowsTheMessage();

private:
    // One server is shared by every test function and made once in initTestCase. Its request log
    // keeps growing across tests, so counts must be taken as differences from a snapshot.
    std::unique_ptr<LoopbackHttpServer> m_server;
};

void TestValidationGui::initTestCase() {
    m_server = std::make_unique<LoopbackHttpServer>(serve);
    QVERIFY(m_server->isListening());
}

void TestValidationGui::reportWindow() {
    ValidationReportWindow window;
    QCOMPARE(window.windowTitle(), QStringLiteral("Product details valdiation report"));
    auto* text = window.findChild<QPlainTextEdit*>(QStringLiteral("reportText"));
    QVERIFY(text);
    // The test requires the report text to stay editable rather than read-only.
    QVERIFY(!text->isReadOnly());
    QCOMPARE(text->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(text->font().family(), QStringLiteral("Tahoma"));
    QCOMPARE(text->font().pixelSize(), 12);
    QCOMPARE(text->palette().color(QPalette::Text), QColor(Qt::black));
    auto* ok = window.findChild<QPushButton*>(QStringLiteral("okButton"));
    QCOMPARE(ok->text(), QStringLiteral("&Ok"));
    QVERIFY(ok->isDefault());
    QVERIFY(!(window.windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(window.windowFlags() & Qt::WindowMaximizeButtonHint));

    // The second call must replace the first, not append to it: report() later holds no trace of
    // "old". CRLF pairs come back as LF, so "\r\n\r\n" reads as "\n\n".
    window.setReport(QStringLiteral("old"));
    window.setReport(QStringLiteral("1 problem was found:\r\n\r\n* No Company Name.\r\n"));
    QCOMPARE(window.report(), QStringLiteral("1 problem was found:\n\n* No Company Name.\n"));
    // The window is centred before it is shown. Its frame centre must then lie within one pixel of
    // the available geometry's centre, which allows for rounding when a size is odd.
    window.centreOnScreen();
    window.show();
    const QRect screen = window.screen()->availableGeometry();
    QVERIFY(qAbs(window.frameGeometry().center().x() - screen.center().x()) <= 1);
    QVERIFY(qAbs(window.frameGeometry().center().y() - screen.center().y()) <= 1);
    // Clicking Ok must both hide the window and leave the dialog result at Accepted.
    QTest::mouseClick(ok, Qt::LeftButton);
    QVERIFY(!window.isVisible());
    QCOMPARE(window.result(), int(QDialog::Accepted));
}

void TestValidationGui::validateShowsTheReport() {
    RecordingDialogs dialogs;
    const ModalGuard guard;
    QWidget mainWindow;
    mainWindow.show();
    QtUrlChecker checker;
    ProductValidation validation(&checker, dialogs, &mainWindow);
    EditorTexts texts = productOn(*m_server);
    // Three faults are injected: an empty phone number, a download URL that answers 404, and a PAD
    // URL that answers without a length. The expected report lists them in that order.
    texts[Field::Phone].clear();
    texts[Field::DownloadURL1] = m_server->url(QStringLiteral("/missing"));
    texts[Field::PadURL] = m_server->url(QStringLiteral("/nolength"));

    QString caption;
    QString report;
    bool cursorBackFirst = false;
    // The callback records the caption, the report and whether the busy cursor was already gone.
    // It then clicks Ok so the run can finish; answered() later counts its calls.
    const WhenShown<ValidationReportWindow> answer([&](ValidationReportWindow* window) {
        caption = window->windowTitle();
        report = window->report();
        cursorBackFirst = QApplication::overrideCursor() == nullptr;
        QCOMPARE(window->parentWidget(), &mainWindow);
        window->findChild<QPushButton*>(QStringLiteral("okButton"))->click();
    });
    QSignalSpy finished(&validation, &ProductValidation::finished);
    // The server is shared with other tests, so only requests made after this snapshot are
    // counted.
    const qsizetype before = m_server->requests().size();

    // validate returns at once with true when a run starts; the checks go on in the background
    // until finished is emitted.
    QVERIFY(validation.validate(texts));
    // The run goes on while the window keeps working, under the busy cursor;
    // a second press meanwhile is ignored.
    QVERIFY(validation.isRunning());
    QVERIFY(QApplication::overrideCursor());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // While a run is going, a second validate returns false and starts nothing. The request count
    // of 8 below confirms no extra requests were made.
    QVERIFY(!validation.validate(productOn(*m_server)));

    QVERIFY(finished.wait(10000));
    QCOMPARE(answer.answered(), 1);
    QCOMPARE(caption, QStringLiteral("Product details valdiation report"));
    QCOMPARE(report, QStringLiteral(
                         "Zip Wizard: 3 problems were found:\n\n"
                         "* No Phone Number.\n"
                         "* Download URL 1 not found (have you uploaded the file to the web?).\n"
                         "* PAD file URL not found (have you uploaded the file to the web?).\n"));
    QVERIFY(cursorBackFirst);
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(!validation.isRunning());
    // When problems are found they reach only the report window; no message dialog is requested.
    QVERIFY(dialogs.requests.isEmpty());
    // One run: each of the eight addresses requested once.
    QCOMPARE(m_server->requests().size() - before, 8);
    // The window is kept with its last report.
    QCOMPARE(validation.reportWindow().report(), report);
}

void TestValidationGui::validateWithoutProblemsShowsTheMessage() {
    RecordingDialogs dialogs;
    const ModalGuard guard;
    QWidget mainWindow;
    QtUrlChecker checker;
    // Unlike the report test, the parent window is never shown here; validation still runs and
    // reports through the dialogs.
    ProductValidation validation(&checker, dialogs, &mainWindow);
    QSignalSpy finished(&validation, &ProductValidation::finished);
    QVERIFY(validation.validate(productOn(*m_server)));
    QVERIFY(finished.wait(10000));
    // With no problems, the outcome is a single message dialog instead of the report window.
    QCOMPARE(dialogs.titles(), QStringList{QStringLiteral("No problems detected")});
    QCOMPARE(dialogs.requests.first().text,
             QStringLiteral("The product details appear to meet the PAD standards, and the URLs "
                            "seem to be valid."));
    QCOMPARE(dialogs.requests.first().caption, QStringLiteral("Formhawk"));
    QVERIFY(!QApplication::overrideCursor());
    // A new run may start once one has ended.
    QVERIFY(validation.validate(productOn(*m_server)));
    QVERIFY(finished.wait(10000));
    QCOMPARE(dialogs.requests.size(), 2);
}

// QTEST_MAIN creates a QApplication, which the widgets and override cursor need.
QTEST_MAIN(TestValidationGui)
#include "tst_validationgui.moc"
