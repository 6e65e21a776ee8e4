// The walk over documents: what is written, what is counted, the PAD rule,
// and how errors end a page or the run. Runs against an in-memory document.
#include "core/formfill/scandocument.h"
#include "memorydocument.h"

#include <QSignalSpy>
#include <QTest>

using namespace formfill;

namespace {

EditorTexts sampleTexts() {
    EditorTexts t;
    t[Field::ProductName] = QStringLiteral("Hawk Editor");
    t[Field::Email] = QStringLiteral("ada@example.com");
    t[Field::PadURL] = QStringLiteral("https://example.com/hawk.xml");
    t[Field::SubmitType] = QStringLiteral("New");
    t[Field::Price] = QString(); // empty: never written
    return t;
}

MemoryElement input(const char* name, const char* value = "") {
    return {QStringLiteral("INPUT"), QString::fromLatin1(name), QStringLiteral("text"), true,
            QString::fromLatin1(value)};
}

MemoryElement select(const char* name) {
    return {QStringLiteral("SELECT"), QString::fromLatin1(name), {}, false, QStringLiteral("-")};
}

struct Outcome {
    FillState state;
    bool failed = false;
    bool padWarning = false;
    int activate = -1;
    QList<int> processedSignals;
    QList<int> closed;
};

Outcome runFill(const QList<std::shared_ptr<MemoryDocument>>& docs, FillSettings settings,
                const EditorTexts& texts = sampleTexts()) {
    QList<FillWindow> windows;
    for (int i = 0; i < docs.size(); ++i)
        windows.append({i + 3, docs[i]}); // positions need not start at 0
    FillRun run(windows, texts, settings);
    QSignalSpy finished(&run, &FillRun::finished);
    QSignalSpy processed(&run, &FillRun::windowProcessed);
    run.start();
    if (!finished.wait(5000))
        qFatal("the fill run did not finish");
    Outcome o{run.state(), run.failed(),       run.padWarningDue(), run.windowToActivate(),
              {},          run.closedWindows()};
    for (const QList<QVariant>& args : processed)
        o.processedSignals << args.at(0).toInt();
    return o;
}

} // namespace

Q_DECLARE_METATYPE(QList<MemoryElement>)
Q_DECLARE_METATYPE(Recognition)

class TestScanDocument : public QObject {
    Q_OBJECT

private slots:
    void onePage_data();
    void onePage();
    void refusedValuesAreCountedApart();
    void severalWindows();
    void errorEndsRun();
    void closedWindowsAreSkipped();
    void constantRoundTrips();
    void recognitionAndLeftAlone_data();
    void recognitionAndLeftAlone();
    void fieldsThatAppear_data();
    void fieldsThatAppear();
    void fieldsOutsideAnyForm_data();
    void fieldsOutsideAnyForm();
};

void TestScanDocument::onePage_data() {
    QTest::addColumn<QList<MemoryElement>>("page");
    QTest::addColumn<bool>("skipAfterPad");
    QTest::addColumn<QStringList>("expectedValues");
    QTest::addColumn<int>("filled");
    QTest::addColumn<bool>("padFirst");

    const QString name = QStringLiteral("Hawk Editor");
    const QString mail = QStringLiteral("ada@example.com");
    const QString pad = QStringLiteral("https://example.com/hawk.xml");
    const QString none = QString();
    const QString dash = QStringLiteral("-");
    const QString listed = QStringLiteral("New");

    const QList<MemoryElement> padFirst{input("pad_url"), input("program_name"), select("LISTING"),
                                        input("email")};
    QTest::newRow("PAD first, skip on: only the PAD field")
        << padFirst << true << QStringList{pad, none, dash, none} << 1 << true;
    QTest::newRow("PAD first, skip off: everything")
        << padFirst << false << QStringList{pad, name, listed, mail} << 3 << false;
    const QList<MemoryElement> padSecond{input("program_name"), input("pad_url"), input("email")};
    QTest::newRow("PAD second, skip on: everything")
        << padSecond << true << QStringList{name, pad, mail} << 3 << false;
    QTest::newRow("selection list written, not counted")
        << QList<MemoryElement>{select("LISTING")} << false << QStringList{listed} << 0 << false;
    QTest::newRow("selection list before PAD does not count")
        << QList<MemoryElement>{select("LISTING"), input("pad_url"), input("email")} << true
        << QStringList{listed, pad, none} << 1 << true;
    QTest::newRow("empty price left as it was")
        << QList<MemoryElement>{input("price", "9.99"), input("program_name")} << false
        << QStringList{QStringLiteral("9.99"), name} << 1 << false;
    MemoryElement hidden{QStringLiteral("INPUT"), QStringLiteral("PAD_URL"),
                         QStringLiteral("hidden"), false, QStringLiteral("keep")};
    QTest::newRow("hidden PAD_URL left alone")
        << QList<MemoryElement>{hidden, input("program_name")} << true
        << QStringList{QStringLiteral("keep"), name} << 1 << false;
    MemoryElement refused = input("program_name");
    refused.refuseWrite = true;
    QTest::newRow("refused element skipped, the rest written")
        << QList<MemoryElement>{refused, input("email")} << false << QStringList{none, mail} << 1
        << false;
    QTest::newRow("PAD first after a refused write, skip on")
        << QList<MemoryElement>{refused, input("pad_url"), input("email")} << true
        << QStringList{none, pad, none} << 1 << true;
    MemoryElement replaced = input("program_name");
    replaced.replaced = true;
    QTest::newRow("element the page replaced is not written")
        << QList<MemoryElement>{replaced, input("email")} << false << QStringList{none, mail} << 1
        << false;
    MemoryElement checkbox{QStringLiteral("INPUT"), QStringLiteral("email"),
                           QStringLiteral("checkbox"), false, QStringLiteral("on")};
    QTest::newRow("not a text edit") << QList<MemoryElement>{checkbox} << false
                                     << QStringList{QStringLiteral("on")} << 0 << false;
    QTest::newRow("lower-case tags from an XHTML page")
        << QList<MemoryElement>{{QStringLiteral("input"),
                                 QStringLiteral("Program_Name"),
                                 {},
                                 true,
                                 {}}}
        << false << QStringList{name} << 1 << false;
}

void TestScanDocument::onePage() {
    QFETCH(QList<MemoryElement>, page);
    QFETCH(bool, skipAfterPad);
    QFETCH(QStringList, expectedValues);
    QFETCH(int, filled);
    QFETCH(bool, padFirst);
    auto doc = std::make_shared<MemoryDocument>(page);
    FillSettings settings;
    settings.skipAfterPadFile = skipAfterPad;
    const Outcome o = runFill({doc}, settings);
    QCOMPARE(doc->values(), expectedValues);
    QCOMPARE(o.state.documentFilled, filled);
    QCOMPARE(o.state.totalFilled, filled);
    QCOMPARE(o.state.padFirstInDocument, padFirst);
    QCOMPARE(o.state.anyPadSkipped, padFirst);
    QCOMPARE(o.padWarning, padFirst); // padWarnings is on by default
    QCOMPARE(o.state.windowsProcessed, 1);
    QCOMPARE(o.activate, filled > 0 ? 3 : -1);
    QCOMPARE(doc->closes, 1);
    QVERIFY(!o.failed);
}

// A field whose page does not take the value is not filled; it is counted
// apart. A selection list is not counted either way.
void TestScanDocument::refusedValuesAreCountedApart() {
    MemoryElement number = input("email");
    number.refuseValue = true;
    MemoryElement list = select("LISTING");
    list.refuseValue = true;
    auto doc = std::make_shared<MemoryDocument>(
        QList<MemoryElement>{input("program_name"), number, list, input("pad_url")});
    const Outcome o = runFill({doc}, FillSettings{});
    QCOMPARE(o.state.totalFilled, 2);
    QCOMPARE(o.state.totalRefused, 1);
    QCOMPARE(o.activate, 3);
}

void TestScanDocument::severalWindows() {
    auto noDocument =
        std::make_shared<MemoryDocument>(QList<MemoryElement>{}, Snapshot::Status::NoDocument);
    auto listingOnly = std::make_shared<MemoryDocument>(QList<MemoryElement>{select("LISTING")});
    auto padFirst = std::make_shared<MemoryDocument>(
        QList<MemoryElement>{input("pad_url"), input("program_name")});
    auto full = std::make_shared<MemoryDocument>(
        QList<MemoryElement>{input("program_name"), input("email")});
    FillSettings settings;
    settings.skipAfterPadFile = true;
    settings.padWarnings = false;
    const Outcome o = runFill({noDocument, listingOnly, padFirst, full}, settings);
    QVERIFY(!o.failed);
    QCOMPARE(o.state.windowsProcessed, 4);
    QCOMPARE(o.processedSignals, (QList<int>{1, 2, 3, 4}));
    QCOMPARE(o.state.totalFilled, 3);    // counts across windows
    QCOMPARE(o.state.documentFilled, 2); // of the last window
    QCOMPARE(o.state.anyPadSkipped, true);
    QCOMPARE(o.state.padFirstInDocument, false); // reset for the last window
    QCOMPARE(o.padWarning, false);               // warnings off
    QCOMPARE(o.state.firstFilledWindow, 3 + 2);
    QCOMPARE(o.activate, 5);
    QCOMPARE(listingOnly->values(), QStringList{QStringLiteral("New")});
}

void TestScanDocument::errorEndsRun() {
    auto first = std::make_shared<MemoryDocument>(QList<MemoryElement>{input("program_name")});
    auto notHtml = std::make_shared<MemoryDocument>(QList<MemoryElement>{input("email")},
                                                    Snapshot::Status::NotHtml);
    auto third = std::make_shared<MemoryDocument>(QList<MemoryElement>{input("program_name")});
    const Outcome o = runFill({first, notHtml, third}, FillSettings{});
    QVERIFY(o.failed);
    QCOMPARE(o.state.windowsProcessed, 1);
    QCOMPARE(o.state.totalFilled, 1);
    QCOMPARE(third->snapshots, 0);
    QCOMPARE(third->values(), QStringList{QString()});
    // What was filled before the error is still the window to show.
    QCOMPARE(o.activate, 3);
}

// A window that closes before it is read or while it is written yields
// nothing; the run goes on and names it.
void TestScanDocument::closedWindowsAreSkipped() {
    auto closedBeforeRead = std::make_shared<MemoryDocument>(
        QList<MemoryElement>{input("program_name")}, Snapshot::Status::Closed);
    auto closedWhileWritten =
        std::make_shared<MemoryDocument>(QList<MemoryElement>{input("program_name")});
    closedWhileWritten->closesOnWrite = true;
    auto full = std::make_shared<MemoryDocument>(
        QList<MemoryElement>{input("program_name"), input("email")});
    const Outcome o = runFill({closedBeforeRead, closedWhileWritten, full}, FillSettings{});
    QVERIFY(!o.failed);
    QCOMPARE(o.closed, (QList<int>{3, 4}));
    QCOMPARE(o.state.windowsProcessed, 3);
    QCOMPARE(o.state.totalFilled, 2);
    QCOMPARE(o.state.firstFilledWindow, 5);
    QCOMPARE(closedWhileWritten->values(), QStringList{QString()});
    QCOMPARE(full->values(),
             (QStringList{QStringLiteral("Hawk Editor"), QStringLiteral("ada@example.com")}));

    // Nothing closed: nothing named.
    QCOMPARE(runFill({full}, FillSettings{}).closed, QList<int>());
}

void TestScanDocument::constantRoundTrips() {
    QList<MemoryElement> page;
    for (int i = 0; i < 2000; ++i)
        page.append(i % 3 ? MemoryElement{QStringLiteral("DIV"), {}, {}, false, {}}
                          : input(i % 2 ? "program_name" : "pad_url"));
    FillSettings settings;
    settings.skipAfterPadFile = true;
    auto doc = std::make_shared<MemoryDocument>(page);
    const Outcome o = runFill({doc}, settings);
    // The PAD field comes first: one batch up to it, and the page ends.
    QCOMPARE(doc->snapshots, 1);
    QCOMPARE(doc->batches, QList<int>{1});
    QCOMPARE(o.state.totalFilled, 1);

    settings.skipAfterPadFile = false;
    auto doc2 = std::make_shared<MemoryDocument>(page);
    const Outcome o2 = runFill({doc2}, settings);
    QCOMPARE(doc2->snapshots, 1);
    QCOMPARE(doc2->batches, QList<int>{667});
    QCOMPARE(o2.state.totalFilled, 667);
}

// The run asks for evidence only when recognising fields as a person reads
// them, and counts recognised fields it left alone for a reason.
void TestScanDocument::recognitionAndLeftAlone_data() {
    QTest::addColumn<Recognition>("recognition");
    QTest::addColumn<QStringList>("expectedValues");
    QTest::newRow("smart") << Recognition::Smart
                           << QStringList{QStringLiteral("old"), QStringLiteral("ada@example.com"),
                                          QString()};
    QTest::newRow("names") << Recognition::Names
                           << QStringList{QStringLiteral("old"), QStringLiteral("ada@example.com"),
                                          QString()};
}

void TestScanDocument::recognitionAndLeftAlone() {
    QFETCH(Recognition, recognition);
    QFETCH(QStringList, expectedValues);
    MemoryElement locked = input("program_name", "old");
    locked.readOnly = true;
    auto doc = std::make_shared<MemoryDocument>(
        QList<MemoryElement>{locked, input("email"), input("price")});
    FillSettings settings;
    settings.recognition = recognition;
    FillRun run({{0, doc}}, sampleTexts(), settings);
    QSignalSpy finished(&run, &FillRun::finished);
    QSignalSpy leftAlone(&run, &FillRun::fieldsLeftAlone);
    run.start();
    QVERIFY(finished.wait(5000));
    QCOMPARE(doc->values(), expectedValues);
    QCOMPARE(doc->evidenceAsked, QList<bool>{recognition == Recognition::Smart});
    QCOMPARE(run.state().totalFilled, 1);
    // The read-only name; the price the record leaves empty had nothing to
    // write and is not counted.
    QCOMPARE(run.state().totalLeftAlone, 1);
    QCOMPARE(leftAlone.size(), 1);
    QCOMPARE(leftAlone.first().first().toInt(), 1);
}

namespace {

MemoryElement keyed(MemoryElement e, int key, bool outsideForm = false) {
    e.key = key;
    e.outsideForm = outsideForm;
    return e;
}

// What a page does before its later snapshots.
enum class Growth {
    OneField,      // an e-mail field appears once
    UserChange,    // the same, and the user changes the name meanwhile
    Forever,       // an e-mail field appears before every snapshot
    OtherDocument, // the window shows another document with an e-mail field
};

} // namespace

Q_DECLARE_METATYPE(Growth)

// After the write a page that runs scripts is read again for a while: a
// field that appeared is written once, a field written before is never
// written again, and a page that keeps adding fields ends the watch all
// the same. Pages without scripts, or whose fields cannot be told apart,
// are read once.
void TestScanDocument::fieldsThatAppear_data() {
    QTest::addColumn<bool>("mayGrow");
    QTest::addColumn<int>("firstKey"); // of the name field
    QTest::addColumn<Growth>("growth");
    QTest::addColumn<QStringList>("expectedValues");
    QTest::addColumn<int>("filled");
    QTest::addColumn<bool>("readAgain");

    const QString name = QStringLiteral("Hawk Editor");
    const QString email = QStringLiteral("ada@example.com");
    QTest::newRow("a field that appears is written once")
        << true << 1 << Growth::OneField << QStringList{name, email} << 2 << true;
    QTest::newRow("what the user changed since stays")
        << true << 1 << Growth::UserChange << QStringList{QStringLiteral("mine"), email} << 2
        << true;
    QTest::newRow("a page without scripts is read once")
        << false << 1 << Growth::OneField << QStringList{name} << 1 << false;
    QTest::newRow("fields without keys are read once")
        << true << 0 << Growth::OneField << QStringList{name} << 1 << false;
    QTest::newRow("another document is not written")
        << true << 1 << Growth::OtherDocument << QStringList{name, QString()} << 1 << true;
    QTest::newRow("a page that adds fields for ever")
        << true << 1 << Growth::Forever << QStringList{} << -1 << true;
}

void TestScanDocument::fieldsThatAppear() {
    QFETCH(bool, mayGrow);
    QFETCH(int, firstKey);
    QFETCH(Growth, growth);
    QFETCH(QStringList, expectedValues);
    QFETCH(int, filled);
    QFETCH(bool, readAgain);
    auto doc = std::make_shared<MemoryDocument>(
        QList<MemoryElement>{keyed(input("program_name"), firstKey)});
    doc->mayGrow = mayGrow;
    doc->changeBeforeSnapshot = [growth, firstKey](MemoryDocument& page, int snapshot) {
        if (snapshot == 1)
            return;
        const int key = firstKey == 0 ? 0 : snapshot;
        switch (growth) {
        case Growth::UserChange:
            page.elements[0].value = QStringLiteral("mine");
            [[fallthrough]];
        case Growth::OneField:
            if (snapshot == 2)
                page.elements.append(keyed(input("email"), key));
            break;
        case Growth::Forever:
            page.elements.append(keyed(input("email"), key));
            break;
        case Growth::OtherDocument:
            page.stamp = QStringLiteral("second");
            if (snapshot == 2)
                page.elements.append(keyed(input("email"), key));
            break;
        }
    };
    FillSettings settings;
    settings.recognition = Recognition::Names;
    settings.growthWatchMs = 200;
    settings.growthPollMs = 20;
    const Outcome o = runFill({doc}, settings);
    QVERIFY(!o.failed);
    QCOMPARE(doc->snapshots > 1, readAgain);
    // The watch has an end: at most one read per poll, and one at its end.
    QVERIFY(doc->snapshots <= settings.growthWatchMs / settings.growthPollMs + 2);
    if (growth == Growth::Forever) {
        // Each field that appeared while the page was watched was written
        // once; the one that appeared at the last read too.
        const QStringList values = doc->values();
        QCOMPARE(values.count(QStringLiteral("ada@example.com")), doc->snapshots - 1);
        QCOMPARE(o.state.totalFilled, doc->snapshots);
    } else {
        QCOMPARE(doc->values(), expectedValues);
        QCOMPARE(o.state.totalFilled, filled);
    }
    int written = 0;
    for (const int batch : doc->batches)
        written += batch;
    QCOMPARE(written, o.state.totalFilled);
    QCOMPARE(doc->closes, 1);
}

// Fields written outside any form are said per page, with their number;
// fields outside that were not written are not counted.
void TestScanDocument::fieldsOutsideAnyForm_data() {
    QTest::addColumn<QList<MemoryElement>>("page");
    QTest::addColumn<QStringList>("notes");
    QTest::newRow("all in a form")
        << QList<MemoryElement>{input("program_name"), input("email")} << QStringList{};
    QTest::newRow("two outside")
        << QList<MemoryElement>{keyed(input("program_name"), 1, true),
                                keyed(input("email"), 2, true), input("version")}
        << QStringList{QStringLiteral(
               "2 fields of this page are outside any form; the page will not send them")};
    QTest::newRow("one outside, one not written")
        << QList<MemoryElement>{keyed(input("email"), 1, true), keyed(input("price"), 2, true)}
        << QStringList{QStringLiteral(
               "1 field of this page is outside any form; the page will not send it")};
}

void TestScanDocument::fieldsOutsideAnyForm() {
    QFETCH(QList<MemoryElement>, page);
    QFETCH(QStringList, notes);
    auto doc = std::make_shared<MemoryDocument>(page);
    FillSettings settings;
    settings.recognition = Recognition::Names;
    QList<FillWindow> windows{{0, doc}};
    FillRun run(windows, sampleTexts(), settings);
    QSignalSpy finished(&run, &FillRun::finished);
    QSignalSpy noted(&run, &FillRun::noted);
    run.start();
    QVERIFY(finished.wait(5000));
    QCOMPARE(run.notes(), notes);
    QCOMPARE(noted.size(), notes.size());
}

QTEST_GUILESS_MAIN(TestScanDocument)
#include "tst_scandocument.moc"
