// The main window as a user drives it: navigation, new, delete, sort, save,
// change tracking, click to copy, keys, link labels, options and quitting.
#include "core/records/datafile.h"
#include "core/records/platformlist.h"
#include "doubles.h"
#include "gui/dateedit.h"
#include "gui/mainwindow.h"
#include "gui/optionsdialog.h"
#include "gui/platformsdialog.h"
#include "gui/validationreportwindow.h"
#include "mainwindowharness.h"
#include "platform/settingsstore.h"
#include "recordingdialogs.h"
#include "scriptedurlchecker.h"
#include "testfiles.h"
#include "whenshown.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Counts the events of one type that reach an object.
class EventCounter final : public QObject {
public:
    EventCounter(QObject* watched, QEvent::Type type)
        : m_type(type) {
        watched->installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == m_type)
            ++count;
        return false;
    }

private:
    QEvent::Type m_type;
};

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    void sizeAndPlatformsButtonsFillTheirFields();
    void startsWithNewProgramWhenNoFile();
    void loadsRecordsAndRemembersIndex();
    void givenDataFolderIsUsed();
    void dataFileThatIsAFifoIsRefused();
    void navigationAtTheEnds();
    void deleting_data();
    void deleting();
    void deleteLastRecordRefused();
    void sorting_data();
    void sorting();
    void sortShowsLaterOfEqualNames();
    void sortOneRecord();
    void typingMarksChangesShowingDoesNot();
    void longDescriptionKeptAsTyped();
    void dateOnlyEditIsKept();
    void unlistedSubmitTypeIsKept();
    void clickToCopy_data();
    void clickToCopy();
    void listCopiedOnFocus();
    void emptyFieldLeavesClipboard();
    void doubleClickKeepsWord();
    void enterAndArrowsMoveFocus();
    void productNameRenamesListLine();
    void saveShowsDoneThenSave();
    void ctrlSWithFullDiskKeepsSave();
    void quitting_data();
    void quitting();
    void newAtCapacity();
    void dataFileNotToSaveOver_data();
    void dataFileNotToSaveOver();
    void linkLabels_data();
    void linkLabels();
    void dateControl();
    void dateControlRange_data();
    void dateControlRange();
    void optionsApplyAndCancel();
    void padmapButtonOpensWebAddresses_data();
    void padmapButtonOpensWebAddresses();
    void choicesInOptions_data();
    void choicesInOptions();
    void taughtFieldsInOptions();
    void hintsOffShowsNoTooltip();
    void settingsWrittenAtEnd();
    void reportAndPost();
    void padImportShowsTheProduct();
    void padImportOfAFlood();
    void csvExportFromMiscMenu();
    void validationHoldsTheProductList();
    void padImportOverAnotherRecord_data();
    void padImportOverAnotherRecord();
    void windowFitsASmallScreen();
    void windowPositionCheck_data();
    void windowPositionCheck();
};

void TestMainWindow::startsWithNewProgramWhenNoFile() {
    Harness h;
    h.store.values.insert(QStringLiteral("CompanyName"), QStringLiteral("Tarnwick"));
    MainWindow& f = h.start();
    QCOMPARE(h.position(), QStringLiteral("1 of 1"));
    QCOMPARE(h.shownName(), QStringLiteral("New Program"));
    QCOMPARE(h.find<QLineEdit>("authorEdit")->text(), QStringLiteral("Ada"));
    QCOMPARE(h.find<QLineEdit>("companyNameEdit")->text(), QStringLiteral("Tarnwick"));
    QCOMPARE(h.find<QComboBox>("submitTypeList")->currentText(), QStringLiteral("New Release"));
    QCOMPARE(f.dataFolder(), h.dataFolder());
    QVERIFY(!f.session().hasChanges());
    QVERIFY(!QFile::exists(h.dataFile()));
    QCOMPARE(h.find<QComboBox>("categoryList")->count(), 155);
    QVERIFY(h.dialogs.requests.isEmpty());
}

void TestMainWindow::loadsRecordsAndRemembersIndex() {
    Harness h;
    h.writeRecords(
        {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")});
    h.store.values.insert(QStringLiteral("Index"), QStringLiteral("9"));
    h.start();
    QCOMPARE(h.position(), QStringLiteral("4 of 4"));
    QCOMPARE(h.shownName(), QStringLiteral("D"));
    QCOMPARE(h.programList(), (QStringList{QStringLiteral("A"), QStringLiteral("B"),
                                           QStringLiteral("C"), QStringLiteral("D")}));
}

void TestMainWindow::givenDataFolderIsUsed() {
    Harness h;
    h.writeRecords({QStringLiteral("Usual")});
    h.givenDataFolder = h.dir.filePath(QStringLiteral("given"));
    QDir().mkpath(h.givenDataFolder);
    QVERIFY(writeAll(h.givenDataFolder + QStringLiteral("/programs.dat"),
                     recordsFile({QStringLiteral("Given A"), QStringLiteral("Given B")})));
    MainWindow& f = h.start();
    QCOMPARE(f.dataFolder(), h.givenDataFolder);
    QCOMPARE(h.programList(), (QStringList{QStringLiteral("Given A"), QStringLiteral("Given B")}));
    QVERIFY(f.saveRecords());
    QCOMPARE(readAll(h.givenDataFolder + QStringLiteral("/programs.dat")).size(),
             2 * ProductRecord::Size);
    QCOMPARE(readAll(h.dataFile()), recordsFile({QStringLiteral("Usual")}));
}

void TestMainWindow::dataFileThatIsAFifoIsRefused() {
    Harness h;
    QDir().mkpath(h.dataFolder());
    const QByteArray fifo = QFile::encodeName(h.dataFile());
    QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
    // Held open for writing, so that a window that opens it anyway finds it
    // empty instead of waiting for ever.
    const int writer = ::open(fifo.constData(), O_RDWR);
    QVERIFY(writer >= 0);
    h.start();
    ::close(writer);
    QCOMPARE(h.dialogs.titles(), QStringList{notRegularDataFileMessage(h.dataFile())});
    QCOMPARE(h.position(), QStringLiteral("1 of 1"));
    QCOMPARE(h.shownName(), QStringLiteral("New Program"));
}

void TestMainWindow::navigationAtTheEnds() {
    Harness h;
    h.writeRecords({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    MainWindow& f = h.start();
    h.click("previousButton");
    QCOMPARE(h.position(), QStringLiteral("1 of 3"));
    h.click("nextButton");
    QCOMPARE(h.shownName(), QStringLiteral("B"));
    h.click("lastButton");
    QCOMPARE(h.position(), QStringLiteral("3 of 3"));
    // Next at the last record stores nothing either: an edit stays pending.
    QTest::keyClicks(h.find<QLineEdit>("versionEdit"), QStringLiteral("9"));
    QVERIFY(f.session().isRecordEdited());
    h.click("nextButton");
    QCOMPARE(h.position(), QStringLiteral("3 of 3"));
    QVERIFY(f.session().isRecordEdited());
    QCOMPARE(f.session().records().at(3).text(Field::Version), QString());
    h.click("firstButton");
    QCOMPARE(h.shownName(), QStringLiteral("A"));
    QCOMPARE(f.session().records().at(3).text(Field::Version), QStringLiteral("9"));
}

void TestMainWindow::deleting_data() {
    QTest::addColumn<int>("shown");
    QTest::addColumn<QString>("position");
    QTest::addColumn<QString>("name");
    QTest::newRow("3 of 5 shows the former 4th")
        << 3 << QStringLiteral("3 of 4") << QStringLiteral("R4");
    QTest::newRow("5 of 5 shows the 4th") << 5 << QStringLiteral("4 of 4") << QStringLiteral("R4");
}

void TestMainWindow::deleting() {
    QFETCH(int, shown);
    QFETCH(QString, position);
    QFETCH(QString, name);
    Harness h;
    h.writeRecords({QStringLiteral("R1"), QStringLiteral("R2"), QStringLiteral("R3"),
                    QStringLiteral("R4"), QStringLiteral("R5")});
    h.store.values.insert(QStringLiteral("Index"), QString::number(shown));
    MainWindow& f = h.start();
    h.dialogs.answers << DialogButton::No;
    h.click("deleteButton");
    QCOMPARE(h.position(), QStringLiteral("%1 of 5").arg(shown));
    h.dialogs.answers << DialogButton::Yes;
    h.click("deleteButton");
    QCOMPARE(h.dialogs.titles(),
             QStringList(2, QStringLiteral("Are you sure you want to delete this record?")));
    QCOMPARE(h.position(), position);
    QCOMPARE(h.shownName(), name);
    QCOMPARE(h.programList().size(), 4);
    QVERIFY(!h.programList().contains(QStringLiteral("R%1").arg(shown)));
    QVERIFY(f.session().hasChanges());
    // Quitting now asks to save.
    h.dialogs.answers << DialogButton::Cancel;
    QVERIFY(!f.confirmQuit());
    QCOMPARE(h.dialogs.titles().constLast(),
             QStringLiteral("Data has been changed.  Save changes?"));
}

void TestMainWindow::deleteLastRecordRefused() {
    Harness h;
    MainWindow& f = h.start();
    h.click("deleteButton");
    QCOMPARE(h.dialogs.titles(), QStringList{QStringLiteral("Cannot delete the last record")});
    QCOMPARE(f.session().count(), 1);
}

void TestMainWindow::sorting_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("sorted");
    QTest::newRow("ASCII case folded")
        << QStringList{QStringLiteral("beta"), QStringLiteral("Alpha"), QStringLiteral("gamma"),
                       QStringLiteral("alpha")}
        << QStringList{QStringLiteral("ALPHA"), QStringLiteral("ALPHA"), QStringLiteral("BETA"),
                       QStringLiteral("GAMMA")};
    QTest::newRow("Zed and apple") << QStringList{QStringLiteral("Zed"), QStringLiteral("apple")}
                                   << QStringList{QStringLiteral("APPLE"), QStringLiteral("ZED")};
    QTest::newRow("prefix first, empty name first")
        << QStringList{QStringLiteral("abc"), QStringLiteral("ab"), QString(), QStringLiteral("b")}
        << QStringList{QString(), QStringLiteral("AB"), QStringLiteral("ABC"), QStringLiteral("B")};
    QTest::newRow("ordinal, not locale")
        << QStringList{QStringLiteral("éclair"), QStringLiteral("zebra"), QStringLiteral("_x")}
        << QStringList{QStringLiteral("ZEBRA"), QStringLiteral("_X"), QStringLiteral("éCLAIR")};
}

void TestMainWindow::sorting() {
    QFETCH(QStringList, names);
    QFETCH(QStringList, sorted);
    Harness h;
    h.writeRecords(names);
    MainWindow& f = h.start();
    h.dialogs.answers << DialogButton::Yes;
    h.click("sortButton");
    QStringList keys;
    for (QString line : h.programList()) {
        for (QChar& c : line)
            if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
                c = QChar(c.unicode() - 32);
        keys << line;
    }
    QCOMPARE(keys, sorted);
    QCOMPARE(
        h.dialogs.titles(),
        (QStringList{QStringLiteral("Are you sure you want to sort the records by program name?"),
                     QStringLiteral("Done.")}));
    QCOMPARE(h.dialogs.requests[0].caption, QStringLiteral("Verify"));
    QVERIFY(f.session().hasChanges());
    // The records moved with their names.
    for (int n = 1; n <= f.session().count(); ++n)
        QCOMPARE(f.session().records().at(n).text(Field::Keywords),
                 QStringLiteral("kw ") + f.session().records().at(n).text(Field::ProductName));
}

void TestMainWindow::sortShowsLaterOfEqualNames() {
    Harness h;
    h.writeRecords(
        {QStringLiteral("same"), QStringLiteral("b"), QStringLiteral("same"), QStringLiteral("a")});
    h.store.values.insert(QStringLiteral("Index"), QStringLiteral("1"));
    MainWindow& f = h.start();
    h.dialogs.answers << DialogButton::Yes;
    h.click("sortButton");
    QCOMPARE(h.programList(), (QStringList{QStringLiteral("a"), QStringLiteral("b"),
                                           QStringLiteral("same"), QStringLiteral("same")}));
    QCOMPARE(f.session().currentIndex(), 4);
    QCOMPARE(h.position(), QStringLiteral("4 of 4"));

    // No leaves everything as it was.
    h.dialogs.answers << DialogButton::No;
    h.click("firstButton");
    f.session().markUnchanged();
    h.click("sortButton");
    QVERIFY(!f.session().hasChanges());
}

void TestMainWindow::sortOneRecord() {
    Harness h;
    h.start();
    h.click("sortButton");
    QCOMPARE(h.dialogs.titles(), QStringList{QStringLiteral("Done!  :-)")});
}

void TestMainWindow::typingMarksChangesShowingDoesNot() {
    Harness h;
    h.writeRecords({QStringLiteral("A"), QStringLiteral("B")});
    MainWindow& f = h.start();
    h.click("nextButton");
    h.click("previousButton");
    h.find<QComboBox>("programList")->activated(1);
    QVERIFY(!f.session().hasChanges());
    QVERIFY(!f.session().isRecordEdited());

    QTest::keyClicks(h.find<QLineEdit>("keywordsEdit"), QStringLiteral("x"));
    QVERIFY(f.session().hasChanges());
    QVERIFY(f.session().isRecordEdited());
    QCOMPARE(h.clipboard.writes, 0);

    // The memo and a list mark changes too.
    f.storeEditorIntoRecord();
    f.session().markUnchanged();
    QTest::keyClicks(h.find<QPlainTextEdit>("longDescriptionEdit"), QStringLiteral("y"));
    QVERIFY(f.session().hasChanges());
    f.storeEditorIntoRecord();
    f.session().markUnchanged();
    QTest::keyClicks(h.find<QComboBox>("programTypeList")->lineEdit(), QStringLiteral("z"));
    QVERIFY(f.session().hasChanges());
}

// Storing the long description keeps every character: no-break spaces and
// line breaks come back as they were typed, record after record.
void TestMainWindow::longDescriptionKeptAsTyped() {
    Harness h;
    h.writeRecords({QStringLiteral("A"), QStringLiteral("B")});
    MainWindow& f = h.start();
    auto* memo = h.find<QPlainTextEdit>("longDescriptionEdit");
    const QString typed = QStringLiteral("10\u00A0MB\nno\u00A0break");
    memo->setFocus();
    memo->insertPlainText(typed);
    h.click("nextButton");
    QCOMPARE(f.session().records().at(1).text(Field::LongDesc),
             QStringLiteral("10\u00A0MB\r\nno\u00A0break"));
    h.click("previousButton");
    QCOMPARE(memo->document()->toRawText(), QStringLiteral("10\u00A0MB\u2029no\u00A0break"));
    h.click("nextButton");
    QCOMPARE(f.session().records().at(1).text(Field::LongDesc),
             QStringLiteral("10\u00A0MB\r\nno\u00A0break"));
}

// A new file date alone is an edit like any other: choosing another program
// keeps it, and quitting asks to save it.
void TestMainWindow::dateOnlyEditIsKept() {
    Harness h;
    h.writeRecords({QStringLiteral("A"), QStringLiteral("B")});
    const QByteArray before = readAll(h.dataFile());
    MainWindow& f = h.start();
    h.find<DateEdit>("fileDateEdit")->setDate(QDate(2026, 1, 31));
    QVERIFY(f.session().hasChanges());
    h.find<QComboBox>("programList")->activated(1);
    QCOMPARE(f.session().records().at(1).fileDate(), 46053.0);
    h.dialogs.answers << DialogButton::Yes;
    h.click("quitButton");
    QCOMPARE(h.dialogs.titles(),
             QStringList{QStringLiteral("Data has been changed.  Save changes?")});
    QVERIFY(!f.isVisible());
    QVERIFY(readAll(h.dataFile()) != before);
}

// A submit type the list does not hold exactly is shown as no line and
// stored back as it was, not as the line the previous record chose.
void TestMainWindow::unlistedSubmitTypeIsKept() {
    Harness h;
    QByteArray file;
    for (const char* type : {"Beta", "", "new release"}) {
        ProductRecord r;
        r.setText(Field::ProductName, QString::fromLatin1(type) + QStringLiteral(" program"));
        r.setText(Field::SubmitType, QString::fromLatin1(type));
        file += QByteArray(reinterpret_cast<const char*>(r.bytes.data()), ProductRecord::Size);
    }
    QDir().mkpath(h.dataFolder());
    writeAll(h.dataFile(), file);
    MainWindow& f = h.start();
    auto* list = h.find<QComboBox>("submitTypeList");
    QCOMPARE(list->currentText(), QStringLiteral("Beta"));
    for (int i = 0; i < 2; ++i) {
        h.click("nextButton");
        QCOMPARE(list->currentIndex(), -1);
    }
    h.click("firstButton");
    QCOMPARE(f.session().records().at(2).text(Field::SubmitType), QString());
    QCOMPARE(f.session().records().at(3).text(Field::SubmitType), QStringLiteral("new release"));
    QVERIFY(!f.session().hasChanges());
    // Picking a line is an edit that is stored.
    h.click("lastButton");
    list->setCurrentIndex(list->findText(QStringLiteral("Alpha")));
    f.storeEditorIntoRecord();
    QCOMPARE(f.session().records().at(3).text(Field::SubmitType), QStringLiteral("Alpha"));
    QVERIFY(f.session().hasChanges());
}

void TestMainWindow::clickToCopy_data() {
    QTest::addColumn<bool>("clickCopy");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("copied");
    QTest::newRow("plain click copies") << true << int(Qt::NoModifier) << true;
    QTest::newRow("Ctrl click does not") << true << int(Qt::ControlModifier) << false;
    QTest::newRow("setting off") << false << int(Qt::NoModifier) << false;
}

void TestMainWindow::clickToCopy() {
    QFETCH(bool, clickCopy);
    QFETCH(int, modifiers);
    QFETCH(bool, copied);
    Harness h;
    h.writeRecords({QStringLiteral("A")});
    h.store.values.insert(QStringLiteral("ClickCopy"),
                          clickCopy ? QStringLiteral("1") : QStringLiteral("0"));
    h.start();
    auto* keywords = h.find<QLineEdit>("keywordsEdit");
    QTest::mouseClick(keywords, Qt::LeftButton, Qt::KeyboardModifiers(modifiers), QPoint(5, 5));
    QCOMPARE(h.clipboard.text(), copied ? QStringLiteral("kw A") : QString());
    QCOMPARE(h.clipboard.writes, copied ? 1 : 0);
    QVERIFY(!keywords->hasSelectedText());
    QCOMPARE(keywords->cursorPosition(), 0); // the caret stays where the click put it
}

void TestMainWindow::listCopiedOnFocus() {
    Harness h;
    h.writeRecords({QStringLiteral("A")});
    h.start();
    auto* list = h.find<QComboBox>("submitTypeList");
    // Coming back to the window does not overwrite what the user copied.
    QFocusEvent back(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(list, &back);
    QCOMPARE(h.clipboard.writes, 0);
    list->setFocus(Qt::TabFocusReason);
    QCOMPARE(h.clipboard.text(), QStringLiteral("Beta"));
    QCOMPARE(h.clipboard.writes, 1);
}

// Clicking a field with nothing in it, or focusing a list with no line
// chosen, keeps what the user copied elsewhere.
void TestMainWindow::emptyFieldLeavesClipboard() {
    Harness h;
    h.start();
    h.clipboard.setText(QStringLiteral("copied from a page"));
    h.clipboard.writes = 0;
    QTest::mouseClick(h.find<QLineEdit>("phoneEdit"), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(h.find<QPlainTextEdit>("longDescriptionEdit")->viewport(), Qt::LeftButton, {},
                      QPoint(5, 5));
    auto* list = h.find<QComboBox>("submitTypeList");
    list->setCurrentIndex(-1);
    list->setFocus(Qt::TabFocusReason);
    QCOMPARE(h.clipboard.text(), QStringLiteral("copied from a page"));
    QCOMPARE(h.clipboard.writes, 0);
}

void TestMainWindow::doubleClickKeepsWord() {
    Harness h;
    h.writeRecords({QStringLiteral("A")});
    h.start();
    auto* keywords = h.find<QLineEdit>("keywordsEdit");
    const QPoint onFirstWord(4, keywords->height() / 2);
    QTest::mouseClick(keywords, Qt::LeftButton, {}, onFirstWord);
    QTest::mouseDClick(keywords, Qt::LeftButton, {}, onFirstWord);
    QTest::mouseRelease(keywords, Qt::LeftButton, {}, onFirstWord);
    QCOMPARE(keywords->selectedText(), QStringLiteral("kw"));
    // The next single click copies as before.
    QTest::mouseClick(keywords, Qt::LeftButton, {}, onFirstWord);
    QVERIFY(!keywords->hasSelectedText());
    QCOMPARE(h.clipboard.text(), QStringLiteral("kw A"));
}

void TestMainWindow::enterAndArrowsMoveFocus() {
    Harness h;
    h.start();
    auto* phone = h.find<QLineEdit>("phoneEdit");
    phone->setFocus();
    QTest::keyClick(phone, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), h.find<QLineEdit>("authorEdit"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QCOMPARE(QApplication::focusWidget(), phone);
    // Enter in the long description moves on instead of starting a line.
    auto* memo = h.find<QPlainTextEdit>("longDescriptionEdit");
    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_Return);
    QCOMPARE(memo->toPlainText(), QString());
    QCOMPARE(QApplication::focusWidget(), h.find<QLineEdit>("limitationsEdit"));
    // Ctrl+Enter starts a new line there, for either Enter key.
    memo->setFocus();
    QTest::keyClicks(memo, QStringLiteral("one"));
    QTest::keyClick(memo, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClicks(memo, QStringLiteral("two"));
    QTest::keyClick(memo, Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
    QCOMPARE(memo->toPlainText(), QStringLiteral("one\ntwo\n"));
    QCOMPARE(QApplication::focusWidget(), memo);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), h.find<QLineEdit>("productUrlEdit"));
}

void TestMainWindow::productNameRenamesListLine() {
    Harness h;
    h.writeRecords({QStringLiteral("A"), QStringLiteral("B")});
    MainWindow& f = h.start();
    auto* name = h.find<QLineEdit>("productNameEdit");
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Renamed"));
    QTest::keyClick(name, Qt::Key_Tab);
    QCOMPARE(h.programList(), (QStringList{QStringLiteral("Renamed"), QStringLiteral("B")}));
    QCOMPARE(f.session().records().at(1).text(Field::ProductName), QStringLiteral("Renamed"));
}

void TestMainWindow::saveShowsDoneThenSave() {
    Harness h;
    MainWindow& f = h.start();
    QTest::keyClicks(h.find<QLineEdit>("versionEdit"), QStringLiteral("1.2.3.4"));
    auto* save = h.find<QPushButton>("saveButton");
    h.click("saveButton");
    QCOMPARE(save->text(), QStringLiteral("Done!"));
    QVERIFY(!f.session().hasChanges());
    QCOMPARE(readAll(h.dataFile()).size(), ProductRecord::Size);
    QCOMPARE(f.session().records().at(1).text(Field::Version), QStringLiteral("1.2.3."));
    QCOMPARE(h.find<QLineEdit>("versionEdit")->text(), QStringLiteral("1.2.3.4"));
    QTRY_COMPARE_WITH_TIMEOUT(save->text(), QStringLiteral("&Save"), 3000);
}

void TestMainWindow::ctrlSWithFullDiskKeepsSave() {
    Harness h;
    h.writeRecords({QStringLiteral("Old")});
    const QByteArray before = readAll(h.dataFile());
    MainWindow& f = h.start();
    for (int i = 0; i < 3; ++i)
        h.click("newButton");
    {
        FileSizeLimit full(ProductRecord::Size);
        QTest::keyClick(h.find<QLineEdit>("productNameEdit"), Qt::Key_S, Qt::ControlModifier);
    }
    QCOMPARE(h.dialogs.titles(),
             QStringList{QStringLiteral("Problem writing to disk.  Could not write all data.")});
    QCOMPARE(h.find<QPushButton>("saveButton")->text(), QStringLiteral("&Save"));
    QVERIFY(f.session().hasChanges());
    QCOMPARE(readAll(h.dataFile()), before);
}

void TestMainWindow::quitting_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("failingSave");
    QTest::addColumn<bool>("ends");
    QTest::addColumn<bool>("fileWritten");
    QTest::newRow("Yes saves and ends") << int(DialogButton::Yes) << false << true << true;
    QTest::newRow("No ends without saving") << int(DialogButton::No) << false << true << false;
    QTest::newRow("Cancel keeps running") << int(DialogButton::Cancel) << false << false << false;
    QTest::newRow("Yes with failing save keeps running")
        << int(DialogButton::Yes) << true << false << false;
}

void TestMainWindow::quitting() {
    QFETCH(int, answer);
    QFETCH(bool, failingSave);
    QFETCH(bool, ends);
    QFETCH(bool, fileWritten);
    Harness h;
    h.writeRecords({QStringLiteral("Old")});
    const QByteArray before = readAll(h.dataFile());
    MainWindow& f = h.start();
    auto* name = h.find<QLineEdit>("productNameEdit");
    name->end(false);
    QTest::keyClicks(name, QStringLiteral(" edited"));
    if (failingSave) { // the data folder has become a file
        QDir(h.dataFolder()).removeRecursively();
        writeAll(h.dataFolder(), "x");
    }
    h.dialogs.answers << static_cast<DialogButton>(answer);
    h.click("quitButton");
    QCOMPARE(h.dialogs.titles().constFirst(),
             QStringLiteral("Data has been changed.  Save changes?"));
    QCOMPARE(h.dialogs.requests.constFirst().buttons,
             (QList<DialogButton>{DialogButton::Yes, DialogButton::No, DialogButton::Cancel}));
    QCOMPARE(f.isVisible(), !ends);
    if (failingSave)
        QCOMPARE(h.dialogs.titles().constLast(), QStringLiteral("Cannot create programs.dat"));
    else if (fileWritten)
        QCOMPARE(readAll(h.dataFile()).mid(1158, 10), QByteArray("Old edited"));
    else
        QCOMPARE(readAll(h.dataFile()), before);
    // Closing the window asks once more only when still running.
    const int asked = h.dialogs.requests.size();
    h.dialogs.answers << DialogButton::No;
    f.close();
    QCOMPARE(h.dialogs.requests.size(), ends ? asked : asked + 1);
}

void TestMainWindow::dataFileNotToSaveOver_data() {
    QTest::addColumn<int>("records");     // 0: a text file
    QTest::addColumn<QString>("opening"); // in the message on opening; {file}: its path
    QTest::addColumn<QString>("saving");  // the start of the message on saving
    QTest::newRow("a text file")
        << 0 << QStringLiteral("{file} is not a Formhawk data file (it holds 9 bytes")
        << QStringLiteral("{file} is not a Formhawk data file (it holds 9 bytes");
    QTest::newRow("601 records")
        << 601 << QStringLiteral("Formhawk will not save over this file")
        << QStringLiteral("Not saved: the data file {file} holds more records than the 600");
}

// The window tells on opening that the file will not be saved over, and
// every save leaves it as it was.
void TestMainWindow::dataFileNotToSaveOver() {
    QFETCH(int, records);
    QFETCH(QString, opening);
    QFETCH(QString, saving);
    Harness h;
    QStringList names;
    for (int i = 0; i < records; ++i)
        names << QStringLiteral("P%1").arg(i);
    if (records == 0) {
        QDir().mkpath(h.dataFolder());
        writeAll(h.dataFile(), "my notes\n");
    } else {
        h.writeRecords(names);
    }
    const QByteArray before = readAll(h.dataFile());
    h.start();
    QCOMPARE(h.dialogs.titles().size(), 1);
    QVERIFY2(h.dialogs.titles().constFirst().contains(
                 opening.replace(QStringLiteral("{file}"), h.dataFile())),
             qPrintable(h.dialogs.titles().constFirst()));

    auto* name = h.find<QLineEdit>("productNameEdit");
    QTest::keyClicks(name, QStringLiteral(" edited"));
    h.click("saveButton");
    QCOMPARE(h.dialogs.titles().size(), 2);
    QVERIFY2(h.dialogs.titles().constLast().startsWith(
                 saving.replace(QStringLiteral("{file}"), h.dataFile())),
             qPrintable(h.dialogs.titles().constLast()));
    QCOMPARE(readAll(h.dataFile()), before);
}

void TestMainWindow::newAtCapacity() {
    Harness h;
    QStringList names;
    for (int i = 0; i < 600; ++i)
        names << QStringLiteral("P%1").arg(i);
    h.writeRecords(names);
    MainWindow& f = h.start();
    h.click("newButton");
    QCOMPARE(h.dialogs.titles(), QStringList{QStringLiteral("Cannot add any more records")});
    QCOMPARE(f.session().count(), 600);
    QCOMPARE(h.programList().size(), 600);
    QVERIFY(f.session().hasChanges());

    // Below capacity a new record is added, shown and named in the list.
    Harness small;
    small.writeRecords({QStringLiteral("A")});
    MainWindow& g = small.start();
    small.click("newButton");
    QCOMPARE(small.position(), QStringLiteral("2 of 2"));
    QCOMPARE(small.programList().constLast(), QStringLiteral("New Program"));
    QVERIFY(g.session().hasChanges());
    QCOMPARE(QApplication::focusWidget(), small.find<QLineEdit>("productNameEdit"));
}

void TestMainWindow::linkLabels_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("opened");
    QTest::addColumn<bool>("refused");
    QTest::newRow("no scheme gets http")
        << QStringLiteral("www.example.com/pad.xml")
        << QStringList{QStringLiteral("http://www.example.com/pad.xml")} << false;
    QTest::newRow("https as it is")
        << QStringLiteral("https://example.com/a.xml")
        << QStringList{QStringLiteral("https://example.com/a.xml")} << false;
    QTest::newRow("empty does nothing") << QString() << QStringList() << false;
    QTest::newRow("no dot does nothing") << QStringLiteral("localhost") << QStringList() << false;
    QTest::newRow("local path refused")
        << QStringLiteral("/usr/bin/xterm.sh") << QStringList() << true;
    QTest::newRow("file scheme refused")
        << QStringLiteral("file:///etc/passwd.txt") << QStringList() << true;
    QTest::newRow("javascript refused")
        << QStringLiteral("javascript:alert(1).x") << QStringList() << true;
}

void TestMainWindow::linkLabels() {
    QFETCH(QString, text);
    QFETCH(QStringList, opened);
    QFETCH(bool, refused);
    Harness h;
    h.start();
    h.find<QLineEdit>("padUrlEdit")->setText(text);
    QTest::mouseClick(h.find<QLabel>("padUrlLabel"), Qt::LeftButton);
    QCOMPARE(h.shell.opened, opened);
    QCOMPARE(h.dialogs.requests.size(), refused ? 1 : 0);
    if (refused)
        QVERIFY(h.dialogs.titles().constFirst().contains(QStringLiteral("not a web address")));
}

void TestMainWindow::dateControl() {
    Harness h;
    h.writeRecords({QStringLiteral("A")});
    MainWindow& f = h.start();
    auto* date = h.find<DateEdit>("fileDateEdit");
    QCOMPARE(date->date(), QDate(2023, 3, 15));
    // Unchanged, the stored value keeps its time of day.
    f.storeEditorIntoRecord();
    QCOMPARE(f.session().records().at(1).fileDate(), 45000.5);
    // Delete leaves no date, stored as zero.
    date->setFocus();
    QTest::keyClick(date, Qt::Key_Delete);
    f.storeEditorIntoRecord();
    QCOMPARE(f.session().records().at(1).fileDate(), 0.0);
    // A new date is stored as that day.
    date->setDate(QDate(2026, 1, 31));
    f.storeEditorIntoRecord();
    QCOMPARE(f.session().records().at(1).fileDate(), 46053.0);
    // The calendar drops down at the shown day and reaches back before 1900.
    date->lineEdit()->findChild<QAction*>(QStringLiteral("calendarAction"))->trigger();
    auto* calendar = date->findChild<QCalendarWidget*>();
    QTRY_VERIFY(calendar->isVisible());
    QCOMPARE(calendar->selectedDate(), QDate(2026, 1, 31));
    calendar->setSelectedDate(QDate(1700, 5, 1));
    QTest::keyClick(calendar->findChild<QTableView*>(), Qt::Key_Return);
    QVERIFY(!calendar->isVisible());
    f.storeEditorIntoRecord();
    QCOMPARE(f.session().records().at(1).fileDate(), -72926.0);
}

// Every date a record can hold is shown and, untouched, stored back as it
// was; typed anew, it is stored as that day.
void TestMainWindow::dateControlRange_data() {
    QTest::addColumn<double>("stored");
    QTest::addColumn<QDate>("shown");
    QTest::addColumn<QDate>("typed");
    QTest::addColumn<double>("typedStored");
    QTest::newRow("no date") << 0.0 << QDate() << QDate(1, 1, 2) << -693592.0;
    QTest::newRow("1 January 1") << -693593.0 << QDate(1, 1, 1) << QDate(1066, 10, 14) << -304324.0;
    QTest::newRow("1800, with a time of day")
        << -36522.75 << QDate(1800, 1, 1) << QDate(1850, 3, 7) << -18195.0;
    QTest::newRow("the day before day zero")
        << -1.5 << QDate(1899, 12, 29) << QDate(1800, 1, 1) << -36522.0;
    QTest::newRow("31 December 9999")
        << 2958465.5 << QDate(9999, 12, 31) << QDate(2024, 9, 8) << 45543.0;
}

void TestMainWindow::dateControlRange() {
    QFETCH(double, stored);
    QFETCH(QDate, shown);
    QFETCH(QDate, typed);
    QFETCH(double, typedStored);
    Harness h;
    h.writeRecords({QStringLiteral("A")});
    MainWindow& f = h.start();
    EditorTexts dated = recordToEditorTexts(f.session().current());
    dated.fileDate = stored;
    f.session().storeShown(dated);
    f.showCurrentRecord();
    auto* date = h.find<DateEdit>("fileDateEdit");
    QCOMPARE(date->date(), shown);
    QCOMPARE(date->text().isEmpty(), !shown.isValid());
    f.storeEditorIntoRecord();
    QCOMPARE(f.session().records().at(1).fileDate(), stored);

    QLineEdit* edit = date->lineEdit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, date->textFor(typed));
    QCOMPARE(date->date(), typed);
    f.storeEditorIntoRecord();
    QCOMPARE(f.session().records().at(1).fileDate(), typedStored);

    // An unfinished text goes back to the last date when the field is left.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, QStringLiteral("/"));
    h.find<QLineEdit>("versionEdit")->setFocus();
    QCOMPARE(date->text(), date->textFor(typed));
}

void TestMainWindow::optionsApplyAndCancel() {
    Harness h;
    MainWindow& f = h.start();
    // An unsaved edit survives the options dialog and its stay-on-top change.
    QTest::keyClicks(h.find<QLineEdit>("versionEdit"), QStringLiteral("2"));
    QVERIFY(f.session().hasChanges());
    // Stay on top applies at once, without hiding the window, and Cancel
    // keeps it; other boxes need Ok.
    EventCounter hides(&f, QEvent::Hide);
    QTimer::singleShot(0, [&] {
        auto* options = qobject_cast<OptionsDialog*>(QApplication::activeModalWidget());
        QVERIFY(options);
        options->findChild<QCheckBox*>(QStringLiteral("stayOnTopCheck"))->click();
        QVERIFY(options->isVisible());
        QVERIFY(f.isVisible());
        QVERIFY(f.windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(f.windowHandle()->flags() & Qt::WindowStaysOnTopHint);
        options->findChild<QCheckBox*>(QStringLiteral("copyOnClickCheck"))->click();
        QVERIFY(!options->findChild<QCheckBox*>(QStringLiteral("padWarningsCheck"))->isEnabled());
        options->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
    });
    h.click("optionsButton");
    QVERIFY(f.settings().stayOnTop);
    QVERIFY(f.windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(f.settings().clickCopy);

    QTimer::singleShot(0, [&] {
        auto* options = qobject_cast<OptionsDialog*>(QApplication::activeModalWidget());
        QVERIFY(options);
        options->findChild<QCheckBox*>(QStringLiteral("stayOnTopCheck"))->click();
        options->findChild<QCheckBox*>(QStringLiteral("popUpHintsCheck"))->click();
        auto* padmap = options->findChild<QLineEdit*>(QStringLiteral("padmapUrlEdit"));
        padmap->setText(QStringLiteral("  https://x.org/list.xml "));
        options->findChild<QPushButton*>(QStringLiteral("openPadmapButton"))->click();
        options->findChild<QPushButton*>(QStringLiteral("okButton"))->click();
    });
    h.click("optionsButton");
    QVERIFY(!f.settings().stayOnTop);
    QVERIFY(!(f.windowFlags() & Qt::WindowStaysOnTopHint));
    QVERIFY(!(f.windowHandle()->flags() & Qt::WindowStaysOnTopHint));
    QCOMPARE(hides.count, 0);
    QVERIFY(!f.settings().popUpHints);
    QVERIFY(f.session().hasChanges());
    QCOMPARE(f.settings().padmapUrl, QStringLiteral("https://x.org/list.xml"));
    // With the PAD cut-off unchecked the warning box is disabled but keeps
    // its tick, and Ok stores that tick.
    QVERIFY(f.settings().padWarnings);
    QVERIFY(!f.settings().skipAfterPadFile);
    QCOMPARE(h.dialogs.titles(), QStringList{QStringLiteral("Must be a URL to a .TXT file")});
    QVERIFY(h.shell.opened.isEmpty());
}

void TestMainWindow::padmapButtonOpensWebAddresses_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QString>("message");
    const QString notTxt = QStringLiteral("Must be a URL to a .TXT file");
    QTest::newRow("web address") << QStringLiteral(" https://x.org/padmap.txt ")
                                 << QStringLiteral("https://x.org/padmap.txt") << QString();
    QTest::newRow("host alone") << QStringLiteral("x.org/PADMAP.TXT")
                                << QStringLiteral("http://x.org/PADMAP.TXT") << QString();
    QTest::newRow("local file") << QStringLiteral("/home/ada/padmap.txt") << QString()
                                << QStringLiteral("\"/home/ada/padmap.txt\" is not a web address, "
                                                  "so Formhawk does not open it.");
    QTest::newRow("file scheme") << QStringLiteral("file:///tmp/run.txt") << QString()
                                 << QStringLiteral("\"file:///tmp/run.txt\" is not a web address, "
                                                   "so Formhawk does not open it.");
    QTest::newRow("not a text file")
        << QStringLiteral("https://x.org/padmap.xml") << QString() << notTxt;
}

// The PADmap "X" button opens a web address only, as the link labels do.
void TestMainWindow::padmapButtonOpensWebAddresses() {
    QFETCH(QString, typed);
    QFETCH(QString, opened);
    QFETCH(QString, message);
    Settings settings;
    ScriptedShell shell;
    RecordingDialogs dialogs;
    OptionsDialog options(settings, shell, dialogs);
    options.findChild<QLineEdit*>(QStringLiteral("padmapUrlEdit"))->setText(typed);
    options.findChild<QPushButton*>(QStringLiteral("openPadmapButton"))->click();
    QCOMPARE(shell.opened, opened.isEmpty() ? QStringList() : QStringList{opened});
    QCOMPARE(dialogs.titles(), message.isEmpty() ? QStringList() : QStringList{message});
}

// The choices of the options dialog that are stored as names: the browser
// "Open browser for form filling" starts and the way form fields are
// recognised. Shown as stored (an unknown value as the first choice) and
// stored as chosen on Ok.
using SettingsText = QString Settings::*;
Q_DECLARE_METATYPE(SettingsText)

void TestMainWindow::choicesInOptions_data() {
    QTest::addColumn<QString>("combo");
    QTest::addColumn<SettingsText>("setting");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("chosen");
    const QString browser = QStringLiteral("fillBrowserCombo");
    const QString recognition = QStringLiteral("recognitionCombo");
    QTest::newRow("browser: default, Firefox chosen")
        << browser << &Settings::fillBrowser << QStringLiteral("Automatic")
        << QStringLiteral("Automatic") << QStringLiteral("Firefox");
    QTest::newRow("browser: Firefox, Chromium chosen")
        << browser << &Settings::fillBrowser << QStringLiteral("Firefox")
        << QStringLiteral("Firefox") << QStringLiteral("Chromium");
    QTest::newRow("browser: unknown value, automatic chosen")
        << browser << &Settings::fillBrowser << QStringLiteral("Opera")
        << QStringLiteral("Automatic") << QStringLiteral("Automatic");
    QTest::newRow("recognition: default, Names chosen")
        << recognition << &Settings::fieldRecognition << QStringLiteral("Smart")
        << QStringLiteral("Smart") << QStringLiteral("Names");
    QTest::newRow("recognition: Names, Smart chosen")
        << recognition << &Settings::fieldRecognition << QStringLiteral("Names")
        << QStringLiteral("Names") << QStringLiteral("Smart");
    QTest::newRow("recognition: unknown value, shown as Smart")
        << recognition << &Settings::fieldRecognition << QStringLiteral("Guess")
        << QStringLiteral("Smart") << QStringLiteral("Names");
}

void TestMainWindow::choicesInOptions() {
    QFETCH(QString, combo);
    QFETCH(SettingsText, setting);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QFETCH(QString, chosen);
    Settings settings;
    settings.*setting = stored;
    ScriptedShell shell;
    RecordingDialogs dialogs;
    OptionsDialog options(settings, shell, dialogs);
    options.show();
    auto* box = options.findChild<QComboBox*>(combo);
    QVERIFY(box);
    QCOMPARE(box->currentData().toString(), shown);
    const int index = box->findData(chosen);
    QVERIFY(index >= 0);
    box->setCurrentIndex(index);
    options.findChild<QPushButton*>(QStringLiteral("okButton"))->click();
    QCOMPARE(settings.*setting, chosen);
}

// "UseTaughtFields" is shown as stored and stored as ticked on Ok.
void TestMainWindow::taughtFieldsInOptions() {
    for (bool stored : {true, false}) {
        Settings settings;
        settings.useTaughtFields = stored;
        ScriptedShell shell;
        RecordingDialogs dialogs;
        OptionsDialog options(settings, shell, dialogs);
        options.show();
        auto* check = options.findChild<QCheckBox*>(QStringLiteral("useTaughtCheck"));
        QVERIFY(check);
        QCOMPARE(check->isChecked(), stored);
        check->click();
        options.findChild<QPushButton*>(QStringLiteral("okButton"))->click();
        QCOMPARE(settings.useTaughtFields, !stored);
    }
}

void TestMainWindow::hintsOffShowsNoTooltip() {
    Harness h;
    h.store.values.insert(QStringLiteral("PopUpHints"), QStringLiteral("0"));
    h.start();
    QWidget* button = h.find<QPushButton>("saveButton");
    QHelpEvent event(QEvent::ToolTip, QPoint(2, 2), button->mapToGlobal(QPoint(2, 2)));
    QVERIFY(QApplication::sendEvent(button, &event)); // swallowed by the window
    QVERIFY(!QApplication::activePopupWidget());

    Harness on;
    on.start();
    QWidget* other = on.find<QPushButton>("saveButton");
    QCOMPARE(other->toolTip(), QStringLiteral("Save any changes"));
}

void TestMainWindow::settingsWrittenAtEnd() {
    Harness h;
    h.writeRecords({QStringLiteral("A"), QStringLiteral("B")});
    MainWindow& f = h.start();
    h.click("nextButton");
    QTest::keyClicks(h.find<QLineEdit>("companyNameEdit"), QStringLiteral("Shown Co"));
    f.settings().clickCopy = true;
    f.settings().popUpHints = false;
    h.dialogs.answers << DialogButton::No;
    h.click("quitButton");
    h.form.reset();
    QCOMPARE(h.store.values.value(QStringLiteral("Index")), QStringLiteral("2"));
    QCOMPARE(h.store.values.value(QStringLiteral("PopUpHints")), QStringLiteral("0"));
    QCOMPARE(h.store.values.value(QStringLiteral("ClickCopy")), QStringLiteral("1"));
    // The company values come from the shown record, unsaved edits included.
    QCOMPARE(h.store.values.value(QStringLiteral("CompanyName")), QStringLiteral("Shown Co"));
    QCOMPARE(h.store.values.value(QStringLiteral("Left")).toInt() >= 0, true);
}

void TestMainWindow::reportAndPost() {
    Harness h;
    h.writeRecords({QStringLiteral("Hawk")});
    MainWindow& f = h.start();
    auto* version = h.find<QLineEdit>("versionEdit");
    QTest::keyClicks(version, QStringLiteral("7.1"));
    h.click("reportButton");
    // The report holds the unsaved edit, which is now stored in the record.
    QVERIFY2(h.clipboard.text().contains(QStringLiteral("7.1")), qPrintable(h.clipboard.text()));
    QVERIFY(h.clipboard.text().contains(QStringLiteral("Hawk")));
    QCOMPARE(f.session().records().at(1).text(Field::Version), QStringLiteral("7.1"));
    auto* message = f.findChild<QDialog*>(QStringLiteral("ReportMessageWindow"));
    QVERIFY(message);
    QVERIFY(message->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!message->isVisible(), 4000);

    h.click("postButton");
    QCOMPARE(h.shell.opened.size(), 1);
    QVERIFY(h.shell.opened.constFirst().startsWith(QStringLiteral("mailto:")));
    QVERIFY(h.shell.opened.constFirst().contains(QStringLiteral("Hawk")));
}

void TestMainWindow::padImportShowsTheProduct() {
    Harness h;
    h.writeRecords({QStringLiteral("Hawk")});
    MainWindow& f = h.start();
    const QString pad = fixturePath(QStringLiteral("pad/real/pwsafe__pwsafe__pad_file.xml"));
    QVERIFY2(QFileInfo(pad).isFile(), qPrintable(pad + QStringLiteral(" is missing")));
    h.importPad(pad);
    QCOMPARE(h.shownName(), QStringLiteral("PasswordSafe"));
    QCOMPARE(h.position(), QStringLiteral("2 of 2"));
    QCOMPARE(h.programList(),
             (QStringList{QStringLiteral("Hawk"), QStringLiteral("PasswordSafe")}));
    QVERIFY(f.session().hasChanges());
    QVERIFY(f.session().isRecordEdited());
    QCOMPARE(h.dialogs.titles().constLast(),
             QStringLiteral("PAD file has been successfully imported."));
    // Moving away stores the imported values into the new record.
    h.click("firstButton");
    QCOMPARE(f.session().records().at(2).text(Field::ProductName), QStringLiteral("PasswordSafe"));
}

void TestMainWindow::padImportOfAFlood() {
    // A megabyte of "&" in the long description: the memo receives what the
    // record keeps of it, and the import comes back at once.
    Harness h;
    h.writeRecords({QStringLiteral("Hawk")});
    MainWindow& f = h.start();
    const QString pad = h.dir.filePath(QStringLiteral("flood.xml"));
    QVERIFY(writeAll(pad, "<a><Program_Name>Flood</Program_Name><Char_Desc_2000>" +
                              QByteArray(1 << 20, '&') + "</Char_Desc_2000></a>"));
    h.importPad(pad);
    QCOMPARE(h.shownName(), QStringLiteral("Flood"));
    QCOMPARE(h.find<QPlainTextEdit>("longDescriptionEdit")->toPlainText(),
             QString(4999, QLatin1Char('&')));
    h.click("firstButton");
    QCOMPARE(f.session().records().at(2).raw(Field::LongDesc), QByteArray(4999, '&'));
}

void TestMainWindow::padImportOverAnotherRecord_data() {
    QTest::addColumn<int>("saveAnswer");
    QTest::addColumn<QString>("thirdStored"); // record 3's version afterwards
    QTest::newRow("No keeps the shown record's edit out") << int(DialogButton::No) << QString();
    QTest::newRow("Yes saves the edit first") << int(DialogButton::Yes) << QStringLiteral("5.5");
}

void TestMainWindow::padImportOverAnotherRecord() {
    // Record 1 has the imported product's name; record 3 is shown with an
    // unsaved edit.
    QFETCH(int, saveAnswer);
    QFETCH(QString, thirdStored);
    Harness h;
    h.writeRecords({QStringLiteral("Zip Wizard"), QStringLiteral("B"), QStringLiteral("C")});
    h.store.values.insert(QStringLiteral("Index"), QStringLiteral("3"));
    MainWindow& f = h.start();
    QTest::keyClicks(h.find<QLineEdit>("versionEdit"), QStringLiteral("5.5"));
    h.dialogs.answers << static_cast<DialogButton>(saveAnswer) << DialogButton::Yes;
    const QString pad = fixturePath(QStringLiteral("exchange/full.xml"));
    QVERIFY2(QFileInfo(pad).isFile(), qPrintable(pad + QStringLiteral(" is missing")));
    h.importPad(pad);
    QCOMPARE(h.position(), QStringLiteral("1 of 3"));
    QCOMPARE(h.shownName(), QStringLiteral("Zip Wizard"));
    QCOMPARE(h.find<QLineEdit>("versionEdit")->text(), QStringLiteral("2.1"));
    QCOMPARE(h.programList(),
             (QStringList{QStringLiteral("Zip Wizard"), QStringLiteral("B"), QStringLiteral("C")}));
    QCOMPARE(f.session().records().at(3).text(Field::Version), thirdStored);
    QVERIFY(f.session().hasChanges());
    // The imported values reach record 1 when it is stored.
    h.click("lastButton");
    QCOMPARE(f.session().records().at(1).text(Field::Version), QStringLiteral("2.1"));
}

void TestMainWindow::csvExportFromMiscMenu() {
    Harness h;
    h.writeRecords({QStringLiteral("A"), QStringLiteral("B")});
    MainWindow& f = h.start();
    const QString target = h.dir.filePath(QStringLiteral("all.csv"));
    h.dialogs.fileAnswers << target;
    auto* menu = f.findChild<QMenu*>(QStringLiteral("miscMenu"));
    QAction* csv = nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == QStringLiteral("Export all as CSV file"))
            csv = a;
    QVERIFY(csv && csv->isEnabled());
    csv->trigger();
    const QByteArray written = readAll(target);
    QCOMPARE(written.count("\r\n"), 3); // header and two records
}

// While a validation runs no other product can be chosen, and the report
// names the product it is about.
void TestMainWindow::validationHoldsTheProductList() {
    Harness h;
    h.writeRecords({QStringLiteral("Alpha"), QStringLiteral("Beta")});
    ScriptedUrlChecker checker;
    h.urlChecker = &checker;
    h.store.values.insert(QStringLiteral("Index"), QStringLiteral("1"));
    MainWindow& f = h.start();
    auto* list = f.findChild<QComboBox*>(QStringLiteral("programList"));
    auto* menu = f.findChild<QMenu*>(QStringLiteral("miscMenu"));
    QAction* validate = nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == QStringLiteral("Validate product details"))
            validate = a;
    QVERIFY(validate);
    QString report;
    bool listHeld = false;
    const WhenShown<ValidationReportWindow> answer([&](ValidationReportWindow* window) {
        report = window->report();
        listHeld = !list->isEnabled();
        window->findChild<QPushButton*>(QStringLiteral("okButton"))->click();
    });
    validate->trigger();
    QVERIFY(!list->isEnabled());
    QTRY_COMPARE(answer.answered(), 1);
    QVERIFY(listHeld);
    QVERIFY2(report.startsWith(QStringLiteral("Alpha: ")), qPrintable(report));
    QTRY_VERIFY(list->isEnabled());
}

// The window can be made small enough for a 1366 x 768 screen with a panel;
// its fields grow with it, and the size field shows ten digits whole even
// at the smallest size.
void TestMainWindow::windowFitsASmallScreen() {
    Harness h;
    h.writeRecords({QStringLiteral("A")});
    MainWindow& f = h.start();
    QVERIFY(f.minimumSize() != f.maximumSize());
    const QSize least = f.minimumSizeHint();
    QVERIFY2(least.width() <= 1100 && least.height() <= 680,
             qPrintable(QStringLiteral("%1 x %2").arg(least.width()).arg(least.height())));

    auto* name = h.find<QLineEdit>("productNameEdit");
    auto* memo = h.find<QPlainTextEdit>("longDescriptionEdit");
    f.resize(least);
    QCoreApplication::processEvents();
    const QSize smallName = name->size();
    const QSize smallMemo = memo->size();
    auto* size = h.find<QLineEdit>("fileSizeEdit");
    const QString tenDigits = QStringLiteral("4294967295");
    size->setText(tenDigits);
    // Shown whole: moving the caret from the first digit to the end scrolls
    // nothing, so the caret moves by the width of the ten digits.
    auto caretX = [&](int position) {
        size->setCursorPosition(position);
        size->grab();
        return size->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
    };
    const int first = caretX(0);
    QCOMPARE(caretX(10) - first, size->fontMetrics().horizontalAdvance(tenDigits));

    f.resize(least + QSize(200, 100));
    QCoreApplication::processEvents();
    QVERIFY(name->width() > smallName.width());
    QVERIFY(memo->height() > smallMemo.height());
}

void TestMainWindow::windowPositionCheck_data() {
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("top");
    QTest::addColumn<QPoint>("expected");
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QTest::newRow("left beyond the screen")
        << QStringLiteral("5000") << QStringLiteral("10") << area.topLeft();
    QTest::newRow("top beyond the screen")
        << QStringLiteral("10") << QString::number(area.bottom()) << area.topLeft();
    QTest::newRow("negative top") << QStringLiteral("10") << QStringLiteral("-5") << area.topLeft();
    QTest::newRow("negative left alone is kept")
        << QStringLiteral("-200") << QStringLiteral("10") << QPoint(-200, 10);
    QTest::newRow("left of the screen out of reach")
        << QStringLiteral("-5000") << QStringLiteral("10") << area.topLeft();
    QTest::newRow("right edge within reach")
        << QString::number(area.right() - 60) << QStringLiteral("10")
        << QPoint(area.right() - 60, 10);
    QTest::newRow("right edge out of reach")
        << QString::number(area.right() - 40) << QStringLiteral("10") << area.topLeft();
}

void TestMainWindow::windowPositionCheck() {
    QFETCH(QString, left);
    QFETCH(QString, top);
    QFETCH(QPoint, expected);
    Harness h;
    h.store.values.insert(QStringLiteral("Left"), left);
    h.store.values.insert(QStringLiteral("Top"), top);
    MainWindow& f = h.start();
    QCOMPARE(f.pos(), expected);
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"

// The size button and the platforms list write into their fields through the
// main window, and the change counts as an edit; every command button is on.
void TestMainWindow::sizeAndPlatformsButtonsFillTheirFields() {
    Harness h;
    h.writeRecords({QStringLiteral("Sized")});
    ScriptedUrlChecker checker;
    checker.answers.insert(QStringLiteral("http://x.example/hawk.zip"),
                           ScriptedUrlChecker::found(1234567));
    h.urlChecker = &checker;
    MainWindow& f = h.start();
    for (const char* name : {"fetchSizeButton", "platformsButton", "notesButton", "sitesButton",
                             "helpButton", "fillButton", "padButton", "saveButton"}) {
        auto* b = f.findChild<QPushButton*>(QLatin1String(name));
        QVERIFY2(b && b->isEnabled(), name);
    }
    auto* url = f.findChild<QLineEdit*>(QStringLiteral("downloadUrl1Edit"));
    auto* size = f.findChild<QLineEdit*>(QStringLiteral("fileSizeEdit"));
    auto* platforms = f.findChild<QLineEdit*>(QStringLiteral("platformsEdit"));
    QVERIFY(url && size && platforms);
    url->setText(QStringLiteral("http://x.example/hawk.zip"));
    f.storeEditorIntoRecord();
    f.session().markUnchanged();
    // The size arrives later: the window does not wait for the server.
    f.findChild<QPushButton*>(QStringLiteral("fetchSizeButton"))->click();
    QTRY_COMPARE(size->text(), QStringLiteral("1234567"));
    QVERIFY(f.session().hasChanges());

    f.storeEditorIntoRecord();
    f.session().markUnchanged();
    platforms->setText(QStringLiteral("Linux"));
    WhenShown<PlatformsDialog> answer([](PlatformsDialog* d) {
        d->setChecked(platformsNamedIn(QStringLiteral("Linux,Mac OS X")));
        d->accept();
    });
    f.findChild<QPushButton*>(QStringLiteral("platformsButton"))->click();
    QCOMPARE(answer.answered(), 1);
    QCOMPARE(platforms->text(), QStringLiteral("Linux,Mac OS X"));
    QVERIFY(f.session().hasChanges());
}
