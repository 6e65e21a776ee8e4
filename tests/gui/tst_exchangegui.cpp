// The PAD Files dialog and the report confirmation window on the offscreen
// platform: their controls, and what their buttons start.
#include "exchangedoubles.h"
#include "gui/padfilesdialog.h"
#include "gui/reportmessagewindow.h"
#include "modalguard.h"
#include "recordingdialogs.h"
#include "samplerecords.h"
#include "testfiles.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Fixture for every test: the session and temporary dir come from SessionFixture, and `dialogs`
// and `shown` are declared before `workflows`, so both exist when the controller's initializer
// takes them.
struct Host : SessionFixture {
    RecordingDialogs dialogs;
    QList<EditorTexts> shown;
    // The controller gets the session, the recording dialogs, a check that always returns true, an
    // empty argument, a callback that appends each EditorTexts it is given to `shown`, and the
    // fixture folder, which is where the proposed export path points.
    WorkflowController workflows{{session,
                                  dialogs,
                                  [] { return true; },
                                  {},
                                  [this](const EditorTexts& t) { shown << t; },
                                  dir.path()}};
    // Seeds the session with one full record, so importClosesWithOk expects a count of 2 after one
    // import.
    Host() { setRecords({fullRecord()}); }
    // Writes a minimal PAD file whose only Program_Name is "Imported" and returns its path, so the
    // import test can trace that value into the ProductName field.
    QString padFile() {
        const QString path = dir.filePath(QStringLiteral("in.xml"));
        writeAll(path, "<a><Program_Name>Imported</Program_Name></a>");
        return path;
    }
};

// Returns null when no child has that object name, and the tests dereference it at once, so each
// name used here must match an object name set in the dialog.
QPushButton* button(QWidget& w, const char* name) {
    return w.findChild<QPushButton*>(QLatin1String(name));
}

} // namespace

class TestExchangeGui : public QObject {
    Q_OBJECT

private slots:
    void padFilesControls();
    void exportKeepsTheDialogOpen();
    void importClosesWithOk();
    void exportInTheChosenVersion();
    void padButtonShowsTheImportMessage_data();
    void padButtonShowsTheImportMessage();
    void reportMessageWindow();
    void reportButton();
};

// Checks captions, the tooltip, the disabled validate button, the shared untitled group box and
// the fixed border, then that Cancel rejects without asking for any message or file.
void TestExchangeGui::padFilesControls() {
    Host h;
    PadFilesDialog form(h.workflows, {});
    QCOMPARE(form.windowTitle(), QStringLiteral("PAD Files"));
    QCOMPARE(button(form, "importButton")->text(), QStringLiteral("Import PAD file"));
    QCOMPARE(button(form, "exportButton")->text(), QStringLiteral("Export PAD file"));
    QCOMPARE(button(form, "cancelButton")->text(), QStringLiteral("&Cancel"));
    QPushButton* validate = button(form, "validateButton");
    QCOMPARE(validate->text(), QStringLiteral("Validate product details"));
    QCOMPARE(validate->toolTip(), QStringLiteral("Validate fields, file sizes, URLs, etc"));
    QVERIFY(!validate->isEnabled());
    // The validate and export buttons sit in an untitled group box.
    auto* group = qobject_cast<QGroupBox*>(validate->parentWidget());
    QVERIFY(group);
    QVERIFY(group->title().isEmpty());
    QCOMPARE(button(form, "exportButton")->parentWidget(), group);
    // A fixed dialog border.
    form.show();
    // Equal minimum and maximum sizes after show mean the shown dialog cannot be resized.
    QCOMPARE(form.minimumSize(), form.maximumSize());
    QVERIFY(!(form.windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(form.windowFlags() & Qt::WindowMaximizeButtonHint));

    QTest::mouseClick(button(form, "cancelButton"), Qt::LeftButton);
    QCOMPARE(form.result(), int(QDialog::Rejected));
    QVERIFY(h.dialogs.requests.isEmpty());
    QVERIFY(h.dialogs.fileRequests.isEmpty());
}

void TestExchangeGui::exportKeepsTheDialogOpen() {
    Host h;
    // The second argument is the PAD map location, which the export writes into PADmap_Location
    // below.
    PadFilesDialog form(h.workflows, QStringLiteral("http://x/pads.txt"));
    form.show();
    const QString target = h.dir.filePath(QStringLiteral("out.xml"));
    // Each file request the controller makes takes the next queued answer; this path is where the
    // PAD file gets written.
    h.dialogs.fileAnswers.enqueue(target);
    QTest::mouseClick(button(form, "exportButton"), Qt::LeftButton);
    QCOMPARE(h.dialogs.titles(),
             QStringList{QStringLiteral("PAD file has been successfully written.")});
    QCOMPARE(h.dialogs.fileRequests.first().proposedPath,
             h.dir.filePath(QStringLiteral("zipwizard.xml")));
    const QByteArray pad = readAll(target);
    // Whole lines are matched: four-space indent and CRLF line ends are part of the written
    // format.
    QVERIFY(pad.contains("    <Program_Name>Zip Wizard</Program_Name>\r\n"));
    QVERIFY(pad.contains("    <PADmap_Location>http://x/pads.txt</PADmap_Location>\r\n"));
    QVERIFY(form.isVisible());

    // A failed export leaves it open too.
    h.dialogs.requests.clear();
    // The folder "none" does not exist in the temporary dir, so writing there fails and the error
    // title is shown.
    h.dialogs.fileAnswers.enqueue(h.dir.filePath(QStringLiteral("none/out.xml")));
    QTest::mouseClick(button(form, "exportButton"), Qt::LeftButton);
    QCOMPARE(h.dialogs.titles(),
             QStringList{
                 QStringLiteral("A problem has been encountered.  Cannot create the PAD file.")});
    QVERIFY(form.isVisible());
}

void TestExchangeGui::exportInTheChosenVersion() {
    Host h;
    PadFilesDialog form(h.workflows, {});
    auto* version = form.findChild<QComboBox*>(QStringLiteral("padVersionBox"));
    auto* publisher = form.findChild<QLineEdit*>(QStringLiteral("publisherIdEdit"));
    auto* app = form.findChild<QLineEdit*>(QStringLiteral("appIdEdit"));
    QVERIFY(version && publisher && app);
    QCOMPARE(version->currentText(), QStringLiteral("3.11"));
    // The choice is a version plus an identity of publisher id and app id; the app id is left
    // empty here and typed into its field below.
    form.setExportChoice({QStringLiteral("4.0"), {QStringLiteral("pid-0123456789ab"), {}}});
    QCOMPARE(version->currentText(), QStringLiteral("4.0"));
    QCOMPARE(publisher->text(), QStringLiteral("pid-0123456789ab"));
    form.show();
    // The typed id has a space at each end; both the AppID element and exportChoice hold it
    // without them.
    QTest::keyClicks(app, QStringLiteral(" app-0123456789ab "));
    const QString target = h.dir.filePath(QStringLiteral("out40.xml"));
    h.dialogs.fileAnswers.enqueue(target);
    QTest::mouseClick(button(form, "exportButton"), Qt::LeftButton);
    const QByteArray pad = readAll(target);
    QVERIFY(pad.contains("    <MASTER_PAD_VERSION>4.0</MASTER_PAD_VERSION>\r\n"));
    QVERIFY(pad.contains("    <PublisherID>pid-0123456789ab</PublisherID>\r\n"));
    QVERIFY(pad.contains("    <AppID>app-0123456789ab</AppID>\r\n"));
    // The release month is written as two digits, "01" rather than "1".
    QVERIFY(pad.contains("    <Program_Release_Month>01</Program_Release_Month>\r\n"));
    const PadExportChoice choice = form.exportChoice();
    QCOMPARE(choice.padVersion, QStringLiteral("4.0"));
    QCOMPARE(choice.identity.appId, QStringLiteral("app-0123456789ab"));

    // An unknown version name shows 3.11.
    form.setExportChoice({QStringLiteral("5"), {}});
    QCOMPARE(version->currentText(), QStringLiteral("3.11"));
}

void TestExchangeGui::importClosesWithOk() {
    Host h;
    PadFilesDialog form(h.workflows, {});
    form.show();
    // A cancelled open dialog leaves the dialog open.
    QTest::mouseClick(button(form, "importButton"), Qt::LeftButton);
    QVERIFY(form.isVisible());
    QVERIFY(h.shown.isEmpty());

    h.dialogs.fileAnswers.enqueue(h.padFile());
    QTest::mouseClick(button(form, "importButton"), Qt::LeftButton);
    QVERIFY(!form.isVisible());
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(h.shown.size(), 1);
    QCOMPARE(h.shown.first()[Field::ProductName], QStringLiteral("Imported"));
    // Two records: the one seeded by Host and the one the import added.
    QCOMPARE(h.session.count(), 2);
}

// Each row names the button to press and the message titles expected afterwards; an empty list
// also means the dialog result must be Rejected.
void TestExchangeGui::padButtonShowsTheImportMessage_data() {
    QTest::addColumn<QString>("press");
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("import") << QStringLiteral("importButton")
                            << QStringList{
                                   QStringLiteral("PAD file has been successfully imported.")};
    QTest::newRow("cancel") << QStringLiteral("cancelButton") << QStringList{};
}

void TestExchangeGui::padButtonShowsTheImportMessage() {
    QFETCH(QString, press);
    QFETCH(QStringList, titles);
    Host h;
    h.dialogs.fileAnswers.enqueue(h.padFile());
    // The guard's lambda lists the message titles shown so far, joined by " | ".
    const ModalGuard guard(10000, [&] {
        return QStringLiteral("Messages shown: ") + h.dialogs.titles().join(QStringLiteral(" | "));
    });
    QWidget mainWindow;
    mainWindow.resize(600, 400);
    mainWindow.show();
    bool pressed = false;
    // The zero-delay timer is queued before the blocking call below, so it fires inside the
    // dialog's own event loop; it checks the dialog's parent and clicks the row's button, and if
    // no PadFilesDialog is the active modal widget it returns and `pressed` stays false.
    QTimer::singleShot(0, this, [&] {
        auto* form = qobject_cast<PadFilesDialog*>(QApplication::activeModalWidget());
        if (!form)
            return;
        QCOMPARE(form->parentWidget(), &mainWindow);
        pressed = true;
        button(*form, press.toLatin1().constData())->click();
    });
    const int result = showPadFilesDialog(&mainWindow, h.workflows, h.dialogs, {});
    QVERIFY(pressed);
    // For the "cancel" row the titles are empty, so Rejected is expected; the "import" row expects
    // Accepted and the success title.
    QCOMPARE(result, titles.isEmpty() ? int(QDialog::Rejected) : int(QDialog::Accepted));
    QCOMPARE(h.dialogs.titles(), titles);
}

void TestExchangeGui::reportMessageWindow() {
    ReportMessageWindow message;
    QCOMPARE(message.windowTitle(), QStringLiteral("Formhawk"));
    const QList<QLabel*> labels = message.findChildren<QLabel*>();
    QStringList texts;
    for (QLabel* l : labels) {
        texts << l->text();
        // Every label of the window must use a bold font.
        QVERIFY(l->font().bold());
    }
    QCOMPARE(
        texts,
        (QStringList{QStringLiteral("Program submission report has been posted to the clipboard."),
                     QStringLiteral("You can now paste it into any application.")}));
    // No buttons and no close, system menu or minimize hints, so the window offers the user no way
    // to dismiss it.
    QVERIFY(message.findChildren<QPushButton*>().isEmpty());
    QVERIFY(!(message.windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!(message.windowFlags() & Qt::WindowSystemMenuHint));
    QVERIFY(!(message.windowFlags() & Qt::WindowMinimizeButtonHint));

    QTimer timer;
    timer.setSingleShot(true);
    timer.setInterval(1000);
    // The timer goes in set to 1000 ms and comes out at 2000 ms and running, so popUp sets the
    // interval itself and starts the timer.
    message.popUp(timer);
    QVERIFY(message.isVisible());
    QVERIFY(!message.isModal());
    QCOMPARE(timer.interval(), 2000);
    QVERIFY(timer.isActive());
    const QRect screen = message.screen()->availableGeometry();
    // Centred on the screen's available area within one pixel, allowing for rounding of the centre
    // points.
    QVERIFY(qAbs(message.frameGeometry().center().x() - screen.center().x()) <= 1);
    QVERIFY(qAbs(message.frameGeometry().center().y() - screen.center().y()) <= 1);

    // Escape does not close it; only the timer's handler does.
    QTest::keyClick(&message, Qt::Key_Escape);
    // Still visible after Escape, as the window has no key path that closes it.
    QVERIFY(message.isVisible());
}

void TestExchangeGui::reportButton() {
    ReportMessageWindow message;
    QTimer timer;
    RecordingClipboard clipboard;
    // The note text holds a plain "\n" between its two sentences.
    copyReportAndShowMessage(fullRecord(), QStringLiteral("Line one.\nLine two."), clipboard,
                             message, timer);
    // The report must reach the clipboard in exactly one write.
    QCOMPARE(clipboard.writes, 1);
    // Each report line is "label : value", followed by a space and CRLF.
    QVERIFY(clipboard.text().startsWith(QStringLiteral("Company name : Tarnwick & Sons \r\n")));
    // The note's newline is dropped: "Line one.\nLine two." appears as "Line one.Line two." on one
    // CRLF-ended line.
    QVERIFY(clipboard.text().contains(QStringLiteral("\r\nLine one.Line two.\r\n")));
    QVERIFY(message.isVisible());
    QCOMPARE(timer.interval(), 2000);
    QVERIFY(timer.isActive());
}

// QTEST_MAIN creates the application object and runs each private slot in declaration order, using
// the _data slot as the row source for its test.
QTEST_MAIN(TestExchangeGui)
#include "tst_exchangegui.moc"
