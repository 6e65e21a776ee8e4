// The window's questions around the fill, without widgets: when it asks the
// user to choose windows, what it shows of the fill, what it offers when no
// window is open, and the error it reports. Pages are in-memory documents
// behind a scripted backend; the chooser and the progress view are doubles.
#include "core/formfill/browserwindowlist.h"
#include "core/formfill/scandocument.h"
#include "core/history/taughtforms.h"
#include "core/records/editingsession.h"
#include "gui/workflowcontroller.h"
#include "memorydocument.h"
#include "platform/clock.h"
#include "recordingdialogs.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Answers the choice from the test.
class ScriptedChooser final : public WindowChooser {
public:
    // Counts each showing so tests can tell whether the controller asked at all, then returns
    // whatever answer holds. Left unset, the answer is an empty optional, which
    // cancelledChoiceFillsNothing expects to fill nothing.
    std::optional<WindowChoice> chooseWindows() override {
        ++shown;
        return answer;
    }
    // Set by each test before the fill. In these tests the second value equals the number of pages
    // offered, e.g. {{1, 2}, 3} picks indexes 1 and 2 of three pages.
    std::optional<WindowChoice> answer;
    int shown = 0;
};

// Records what the fill showed, as one line per call; the user closes the
// counts at once.
class RecordingProgress final : public FillProgressView {
public:
    // Records "busy" and "idle" in the same list as the counts, so tests can check where the busy
    // state starts and ends relative to them.
    void setBusy(bool busy) override {
        calls << (busy ? QStringLiteral("busy") : QStringLiteral("idle"));
    }
    // Both numbers go into one line, e.g. three windows listed with two chosen records "start 3
    // 2", the first entry severalWindowsFillTheChosenOnes checks.
    void startRun(int listed, int selected) override {
        calls << QStringLiteral("start %1 %2").arg(listed).arg(selected);
    }
    void setWindowsProcessed(int processed) override {
        calls << QStringLiteral("processed %1").arg(processed);
    }
    void setFieldsFilled(int filled) override { calls << QStringLiteral("filled %1").arg(filled); }
    void setFieldsRefused(int refused) override {
        calls << QStringLiteral("refused %1").arg(refused);
    }
    void setFieldsLeftAlone(int leftAlone) override {
        calls << QStringLiteral("left alone %1").arg(leftAlone);
    }
    void addNote(const QString& note) override { calls << QStringLiteral("note ") + note; }
    void finishRun() override { calls << QStringLiteral("finish"); }
    // Records "closed" and then runs the callback at once, inside this call, so whatever the
    // controller does after the user closes the window happens before fill() returns or
    // fillFinished is awaited.
    void whenClosed(std::function<void()> closed) override {
        calls << QStringLiteral("closed");
        closed();
    }
    // One entry per call, in call order; tests compare the whole list, so any extra, missing or
    // reordered call fails them.
    QStringList calls;
};

// Members are built in declaration order, and controller is declared last because it takes
// references and pointers to the members above it.
struct Window {
    MemoryBackend backend;
    formfill::BrowserWindowList windows;
    ScriptedChooser chooser;
    RecordingProgress progress;
    RecordingDialogs dialogs;
    // Declared before session, which is built from it.
    const SystemClock clock;
    EditingSession session{clock};
    QList<std::shared_ptr<MemoryDocument>> pages;
    formfill::FillSettings settings;
    // Read through a lambda at each fill, so a test may change it after construction, as
    // noWindowOffersABrowser does.
    bool connected = true;
    // Raised by the open-browser callback; noWindowOffersABrowser compares it with 0 or 1.
    int browserOpened = 0;
    // Stays null unless a test points it at a log; the lambda hands the controller the current
    // pointer, not the one at construction.
    SubmissionLog* log = nullptr;
    // The texts provider gives only ProductName "Hawk Editor", the value filledPages looks for.
    // The second group's lambdas capture this, so edits to settings, connected and log after
    // construction reach the next fill.
    WorkflowController controller{{session,
                                   dialogs,
                                   {},
                                   [] {
                                       EditorTexts t;
                                       t[Field::ProductName] = QStringLiteral("Hawk Editor");
                                       return t;
                                   },
                                   {},
                                   {}},
                                  {&windows, &chooser, &progress, [this] { return settings; },
                                   [this] { return connected; }, [this] { ++browserOpened; },
                                   [this] { return log; },
                                   [] { return QStringLiteral("Chromium"); }}};

    // Tracks the backend before adding pages. Each page is registered as "page0", "page1" and so
    // on, and its shared pointer is kept in pages so tests can change the document before the fill
    // and inspect it afterwards.
    explicit Window(int pageCount) {
        windows.track(&backend);
        for (int i = 0; i < pageCount; ++i) {
            pages << productPage();
            backend.addPage(QStringLiteral("page%1").arg(i), pages.last());
        }
    }

    // Presses Fill and waits for the end; false when it never came.
    bool fill() {
        // The spy exists before fill() so a signal emitted while fill() is still running is
        // caught. If none arrived yet it waits up to 5 s, and the fill also has to be over.
        QSignalSpy finished(&controller, &WorkflowController::fillFinished);
        controller.fill();
        return (!finished.isEmpty() || finished.wait(5000)) && !controller.isFilling();
    }

    // Only each page's first element is checked against "Hawk Editor"; pages are named by index,
    // e.g. pages 1 and 2 filled give {"page1", "page2"}.
    QStringList filledPages() const {
        QStringList out;
        for (int i = 0; i < pages.size(); ++i)
            if (pages[i]->elements.first().value == QStringLiteral("Hawk Editor"))
                out << QStringLiteral("page%1").arg(i);
        return out;
    }
};

} // namespace

class TestFillController : public QObject {
    Q_OBJECT

private slots:
    void learnFromWindowKeepsWhatTheUserAgrees();
    void oneWindowIsFilledWithoutAsking();
    void severalWindowsFillTheChosenOnes();
    void refusedFieldsAreShown();
    void pageMessagesAreNoted();
    void framesNotEnteredAreNoted();
    void cancelledChoiceFillsNothing();
    void hiddenProgressOnlyShowsTheBusyPointer();
    void aSecondPressWhileFillingIsIgnored();
    void padWarningAndErrorAreShown();
    void noWindowOffersABrowser_data();
    void noWindowOffersABrowser();
};

// With one window the chooser is skipped. The run is framed by start, then busy, and ends idle,
// finish, closed. The filled page is the one activated, and no dialog was shown.
void TestFillController::oneWindowIsFilledWithoutAsking() {
    Window w(1);
    QVERIFY(w.fill());
    QCOMPARE(w.chooser.shown, 0);
    QCOMPARE(w.filledPages(), QStringList{QStringLiteral("page0")});
    QCOMPARE(w.progress.calls, (QStringList{"start 1 1", "busy", "filled 1", "processed 1", "idle",
                                            "finish", "closed"}));
    QCOMPARE(w.backend.activated, QStringList{QStringLiteral("page0")});
    QVERIFY(w.dialogs.titles().isEmpty());
}

// A message the page showed while it was written was dismissed by the
// browser side; the counts show it, its text on one line.
void TestFillController::pageMessagesAreNoted() {
    Window w(1);
    // The first message spans two lines and has a doubled blank; the note shows it as "Name taken!
    // Try another". The empty one gets the "without text" note. Both notes come before "filled 1".
    w.pages[0]->messagesOnWrite = {QStringLiteral("Name taken!\nTry  another"), QString()};
    QVERIFY(w.fill());
    QCOMPARE(
        w.progress.calls,
        (QStringList{"start 1 1", "busy", "note The page showed a message: Name taken! Try another",
                     "note The page showed a message without text.", "filled 1", "processed 1",
                     "idle", "finish", "closed"}));
    QCOMPARE(w.filledPages(), QStringList{QStringLiteral("page0")});
}

// A frame the reading could not enter is named among the notes as soon as
// the page is read, before its fields are written.
void TestFillController::framesNotEnteredAreNoted() {
    Window w(1);
    // The note sits right after "busy" and before "filled 1", i.e. while the page is read, not
    // when it is written.
    w.pages[0]->notesOnSnapshot = {QStringLiteral("A frame was not entered")};
    QVERIFY(w.fill());
    QCOMPARE(w.progress.calls,
             (QStringList{"start 1 1", "busy", "note A frame was not entered", "filled 1",
                          "processed 1", "idle", "finish", "closed"}));
}

void TestFillController::refusedFieldsAreShown() {
    Window w(1);
    // Refusing the only field turns "filled 1" into "refused 1". With nothing filled, no window is
    // activated.
    w.pages[0]->elements[0].refuseValue = true;
    QVERIFY(w.fill());
    QCOMPARE(w.progress.calls, (QStringList{"start 1 1", "busy", "refused 1", "processed 1", "idle",
                                            "finish", "closed"}));
    QVERIFY(w.backend.activated.isEmpty()); // nothing was filled
}

void TestFillController::severalWindowsFillTheChosenOnes() {
    Window w(3);
    // Indexes 1 and 2 of three pages; page0 must stay untouched and only page1, the first filled,
    // is activated.
    w.chooser.answer = WindowChoice{{1, 2}, 3};
    QVERIFY(w.fill());
    QCOMPARE(w.chooser.shown, 1);
    QCOMPARE(w.filledPages(), (QStringList{"page1", "page2"}));
    QCOMPARE(w.progress.calls.first(), QStringLiteral("start 3 2"));
    QVERIFY(w.progress.calls.contains(QStringLiteral("processed 2")));
    // The first filled window comes to the front.
    QCOMPARE(w.backend.activated, QStringList{QStringLiteral("page1")});
}

void TestFillController::cancelledChoiceFillsNothing() {
    // No answer set, so the choice is cancelled: the chooser shows once and nothing follows, not
    // even the busy state.
    Window w(2);
    QVERIFY(w.fill());
    QCOMPARE(w.chooser.shown, 1);
    QVERIFY(w.filledPages().isEmpty());
    QVERIFY(w.progress.calls.isEmpty());
    QVERIFY(w.backend.activated.isEmpty());
}

void TestFillController::hiddenProgressOnlyShowsTheBusyPointer() {
    Window w(1);
    // With progress hidden, only the busy pair is recorded, yet the page is still filled.
    w.settings.showFillProgress = false;
    QVERIFY(w.fill());
    QCOMPARE(w.filledPages(), QStringList{QStringLiteral("page0")});
    QCOMPARE(w.progress.calls, (QStringList{"busy", "idle"}));
}

void TestFillController::aSecondPressWhileFillingIsIgnored() {
    Window w(1);
    // Two presses in a row: fillStarted fires once and the page is read once, so the second press
    // started nothing.
    QSignalSpy started(&w.controller, &WorkflowController::fillStarted);
    QSignalSpy finished(&w.controller, &WorkflowController::fillFinished);
    w.controller.fill();
    w.controller.fill();
    QVERIFY(finished.wait(5000));
    QCOMPARE(started.size(), 1);
    QCOMPARE(w.pages[0]->snapshots, 1);
}

// The PAD message comes before the counts are closed; an error that ended
// the fill comes last, once the window's controls are back.
void TestFillController::padWarningAndErrorAreShown() {
    // Window(0) leaves pages empty; the two pages here are added straight to the backend, and the
    // progress view is off so only dialogs are compared.
    Window w(0);
    w.settings.skipAfterPadFile = true;
    w.settings.showFillProgress = false;
    // Both elements are text inputs; the first is named PAD_URL and the second PRODUCT_NAME.
    const auto pad = std::make_shared<MemoryDocument>(QList<MemoryElement>{
        {QStringLiteral("INPUT"), QStringLiteral("PAD_URL"), QStringLiteral("text"), true, {}},
        {QStringLiteral("INPUT"),
         QStringLiteral("PRODUCT_NAME"),
         QStringLiteral("text"),
         true,
         {}}});
    w.backend.addPage(QStringLiteral("pad"), pad);
    // A document whose snapshot status is Failed, so reading this window fails.
    w.backend.addPage(QStringLiteral("broken"),
                      std::make_shared<MemoryDocument>(QList<MemoryElement>{},
                                                       formfill::Snapshot::Status::Failed));
    w.chooser.answer = WindowChoice{{0, 1}, 2};
    // A second controller whose texts also carry a PAD URL; it shares the Window's session,
    // dialogs, window list, chooser and progress view.
    WorkflowController padController({w.session,
                                      w.dialogs,
                                      {},
                                      [] {
                                          EditorTexts t;
                                          t[Field::PadURL] =
                                              QStringLiteral("https://x.example/pad.xml");
                                          t[Field::ProductName] = QStringLiteral("Hawk Editor");
                                          return t;
                                      },
                                      {},
                                      {}},
                                     {&w.windows,
                                      &w.chooser,
                                      &w.progress,
                                      [&w] { return w.settings; },
                                      [] { return true; },
                                      {}});
    // Connected before the spy and run at fillFinished: true only when exactly one dialog, the PAD
    // message, was up by then, proving the error dialog came after the finish.
    bool enabledBeforeError = false;
    connect(&padController, &WorkflowController::fillFinished, this,
            [&] { enabledBeforeError = w.dialogs.titles().size() == 1; });
    QSignalSpy finished(&padController, &WorkflowController::fillFinished);
    padController.fill();
    QVERIFY(finished.wait(5000));
    // The broken page is the second chosen window, so the error names "Window 2".
    QCOMPARE(w.dialogs.titles(),
             (QStringList{formfill::padSkippedMessage(),
                          QStringLiteral("Window 2 (broken title): cannot read")}));
    QVERIFY(enabledBeforeError);
    // Only the PAD URL is written; with skipAfterPadFile the product name after it stays empty.
    QCOMPARE(pad->values(), (QStringList{"https://x.example/pad.xml", QString()}));
}

// Columns: whether a browser is connected, the dialog answers queued in order, the dialog titles
// expected, and how often a browser should be opened.
void TestFillController::noWindowOffersABrowser_data() {
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QList<DialogButton>>("answers");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<int>("opened");
    const QString none = formfill::noBrowserWindowsMessage();
    const QString offer = offerBrowserQuestion();
    // Not connected: the notice is acknowledged with Ok, then the offer is accepted with Yes, so
    // one browser is opened.
    QTest::newRow("not connected, accepted")
        << false << QList<DialogButton>{DialogButton::Ok, DialogButton::Yes}
        << QStringList{none, offer} << 1;
    QTest::newRow("not connected, declined")
        << false << QList<DialogButton>{DialogButton::Ok, DialogButton::No}
        << QStringList{none, offer} << 0;
    // Connected but with no window, only the notice is shown and nothing is offered.
    QTest::newRow("connected: nothing to offer")
        << true << QList<DialogButton>{DialogButton::Ok} << QStringList{none} << 0;
}

void TestFillController::noWindowOffersABrowser() {
    QFETCH(bool, connected);
    QFETCH(QList<DialogButton>, answers);
    QFETCH(QStringList, shown);
    QFETCH(int, opened);
    Window w(0);
    w.connected = connected;
    // Queued in the order the dialogs are expected to appear.
    for (DialogButton answer : answers)
        w.dialogs.answers.enqueue(answer);
    // With no window there is nothing to choose or show: the chooser and the progress view stay
    // untouched.
    QVERIFY(w.fill());
    QCOMPARE(w.dialogs.titles(), shown);
    QCOMPARE(w.browserOpened, opened);
    QCOMPARE(w.chooser.shown, 0);
    QVERIFY(w.progress.calls.isEmpty());
}

// Runs the tests without a GUI application; the slot defined below is already declared in the
// class, so its placement after the macro does not matter.
QTEST_GUILESS_MAIN(TestFillController)
// Misc > "Learn from this page" shows what the page teaches and keeps it
// only when the user agrees; a fill is recorded in the same log.
void TestFillController::learnFromWindowKeepsWhatTheUserAgrees() {
    // The log lives in a temporary directory that is removed when dir goes out of scope at the end
    // of the test.
    QTemporaryDir dir;
    SubmissionLog log(dir.path());
    QVERIFY(log.isOpen());
    Window w(1);
    w.log = &log;
    // An unknown name and the value "hawk  editor" (lower case, doubled blank) so the match can
    // only come from comparing values, reported as "ignoring case and blanks".
    w.pages[0]->elements[0].name = QStringLiteral("f_1"); // no rule knows it
    w.pages[0]->elements[0].value = QStringLiteral("hawk  editor");

    // First No, then Yes: the same question is asked each time, but only the Yes keeps the taught
    // field. requests is cleared each round so the count of 1 applies to that round alone.
    for (DialogButton answer : {DialogButton::No, DialogButton::Yes}) {
        w.dialogs.answers.enqueue(answer);
        QSignalSpy finished(&w.controller, &WorkflowController::fillFinished);
        w.controller.learnFromWindow();
        QVERIFY(finished.wait(5000));
        QCOMPARE(w.dialogs.requests.size(), 1);
        QVERIFY2(w.dialogs.titles().constFirst().contains(
                     "f_1 holds the ProductName (ignoring case and blanks): hawk editor"),
                 qPrintable(w.dialogs.titles().constFirst()));
        QCOMPARE(log.taught().size(), answer == DialogButton::Yes ? 1 : 0);
        w.dialogs.requests.clear();
    }
    QCOMPARE(log.taught().constFirst().elementName, QStringLiteral("f_1"));

    // The next fill writes the taught field and is recorded.
    w.pages[0]->elements[0].value.clear();
    w.settings.taught = std::make_shared<LoggedTaughtForms>(log);
    QVERIFY(w.fill());
    QCOMPARE(w.filledPages(), QStringList{QStringLiteral("page0")});
    // One recorded site for "Hawk Editor" shows the fill was logged next to the taught entry.
    QCOMPARE(log.sites(QStringLiteral("Hawk Editor"), QString()).size(), 1);
}

#include "tst_fillcontroller.moc"
