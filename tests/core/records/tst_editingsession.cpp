// The editing session's rules: moving between records, adding, deleting,
// sorting, change tracking and saving, apart from any window.
#include "core/records/editingsession.h"
#include "recordingdialogs.h"
#include "testfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using Step = EditingSession::Step;
// Registering Step and SaveResult as metatypes lets QTest use them as data columns and read them
// back with QFETCH.
Q_DECLARE_METATYPE(EditingSession::Step)
Q_DECLARE_METATYPE(SaveResult)

namespace {

// A session over a data file holding one record per name.
struct Fixture {
    // The folder and everything written into it are removed when the fixture is destroyed, so each
    // test starts with no data file.
    QTemporaryDir dir;
    // Every record added through the session gets this clock's date and time, so add() can compare
    // the file date with a fixed day.
    FixedClock clock{QDateTime(QDate(2026, 12, 12), QTime(9, 30))};
    // The session is built from clock, so clock must be declared above it: members are initialised
    // in declaration order.
    EditingSession session{clock};
    RecordingDialogs dialogs;

    QString dataFile() const { return dir.filePath(QStringLiteral("programs.dat")); }

    // Writes one whole ProductRecord image per name, in order, then loads that file with shown as
    // the remembered index. For example, Abcd gives a file of 4 * ProductRecord::Size bytes whose
    // first record is named A.
    void load(const QStringList& names, int shown = 1) {
        QByteArray file;
        for (const QString& name : names) {
            ProductRecord r;
            r.setText(Field::ProductName, name);
            file += QByteArray(reinterpret_cast<const char*>(r.bytes.data()), ProductRecord::Size);
        }
        QVERIFY(writeAll(dataFile(), file));
        session.load(dataFile(), shown, dialogs);
    }
    // Records are numbered from 1 to count(), so the loop starts at 1 and includes count().
    QStringList names() const {
        QStringList out;
        for (int n = 1; n <= session.count(); ++n)
            out << session.records().at(n).text(Field::ProductName);
        return out;
    }
    QString shownName() const { return session.current().text(Field::ProductName); }
};

// Record n of a session loaded from Abcd is named Abcd[n - 1], which steps() relies on to check
// the shown record.
const QStringList Abcd{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                       QStringLiteral("D")};

} // namespace

class TestEditingSession : public QObject {
    Q_OBJECT

private slots:
    void steps_data();
    void steps();
    void add();
    void addAtCapacity();
    void deleteShown_data();
    void deleteShown();
    void sortKeepsTheShownProduct_data();
    void sortKeepsTheShownProduct();
    void changeTracking();
    void saveIfChanged_data();
    void saveIfChanged();
};

// Each row gives the starting index, the step, whether the step should move and the index expected
// afterwards. Where no move is possible, such as Previous at record 1 or Next at record 4 of four,
// the index stays where it was.
void TestEditingSession::steps_data() {
    QTest::addColumn<int>("shown");
    QTest::addColumn<Step>("step");
    QTest::addColumn<bool>("moved");
    QTest::addColumn<int>("after");
    QTest::newRow("first from the third") << 3 << Step::First << true << 1;
    QTest::newRow("previous from the second") << 2 << Step::Previous << true << 1;
    QTest::newRow("previous at the first stays") << 1 << Step::Previous << false << 1;
    QTest::newRow("next from the third") << 3 << Step::Next << true << 4;
    QTest::newRow("next at the last stays") << 4 << Step::Next << false << 4;
    QTest::newRow("last from the first") << 1 << Step::Last << true << 4;
}

void TestEditingSession::steps() {
    QFETCH(int, shown);
    QFETCH(Step, step);
    QFETCH(bool, moved);
    QFETCH(int, after);
    Fixture f;
    f.load(Abcd, shown);
    QCOMPARE(f.session.currentIndex(), shown);
    // stepTarget gives the index a step would reach, or 0 when the step cannot move. If it moved
    // the session itself, the move() that follows would start from the wrong place and fail the
    // next two checks.
    QCOMPARE(f.session.stepTarget(step), moved ? after : 0);
    QCOMPARE(f.session.move(step), moved);
    QCOMPARE(f.session.currentIndex(), after);
    QCOMPARE(f.shownName(), Abcd[after - 1]);
    // Moving is not a change.
    QVERIFY(!f.session.hasChanges());
}

// Adding appends a record after the last one and shows it. The new record takes its company name
// from the defaults and its date from the fixture's clock. It also counts both as a change to the
// data and as an edit that is still open.
void TestEditingSession::add() {
    Fixture f;
    f.load({QStringLiteral("A")});
    ProductRecord defaults;
    defaults.setText(Field::CompanyName, QStringLiteral("Tarnwick Ltd"));
    f.session.setCompanyDefaults(defaults);
    QVERIFY(f.session.addRecord());
    QCOMPARE(f.session.count(), 2);
    QCOMPARE(f.session.currentIndex(), 2);
    QCOMPARE(f.shownName(), QStringLiteral("New Program"));
    QCOMPARE(f.session.current().text(Field::CompanyName), QStringLiteral("Tarnwick Ltd"));
    QCOMPARE(dayCountToDate(f.session.current().fileDate()), QDate(2026, 12, 12));
    QVERIFY(f.session.hasChanges());
    QVERIFY(f.session.isRecordEdited());
}

// Fills the table to RecordTable::Capacity and shows a record in the middle. A refused add must
// leave both the count and the shown index as they were.
void TestEditingSession::addAtCapacity() {
    Fixture f;
    QStringList names;
    for (int i = 1; i <= RecordTable::Capacity; ++i)
        names << QStringLiteral("P%1").arg(i);
    f.load(names, 17);
    QVERIFY(!f.session.addRecord());
    QCOMPARE(f.session.count(), RecordTable::Capacity);
    QCOMPARE(f.session.currentIndex(), 17);
    // The attempt counts as an edit all the same.
    QVERIFY(f.session.hasChanges());
}

// After a delete, the same index shows the record that followed the deleted one. When the last
// record is deleted, the new last record is shown: deleting C from A, B, C leaves index 2. The
// only record is never deleted.
void TestEditingSession::deleteShown_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("shown");
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<int>("after");
    const QStringList abc{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    QTest::newRow("the first shows the next")
        << abc << 1 << true << QStringList{QStringLiteral("B"), QStringLiteral("C")} << 1;
    QTest::newRow("a middle one shows the next")
        << abc << 2 << true << QStringList{QStringLiteral("A"), QStringLiteral("C")} << 2;
    QTest::newRow("the last shows the new last")
        << abc << 3 << true << QStringList{QStringLiteral("A"), QStringLiteral("B")} << 2;
    QTest::newRow("the only record stays")
        << QStringList{QStringLiteral("A")} << 1 << false << QStringList{QStringLiteral("A")} << 1;
}

void TestEditingSession::deleteShown() {
    QFETCH(QStringList, names);
    QFETCH(int, shown);
    QFETCH(bool, deleted);
    QFETCH(QStringList, left);
    QFETCH(int, after);
    Fixture f;
    f.load(names, shown);
    QCOMPARE(f.session.deleteCurrent(), deleted);
    QCOMPARE(f.names(), left);
    QCOMPARE(f.session.currentIndex(), after);
    // A refused delete marks nothing as changed, so hasChanges follows the deleted flag exactly.
    QCOMPARE(f.session.hasChanges(), deleted);
}

// Sorting ignores letter case: d, B, a sorts to a, B, d, and the shown d moves from index 1 to
// index 3. In the second row the shown x is record 1. After sorting, the two x records take places
// 3 and 4, and the index points at 4.
void TestEditingSession::sortKeepsTheShownProduct_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QStringList>("sorted");
    QTest::addColumn<int>("after");
    QTest::newRow("moves with its record")
        << QStringList{QStringLiteral("d"), QStringLiteral("B"), QStringLiteral("a")} << 1
        << QStringList{QStringLiteral("a"), QStringLiteral("B"), QStringLiteral("d")} << 3;
    // Of equal names the last is shown.
    QTest::newRow("equal names show the last")
        << QStringList{QStringLiteral("x"), QStringLiteral("b"), QStringLiteral("x"),
                       QStringLiteral("a")}
        << 1
        << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("x"),
                       QStringLiteral("x")}
        << 4;
}

// The shown name is read before sorting so the test can check that the same product is still shown
// afterwards.
void TestEditingSession::sortKeepsTheShownProduct() {
    QFETCH(QStringList, names);
    QFETCH(int, shown);
    QFETCH(QStringList, sorted);
    QFETCH(int, after);
    Fixture f;
    f.load(names, shown);
    const QString name = f.shownName();
    QVERIFY(f.session.sortByName());
    QCOMPARE(f.names(), sorted);
    QCOMPARE(f.session.currentIndex(), after);
    QCOMPARE(f.shownName(), name);
    QVERIFY(f.session.hasChanges());

    // One record is left alone and nothing changes.
    Fixture one;
    // A second fixture is used because sortByName refuses a table of one record and returns false.
    // The first fixture already has changes, so it could not show that nothing was marked.
    one.load({QStringLiteral("only")});
    QVERIFY(!one.session.sortByName());
    QVERIFY(!one.session.hasChanges());
}

// Two flags are followed here. hasChanges tells whether the data differs from the file.
// isRecordEdited tells whether the shown record has an edit that is not yet stored.
void TestEditingSession::changeTracking() {
    Fixture f;
    f.load(Abcd, 2);
    QVERIFY(!f.session.hasChanges());
    QVERIFY(!f.session.isRecordEdited());

    f.session.markEdited();
    QVERIFY(f.session.hasChanges());
    QVERIFY(f.session.isRecordEdited());

    // Storing the editor ends the edit, not the change.
    EditorTexts texts = recordToEditorTexts(f.session.current());
    texts[Field::Version] = QStringLiteral("2.0");
    QVERIFY(f.session.storeShown(texts));
    QVERIFY(!f.session.isRecordEdited());
    QVERIFY(f.session.hasChanges());
    // Record 2 is the one shown by load(Abcd, 2), so that is where storeShown wrote the text.
    QCOMPARE(f.session.records().at(2).text(Field::Version), QStringLiteral("2.0"));

    // A move ends an edit that was not stored; the stored text stays.
    f.session.markEdited();
    // Moves from record 2 to record 3 while an edit is open. The edit flag is cleared, and Version
    // stays at the text stored before.
    QVERIFY(f.session.move(Step::Next));
    QVERIFY(!f.session.isRecordEdited());

    // Saving writes the data back to the file it was loaded from and clears hasChanges.
    QCOMPARE(f.session.save(f.dataFile()), SaveResult::Saved);
    QVERIFY(!f.session.hasChanges());

    // Notes change the data without editing the shown record.
    f.session.setNotes(QStringLiteral("call back"), true);
    QVERIFY(f.session.hasChanges());
    QVERIFY(!f.session.isRecordEdited());
    // The notes reach the shown record's Notes field at once, without going through storeShown.
    QCOMPARE(f.session.current().text(Field::Notes), QStringLiteral("call back"));

    // A new load starts unchanged.
    EditingSession again(f.clock);
    // The remembered index 9 is past the four records in the file, so the session shows the last
    // one, record 4.
    again.load(f.dataFile(), 9, f.dialogs);
    QCOMPARE(again.currentIndex(), 4);
    QVERIFY(!again.hasChanges());
    QCOMPARE(again.records().at(2).text(Field::Version), QStringLiteral("2.0"));
}

// In the blocked row the target path lies under a plain file. The data file therefore cannot be
// created there, and the session keeps its change.
void TestEditingSession::saveIfChanged_data() {
    QTest::addColumn<bool>("changed");
    QTest::addColumn<bool>("blocked"); // the data file's folder is a file
    QTest::addColumn<SaveResult>("result");
    QTest::addColumn<bool>("changedAfter");
    QTest::newRow("unchanged writes nothing") << false << false << SaveResult::Unchanged << false;
    QTest::newRow("changed saves") << true << false << SaveResult::Saved << false;
    QTest::newRow("cannot create keeps the change")
        << true << true << SaveResult::CannotCreate << true;
}

void TestEditingSession::saveIfChanged() {
    QFETCH(bool, changed);
    QFETCH(bool, blocked);
    QFETCH(SaveResult, result);
    QFETCH(bool, changedAfter);
    Fixture f;
    f.load(Abcd);
    // The data file is removed after loading, so the existence check below shows whether
    // saveIfChanged wrote a new file. The unchanged and blocked rows both leave it absent.
    QVERIFY(QFile::remove(f.dataFile()));
    if (changed)
        f.session.markEdited();
    // A plain file stands where the blocked row's folder would be, so opening blocked/programs.dat
    // for writing fails.
    const QString blocker = f.dir.filePath(QStringLiteral("blocked"));
    QVERIFY(writeAll(blocker, "x"));
    const QString path = blocked ? blocker + QStringLiteral("/programs.dat") : f.dataFile();

    QCOMPARE(f.session.saveIfChanged(path), result);
    QCOMPARE(f.session.hasChanges(), changedAfter);
    QCOMPARE(QFileInfo::exists(f.dataFile()), result == SaveResult::Saved);
    if (result == SaveResult::Saved)
        QCOMPARE(readAll(f.dataFile()).size(), 4 * ProductRecord::Size);
    // The session asks and shows nothing; the caller tells the user.
    QVERIFY(f.dialogs.requests.isEmpty());
    // saveFailureMessage gives text only for the results that did not save. CannotCreate gets a
    // message for the caller to show, while Saved and Unchanged get an empty string.
    QCOMPARE(saveFailureMessage(result, path).isEmpty(),
             result == SaveResult::Saved || result == SaveResult::Unchanged);
}

QTEST_GUILESS_MAIN(TestEditingSession)
#include "tst_editingsession.moc"
