// The fill session without a front end: the windows it fills, one result
// per window, the counts it reports, the window it brings to the front, and
// the values it writes. Pages are in-memory documents behind a scripted
// backend.
#include "core/formfill/browserwindowlist.h"
#include "core/formfill/fillsession.h"
#include "core/records/dateformat.h"
#include "memorydocument.h"

#include <QSignalSpy>
#include <QTest>

using namespace formfill;
using Outcome = WindowFillResult::Outcome;

Q_DECLARE_METATYPE(Outcome)

namespace {

EditorTexts sampleTexts() {
    EditorTexts t;
    t[Field::ProductName] = QStringLiteral("Hawk Editor");
    return t;
}

struct Browser {
    MemoryBackend backend;
    BrowserWindowList windows;
    QList<std::shared_ptr<MemoryDocument>> pages;

    explicit Browser(int pageCount) {
        windows.track(&backend);
        for (int i = 0; i < pageCount; ++i) {
            pages << productPage();
            backend.addPage(QStringLiteral("page%1").arg(i), pages.last());
        }
    }

    QStringList filledPages() const {
        QStringList out;
        for (int i = 0; i < pages.size(); ++i)
            if (pages[i]->elements.first().value == QStringLiteral("Hawk Editor"))
                out << QStringLiteral("page%1").arg(i);
        return out;
    }
};

// Runs the session to its end; false when it never finished.
bool runToEnd(FillSession& session) {
    QSignalSpy finished(&session, &FillSession::finished);
    session.start();
    return finished.wait(5000) && session.isFinished();
}

} // namespace

class TestFillSession : public QObject {
    Q_OBJECT

private slots:
    void fillsTheChosenWindowsInOrder();
    void countsAsTheyComeIn();
    void oneResultPerWindow_data();
    void oneResultPerWindow();
    void aFailedPageEndsTheSession();
    void filledWindowComesToTheFront();
    void nothingFilledNothingToBringForward();
    void valuesCarryTheDateAsShown_data();
    void valuesCarryTheDateAsShown();
};

void TestFillSession::fillsTheChosenWindowsInOrder() {
    Browser b(3);
    FillSession session(b.windows, {0, 2}, sampleTexts(), FillSettings{});
    QCOMPARE(session.selected(), 2);
    QVERIFY(runToEnd(session));
    QCOMPARE(b.filledPages(), (QStringList{"page0", "page2"}));
    QCOMPARE(session.results().size(), 2);
    QCOMPARE(session.results()[0].position, 0);
    QCOMPARE(session.results()[1].position, 2);
    QCOMPARE(session.results()[1].title, QStringLiteral("page2 title"));
    QVERIFY(!session.failed());
}

void TestFillSession::countsAsTheyComeIn() {
    Browser b(2);
    FillSession session(b.windows, {0, 1}, sampleTexts(), FillSettings{});
    QStringList seen;
    connect(&session, &FillSession::fieldsFilled, this,
            [&](int n) { seen << QStringLiteral("filled %1").arg(n); });
    connect(&session, &FillSession::windowsProcessed, this,
            [&](int n) { seen << QStringLiteral("processed %1").arg(n); });
    connect(&session, &FillSession::windowDone, this,
            [&](const WindowFillResult& r) { seen << QStringLiteral("done %1").arg(r.position); });
    QVERIFY(runToEnd(session));
    QCOMPARE(seen, (QStringList{"filled 1", "done 0", "processed 1", "filled 2", "done 1",
                                "processed 2"}));
    QCOMPARE(session.state().totalFilled, 2);
    QCOMPARE(session.state().windowsProcessed, 2);
}

void TestFillSession::oneResultPerWindow_data() {
    QTest::addColumn<int>("change"); // 0 none, 1 refuses the value, 2 closes on write
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<int>("filled");
    QTest::addColumn<int>("refused");
    QTest::newRow("filled") << 0 << Outcome::Walked << 1 << 0;
    QTest::newRow("value refused") << 1 << Outcome::Walked << 0 << 1;
    QTest::newRow("closed under the fill") << 2 << Outcome::Closed << 0 << 0;
}

// The first window changes; the second always fills. Each result counts
// its own window only.
void TestFillSession::oneResultPerWindow() {
    QFETCH(int, change);
    QFETCH(Outcome, outcome);
    QFETCH(int, filled);
    QFETCH(int, refused);
    Browser b(2);
    if (change == 1)
        b.pages[0]->elements[0].refuseValue = true;
    if (change == 2)
        b.pages[0]->closesOnWrite = true;
    FillSession session(b.windows, {0, 1}, sampleTexts(), FillSettings{});
    QVERIFY(runToEnd(session));
    const QList<WindowFillResult>& results = session.results();
    QCOMPARE(results.size(), 2);
    QCOMPARE(results[0].outcome, outcome);
    QCOMPARE(results[0].filled, filled);
    QCOMPARE(results[0].refused, refused);
    QCOMPARE(results[1].outcome, Outcome::Walked);
    QCOMPARE(results[1].filled, 1);
    QCOMPARE(results[1].refused, 0);
    QCOMPARE(session.closedWindows().size(), change == 2 ? 1 : 0);
    QVERIFY(!session.failed());
}

void TestFillSession::aFailedPageEndsTheSession() {
    MemoryBackend backend;
    BrowserWindowList windows;
    windows.track(&backend);
    backend.addPage(
        QStringLiteral("broken"),
        std::make_shared<MemoryDocument>(QList<MemoryElement>{}, Snapshot::Status::Failed));
    const auto second = productPage();
    backend.addPage(QStringLiteral("fine"), second);
    FillSession session(windows, {0, 1}, sampleTexts(), FillSettings{});
    QVERIFY(runToEnd(session));
    QVERIFY(session.failed());
    QCOMPARE(session.error(), QStringLiteral("cannot read"));
    QCOMPARE(session.results().size(), 1);
    QCOMPARE(session.results()[0].outcome, Outcome::Failed);
    QCOMPARE(session.results()[0].error, QStringLiteral("cannot read"));
    QCOMPARE(second->elements[0].value, QString()); // never reached
}

void TestFillSession::filledWindowComesToTheFront() {
    Browser b(3);
    b.pages[0]->elements[0].name = QStringLiteral("UNRELATED");
    FillSession session(b.windows, {0, 1, 2}, sampleTexts(), FillSettings{});
    QVERIFY(runToEnd(session));
    bool done = false;
    QVERIFY(session.bringFilledWindowToFront([&] { done = true; }));
    QTRY_VERIFY(done);
    // The first window that was filled, not the first one walked.
    QCOMPARE(b.backend.activated, QStringList{QStringLiteral("page1")});
}

void TestFillSession::nothingFilledNothingToBringForward() {
    Browser b(1);
    b.pages[0]->elements[0].refuseValue = true;
    FillSession session(b.windows, {0}, sampleTexts(), FillSettings{});
    QVERIFY(runToEnd(session));
    bool done = false;
    QVERIFY(!session.bringFilledWindowToFront([&] { done = true; }));
    QTest::qWait(0);
    QVERIFY(!done);
    QVERIFY(b.backend.activated.isEmpty());
}

void TestFillSession::valuesCarryTheDateAsShown_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<double>("days");
    QTest::addColumn<QString>("text");
    // 45000 is 15 March 2023.
    QTest::newRow("English (US)") << QLocale(QLocale::English, QLocale::UnitedStates) << 45000.75
                                  << QStringLiteral("3/15/2023");
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << 45000.0
                            << QStringLiteral("15.03.2023");
    QTest::newRow("no date") << QLocale(QLocale::German, QLocale::Germany) << 0.0 << QString();
}

void TestFillSession::valuesCarryTheDateAsShown() {
    QFETCH(QLocale, locale);
    QFETCH(double, days);
    QFETCH(QString, text);
    EditorTexts texts = sampleTexts();
    texts.fileDate = days;
    const EditorTexts values = fillTexts(texts, locale);
    QCOMPARE(values[Field::FileDate], text);
    QCOMPARE(values[Field::ProductName], QStringLiteral("Hawk Editor"));
}

QTEST_GUILESS_MAIN(TestFillSession)
#include "tst_fillsession.moc"
