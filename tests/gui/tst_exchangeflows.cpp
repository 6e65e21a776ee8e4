// The window's questions around the exchange operations: saving first,
// file dialogs, overwriting a file or the record of the same name, and the
// messages, answered from the test by recorded dialogs.
#include "core/exchange/exchangeflows.h"
#include "core/records/datafile.h"
#include "exchangedoubles.h"
#include "gui/workflowcontroller.h"
#include "platform/clock.h"
#include "recordingdialogs.h"
#include "samplerecords.h"
#include "testfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(DialogButton)
Q_DECLARE_METATYPE(ExchangeOutcome)

namespace {

QByteArray fixture(const QString& name) {
    return readAll(qEnvironmentVariable("FORMHAWK_FIXTURES") + QStringLiteral("/exchange/") + name);
}

// A session, recorded dialogs and an export folder around the window's
// controller, with the window's save question. The save counts its calls and clears the change flag
// as a real save does, or fails when told to.
struct HostFixture : SessionFixture {
    RecordingDialogs dialogs;
    QList<EditorTexts> shown;
    int saves = 0;
    bool saveFails = false;
    WorkflowController workflows{{session,
                                  dialogs,
                                  [this] {
                                      return askToSaveChanges(session, dialogs, [this] {
                                          ++saves;
                                          if (saveFails)
                                              return false;
                                          session.markUnchanged();
                                          return true;
                                      });
                                  },
                                  {},
                                  [this](const EditorTexts& t) { shown << t; },
                                  dir.path()}};
};

} // namespace

class TestExchangeFlows : public QObject {
    Q_OBJECT

private slots:
    // PAD export
    void saveQuestion_data();
    void saveQuestion();
    void failedSaveStopsTheExport_data();
    void failedSaveStopsTheExport();
    void proposedName_data();
    void proposedName();
    void overwriteQuestion();
    void exportsTheTableAsItStands();
    void cannotCreateTheFile();
    // PAD import
    void importIntoNewRecord();
    void importOverwritesTheRecordOfTheSameName();
    void importEndings_data();
    void importEndings();
    void importWithFullTable();
    void reimportFindsTheStoredName_data();
    void reimportFindsTheStoredName();
    // CSV export
    void exportCommand();
    void exportEndings_data();
    void exportEndings();
};

namespace {

struct ExportFixture : HostFixture {
    explicit ExportFixture(const QString& productName = QStringLiteral("Zip Wizard")) {
        ProductRecord record = fullRecord();
        record.setText(Field::ProductName, productName);
        setRecords({record});
    }
    QString path(const QString& name) const { return dir.filePath(name); }
};

} // namespace

void TestExchangeFlows::saveQuestion_data() {
    QTest::addColumn<bool>("changed");
    QTest::addColumn<DialogButton>("answer");
    QTest::addColumn<int>("saves");
    QTest::addColumn<bool>("fileDialogShown");
    QTest::newRow("unchanged: no question") << false << DialogButton::Cancel << 0 << true;
    QTest::newRow("Yes saves first") << true << DialogButton::Yes << 1 << true;
    QTest::newRow("No goes on unsaved") << true << DialogButton::No << 0 << true;
    QTest::newRow("Cancel stops") << true << DialogButton::Cancel << 0 << false;
}

void TestExchangeFlows::saveQuestion() {
    QFETCH(bool, changed);
    QFETCH(DialogButton, answer);
    QFETCH(int, saves);
    QFETCH(bool, fileDialogShown);
    ExportFixture f;
    f.setChanged(changed);
    if (changed)
        f.dialogs.answers.enqueue(answer);
    // The file dialog is cancelled.
    QCOMPARE(f.workflows.exportPad({}), ExchangeOutcome::Cancelled);
    QCOMPARE(f.saves, saves);
    QCOMPARE(f.dialogs.fileRequests.size(), fileDialogShown ? 1 : 0);
    if (changed) {
        QCOMPARE(f.dialogs.titles(),
                 QStringList{QStringLiteral("Data has been changed.  Save changes?")});
        const DialogRequest& q = f.dialogs.requests.first();
        QCOMPARE(q.buttons,
                 (QList<DialogButton>{DialogButton::Yes, DialogButton::No, DialogButton::Cancel}));
        QCOMPARE(q.icon, DialogIcon::Question);
    } else {
        QVERIFY(f.dialogs.requests.isEmpty());
    }
    QVERIFY(QDir(f.dir.path()).isEmpty());
}

// A save that fails stops the export as it stops Quit: no file dialog, no
// file, the table still marked changed.
void TestExchangeFlows::failedSaveStopsTheExport_data() {
    QTest::addColumn<bool>("csv");
    QTest::newRow("PAD") << false;
    QTest::newRow("CSV") << true;
}

void TestExchangeFlows::failedSaveStopsTheExport() {
    QFETCH(bool, csv);
    ExportFixture f;
    f.setChanged(true);
    f.saveFails = true;
    f.dialogs.answers.enqueue(DialogButton::Yes);
    f.dialogs.fileAnswers.enqueue(f.path(QStringLiteral("out.file")));
    const ExchangeOutcome outcome = csv ? f.workflows.exportCsv() : f.workflows.exportPad({});
    QCOMPARE(outcome, ExchangeOutcome::Cancelled);
    QCOMPARE(f.saves, 1);
    QVERIFY(f.dialogs.fileRequests.isEmpty());
    QVERIFY(!QFileInfo::exists(f.path(QStringLiteral("out.file"))));
    QVERIFY(f.session.hasChanges());
}

void TestExchangeFlows::proposedName_data() {
    QTest::addColumn<QString>("product");
    QTest::addColumn<QString>("proposed");
    QTest::newRow("blanks and apostrophes")
        << QStringLiteral("Bob's Tool 2") << QStringLiteral("bobstool2.xml");
    QTest::newRow("only ASCII capitals lowered")
        << QStringLiteral("ÄRGER Tool") << QStringLiteral("Ärgertool.xml");
    QTest::newRow("a slash stays")
        << QStringLiteral("Copy/Paste") << QStringLiteral("copy/paste.xml");
}

void TestExchangeFlows::proposedName() {
    QFETCH(QString, product);
    QFETCH(QString, proposed);
    ExportFixture f(product);
    f.workflows.exportPad({});
    QCOMPARE(f.dialogs.fileRequests.size(), 1);
    const FileDialogRequest& r = f.dialogs.fileRequests.first();
    QCOMPARE(r.proposedPath, f.path(proposed));
    QCOMPARE(r.filter, QStringLiteral("PAD files (*.xml);;Any file (*.*)"));
    QVERIFY(r.defaultSuffix.isEmpty());
}

void TestExchangeFlows::overwriteQuestion() {
    ExportFixture f;
    const QString target = f.path(QStringLiteral("zip.xml"));
    QVERIFY(writeAll(target, "old"));

    f.dialogs.fileAnswers.enqueue(target);
    f.dialogs.answers.enqueue(DialogButton::No);
    QCOMPARE(f.workflows.exportPad({}), ExchangeOutcome::Cancelled);
    QCOMPARE(
        f.dialogs.titles(),
        QStringList{QStringLiteral("File already exists. Are you sure you want to overwrite it?")});
    QCOMPARE(f.dialogs.requests.first().buttons,
             (QList<DialogButton>{DialogButton::Yes, DialogButton::No}));
    QCOMPARE(readAll(target), QByteArray("old"));

    f.dialogs.requests.clear();
    f.dialogs.fileAnswers.enqueue(target);
    f.dialogs.answers.enqueue(DialogButton::Yes);
    QCOMPARE(f.workflows.exportPad(QString::fromLatin1(FullPadmapURL), QLocale::c()),
             ExchangeOutcome::Done);
    QCOMPARE(
        f.dialogs.titles(),
        (QStringList{QStringLiteral("File already exists. Are you sure you want to overwrite it?"),
                     QStringLiteral("PAD file has been successfully written.")}));
    QCOMPARE(readAll(target), fixture(QStringLiteral("full.xml")));
}

void TestExchangeFlows::exportsTheTableAsItStands() {
    ExportFixture f;
    ProductRecord second;
    second.setText(Field::ProductName, QStringLiteral("Second"));
    f.setRecords({f.session.records().at(1), second}, 2);
    f.setChanged(true);
    f.dialogs.answers.enqueue(DialogButton::No);
    const QString target = f.path(QStringLiteral("second.xml"));
    f.dialogs.fileAnswers.enqueue(target);
    QCOMPARE(f.workflows.exportPad({}), ExchangeOutcome::Done);
    QCOMPARE(f.saves, 0);
    const QByteArray pad = readAll(target);
    QVERIFY(pad.contains("    <Program_Name>Second</Program_Name>\r\n"));
    QVERIFY(!pad.contains("Zip Wizard"));
    QVERIFY(f.session.hasChanges());
}

void TestExchangeFlows::cannotCreateTheFile() {
    ExportFixture f;
    f.dialogs.fileAnswers.enqueue(f.path(QStringLiteral("no/such/folder/zip.xml")));
    QCOMPARE(f.workflows.exportPad({}), ExchangeOutcome::Failed);
    QCOMPARE(f.dialogs.titles(),
             QStringList{
                 QStringLiteral("A problem has been encountered.  Cannot create the PAD file.")});
    QCOMPARE(f.dialogs.requests.first().caption, QStringLiteral("Formhawk"));
}

namespace {

struct ImportFixture : HostFixture {

    ImportFixture() {
        ProductRecord first, second;
        first.setText(Field::ProductName, QStringLiteral("First"));
        second.setText(Field::ProductName, QStringLiteral("zip WIZARD"));
        second.setText(Field::Requirements, QStringLiteral("64Mb RAM"));
        setRecords({first, second});
    }
    ExchangeOutcome run(const QString& file) {
        dialogs.fileAnswers.enqueue(file);
        return workflows.importPad();
    }
    QString padFile(const QByteArray& bytes) {
        const QString path = dir.filePath(QStringLiteral("in.xml"));
        writeAll(path, bytes);
        return path;
    }
};

} // namespace

void TestExchangeFlows::importIntoNewRecord() {
    ImportFixture f;
    ProductRecord defaults;
    defaults.setText(Field::City, QStringLiteral("Default City"));
    f.session.setCompanyDefaults(defaults);
    const QString path = f.padFile("<a><Program_Name>New Tool</Program_Name>"
                                   "<Program_Version>1.0</Program_Version></a>");
    QCOMPARE(f.run(path), ExchangeOutcome::Done);
    QCOMPARE(f.session.count(), 3);
    QCOMPARE(f.session.currentIndex(), 3);
    QVERIFY(f.session.hasChanges());
    QVERIFY(f.session.isRecordEdited());
    QCOMPARE(f.shown.size(), 1);
    const EditorTexts& t = f.shown.first();
    QCOMPARE(t[Field::ProductName], QStringLiteral("New Tool"));
    QCOMPARE(t[Field::Version], QStringLiteral("1.0"));
    // The new record's defaults show where the file sets nothing.
    QCOMPARE(t[Field::Requirements], QStringLiteral("16Mb RAM"));
    QCOMPARE(t[Field::SubmitType], QStringLiteral("New Release"));
    QCOMPARE(t[Field::City], QString()); // read from the file (missing): emptied
    // The table holds the new record's defaults until the editor is stored.
    QCOMPARE(f.session.records().at(3).text(Field::ProductName), QStringLiteral("New Program"));
    QVERIFY(f.dialogs.requests.isEmpty());
    QCOMPARE(f.dialogs.fileRequests.first().filter,
             QStringLiteral("PAD files (*.xml);;Any file (*.*)"));
}

void TestExchangeFlows::importOverwritesTheRecordOfTheSameName() {
    ImportFixture f;
    const QString path = f.padFile("<a><Program_Name>Zip Wizard</Program_Name></a>");

    f.dialogs.answers.enqueue(DialogButton::No);
    QCOMPARE(f.run(path), ExchangeOutcome::Cancelled);
    QCOMPARE(f.dialogs.titles(),
             QStringList{QStringLiteral("A product with the name \"Zip Wizard\" already exists.\r"
                                        "Are you sure you want to overwrite it?")});
    QCOMPARE(f.dialogs.requests.first().buttons,
             (QList<DialogButton>{DialogButton::Yes, DialogButton::No}));
    QVERIFY(f.shown.isEmpty());
    QCOMPARE(f.session.currentIndex(), 1);
    QVERIFY(!f.session.hasChanges());

    f.dialogs.answers.enqueue(DialogButton::Yes);
    QCOMPARE(f.run(path), ExchangeOutcome::Done);
    QCOMPARE(f.session.count(), 2);
    QCOMPARE(f.session.currentIndex(), 2);
    QCOMPARE(f.shown.size(), 1);
    // The file's spelling; the record's own values where the file sets none.
    QCOMPARE(f.shown.first()[Field::ProductName], QStringLiteral("Zip Wizard"));
    QCOMPARE(f.shown.first()[Field::Requirements], QStringLiteral("64Mb RAM"));
}

void TestExchangeFlows::importEndings_data() {
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QList<DialogButton>>("answers");
    QTest::addColumn<QString>("file"); // "" cancels the open dialog
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<int>("saves");
    QTest::addColumn<ExchangeOutcome>("outcome");
    const QString q = QStringLiteral("Data has been changed.  Save changes?");
    const QString good = QStringLiteral("good.xml");
    QTest::newRow("cancel at the save question")
        << true << QList<DialogButton>{DialogButton::Cancel} << good << QStringList{q} << 0
        << ExchangeOutcome::Cancelled;
    QTest::newRow("yes saves, then imports")
        << true << QList<DialogButton>{DialogButton::Yes} << good << QStringList{q} << 1
        << ExchangeOutcome::Done;
    QTest::newRow("no imports unsaved") << true << QList<DialogButton>{DialogButton::No} << good
                                        << QStringList{q} << 0 << ExchangeOutcome::Done;
    QTest::newRow("open dialog cancelled") << false << QList<DialogButton>{} << QString()
                                           << QStringList{} << 0 << ExchangeOutcome::Cancelled;
    QTest::newRow("missing file") << false << QList<DialogButton>{} << QStringLiteral("missing.xml")
                                  << QStringList{QStringLiteral("File does not exist.")} << 0
                                  << ExchangeOutcome::Failed;
    QTest::newRow("no product name")
        << false << QList<DialogButton>{} << QStringLiteral("noname.xml")
        << QStringList{QStringLiteral("Program name not found")} << 0 << ExchangeOutcome::Failed;
}

void TestExchangeFlows::importEndings() {
    QFETCH(bool, changed);
    QFETCH(QList<DialogButton>, answers);
    QFETCH(QString, file);
    QFETCH(QStringList, titles);
    QFETCH(int, saves);
    QFETCH(ExchangeOutcome, outcome);
    ImportFixture f;
    writeAll(f.dir.filePath(QStringLiteral("good.xml")),
             "<a><Program_Name>Good</Program_Name></a>");
    writeAll(f.dir.filePath(QStringLiteral("noname.xml")), "<a><Program_Name /></a>");
    f.setChanged(changed);
    for (DialogButton b : answers)
        f.dialogs.answers.enqueue(b);
    QCOMPARE(f.run(file.isEmpty() ? QString() : f.dir.filePath(file)), outcome);
    QCOMPARE(f.dialogs.titles(), titles);
    QCOMPARE(f.saves, saves);
    QCOMPARE(f.shown.size(), outcome == ExchangeOutcome::Done ? 1 : 0);
    QCOMPARE(f.session.count(), outcome == ExchangeOutcome::Done ? 3 : 2);
}

void TestExchangeFlows::importWithFullTable() {
    ImportFixture f;
    QList<ProductRecord> full(RecordTable::Capacity);
    full.last().setText(Field::ProductName, QStringLiteral("Last"));
    f.setRecords(full);
    QCOMPARE(f.run(f.padFile("<a><Program_Name>Another</Program_Name></a>")),
             ExchangeOutcome::Failed);
    QCOMPARE(f.dialogs.titles(),
             QStringList{
                 QStringLiteral("Cannot add any more products.  The maximum has been reached.")});
    QCOMPARE(f.session.count(), 600);

    // A product that is already there is still overwritten.
    f.dialogs.requests.clear();
    f.dialogs.answers.enqueue(DialogButton::Yes);
    QCOMPARE(f.run(f.padFile("<a><Program_Name>LAST</Program_Name></a>")), ExchangeOutcome::Done);
    QCOMPARE(f.session.currentIndex(), 600);
    QCOMPARE(f.session.count(), 600);
}

void TestExchangeFlows::reimportFindsTheStoredName_data() {
    QTest::addColumn<QString>("name");   // as the file has it
    QTest::addColumn<QString>("stored"); // as the record holds it
    QTest::addColumn<QString>("note");   // "" when the name is stored as it is
    const QString longName = QStringLiteral("Long ") + QString(230, QLatin1Char('x'));
    QTest::newRow("stored as it is")
        << QStringLiteral("Hawk Tool") << QStringLiteral("Hawk Tool") << QString();
    QTest::newRow("longer than the field")
        << longName << longName.left(200)
        << QStringLiteral("The product name \"%1\" is longer than a record holds; it is stored "
                          "as \"%2\".")
               .arg(longName, longName.left(200));
    QTest::newRow("outside the code page")
        << QStringLiteral("Hawk \u2713 Tool \u0416") << QStringLiteral("Hawk ? Tool ?")
        << QStringLiteral("The product name \"Hawk \u2713 Tool \u0416\" has characters a record "
                          "cannot store; it is stored as \"Hawk ? Tool ?\".");
    QTest::newRow("both") << QStringLiteral("\u2713") + longName
                          << (QStringLiteral("?") + longName).left(200)
                          << QStringLiteral("The product name \"%1\" is longer than a record "
                                            "holds and has characters it cannot store; it is "
                                            "stored as \"%2\".")
                                 .arg(QStringLiteral("\u2713") + longName,
                                      (QStringLiteral("?") + longName).left(200));
}

void TestExchangeFlows::reimportFindsTheStoredName() {
    QFETCH(QString, name);
    QFETCH(QString, stored);
    QFETCH(QString, note);
    ImportFixture f;
    const QString path = f.padFile("<?xml version=\"1.0\" encoding=\"UTF-8\"?><a><Program_Name>" +
                                   name.toUtf8() + "</Program_Name></a>");
    QCOMPARE(f.run(path), ExchangeOutcome::Done);
    QCOMPARE(f.session.count(), 3);
    // The editor shows the name as it will be stored, and the note is given
    // once.
    QCOMPARE(f.shown.constLast()[Field::ProductName], stored);
    QCOMPARE(f.dialogs.titles(), note.isEmpty() ? QStringList() : QStringList{note});
    f.session.storeShown(f.shown.constLast());
    QCOMPARE(f.session.records().at(3).text(Field::ProductName), stored);
    f.setChanged(false); // saved

    // The same file again finds that record.
    f.dialogs.requests.clear();
    f.dialogs.answers.enqueue(DialogButton::Yes);
    QCOMPARE(f.run(path), ExchangeOutcome::Done);
    QCOMPARE(f.session.count(), 3);
    QCOMPARE(f.session.currentIndex(), 3);
    QStringList titles;
    if (!note.isEmpty())
        titles << note;
    titles << productExistsQuestion(stored);
    QCOMPARE(f.dialogs.titles(), titles);
    QCOMPARE(findProductByName(f.session.records(), name), 3);
}

namespace {
// The two records of products.csv: the full one and the empty one.
struct CsvFixture : HostFixture {
    CsvFixture() { setRecords({fullRecord(), ProductRecord()}); }
};
} // namespace

void TestExchangeFlows::exportCommand() {
    CsvFixture f;
    const QString target = f.dir.filePath(QStringLiteral("all.csv"));
    f.dialogs.fileAnswers.enqueue(target);
    QCOMPARE(f.workflows.exportCsv(), ExchangeOutcome::Done);
    QCOMPARE(f.dialogs.fileRequests.size(), 1);
    QCOMPARE(f.dialogs.fileRequests.first().proposedPath,
             f.dir.filePath(QStringLiteral("products.csv")));
    QCOMPARE(f.dialogs.fileRequests.first().filter,
             QStringLiteral("CSV files (*.csv);;Any file (*.*)"));
    QCOMPARE(f.dialogs.titles(),
             QStringList{QStringLiteral("CSV file has been successfully written.")});
    QCOMPARE(readAll(target), fixture(QStringLiteral("products.csv")));

    // Overwriting asks first; No leaves the file alone.
    f.dialogs.requests.clear();
    QVERIFY(writeAll(target, "old"));
    f.dialogs.fileAnswers.enqueue(target);
    f.dialogs.answers.enqueue(DialogButton::No);
    QCOMPARE(f.workflows.exportCsv(), ExchangeOutcome::Cancelled);
    QCOMPARE(
        f.dialogs.titles(),
        QStringList{QStringLiteral("File already exists. Are you sure you want to overwrite it?")});
    QCOMPARE(readAll(target), QByteArray("old"));
}

void TestExchangeFlows::exportEndings_data() {
    QTest::addColumn<bool>("changed");
    QTest::addColumn<DialogButton>("answer");
    QTest::addColumn<QString>("file"); // "" cancels the save dialog
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<int>("saves");
    const QString q = QStringLiteral("Data has been changed.  Save changes?");
    QTest::newRow("cancel at the save question")
        << true << DialogButton::Cancel << QStringLiteral("a.csv") << QStringList{q} << 0;
    QTest::newRow("yes saves first")
        << true << DialogButton::Yes << QStringLiteral("a.csv")
        << QStringList{q, QStringLiteral("CSV file has been successfully written.")} << 1;
    QTest::newRow("save dialog cancelled")
        << false << DialogButton::Ok << QString() << QStringList{} << 0;
    QTest::newRow("cannot create")
        << false << DialogButton::Ok << QStringLiteral("missing/a.csv")
        << QStringList{QStringLiteral(
               "A problem has been encountered.  Cannot create the CSV file.")}
        << 0;
}

void TestExchangeFlows::exportEndings() {
    QFETCH(bool, changed);
    QFETCH(DialogButton, answer);
    QFETCH(QString, file);
    QFETCH(QStringList, titles);
    QFETCH(int, saves);
    CsvFixture f;
    f.setChanged(changed);
    if (changed)
        f.dialogs.answers.enqueue(answer);
    f.dialogs.fileAnswers.enqueue(file.isEmpty() ? QString() : f.dir.filePath(file));
    f.workflows.exportCsv();
    QCOMPARE(f.dialogs.titles(), titles);
    QCOMPARE(f.saves, saves);
    QCOMPARE(QFileInfo::exists(f.dir.filePath(QStringLiteral("a.csv"))),
             titles.contains(QStringLiteral("CSV file has been successfully written.")));
}

QTEST_MAIN(TestExchangeFlows)
#include "tst_exchangeflows.moc"
