// A fill session: the fill of the chosen browser windows from one product's
// texts, run on the event loop. It asks nothing: the front end chooses the
// windows, shows the progress it reports, and says what the results mean.
#pragma once

#include "core/formfill/fillsettings.h"
#include "core/formfill/scandocument.h"
#include "core/records/editortexts.h"

#include <QList>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <functional>

class SubmissionLog;

namespace formfill {

class BrowserWindowList;

// How the fill of one window ended.
struct WindowFillResult {
    enum class Outcome {
        Walked, // the page was read and written (possibly nothing recognised)
        Closed, // the window closed before or during its fill
        Failed, // the page could not be filled; the session ended with it
        Left,   // the page left for another address (or reloaded) during its fill
    };
    int position = 0; // in the window list, as when the session began
    QString title;    // the page title, as when the session began
    QString address;  // the page address, as when the session began
    Outcome outcome = Outcome::Walked;
    int filled = 0;            // fields written (into a page that stayed)
    int refused = 0;           // fields whose page did not take the value
    int leftAlone = 0;         // recognised fields left alone for a reason
    int moved = 0;             // fields moved since the page was read and not found again
    QString error;             // with Failed, in plain words; with Left, pageLeftMessage
    QString leftFor{};         // with Left: where the page went
    int writtenBeforeLeft = 0; // with Left: fields written into it before it left
};

// What the user is told of a window the fill did not end well for: the
// failure naming the window ("Window 2 (Title): ..."), or, for a page that
// left, pageLeftMessage. Empty for the other outcomes.
QString windowOutcomeMessage(const WindowFillResult& result);

// Brings the titles and addresses of `windows` up to date (they change
// without an event), then calls `done` once: when the browser has answered,
// or after `timeoutMs` at the latest. Nothing runs when `context` is gone.
void refreshWindowList(BrowserWindowList& windows, QObject* context, int timeoutMs,
                       std::function<void()> done);

// How long a session waits for the browser to refresh titles or bring a
// window to the front.
inline constexpr int BrowserAnswerTimeoutMs = 5000;

class FillSession : public QObject {
    Q_OBJECT
public:
    // The windows at `positions` of `windows` (ascending), filled from
    // `editorTexts` (see fillTexts). The pages are taken when the session
    // is made: a window that moves in the list later keeps its page.
    FillSession(BrowserWindowList& windows, const QList<int>& positions,
                const EditorTexts& editorTexts, const FillSettings& settings,
                const QLocale& locale = QLocale(), QObject* parent = nullptr);

    // Starts the fill and returns at once; progress, one windowDone per
    // window and finished follow on the event loop.
    void start();

    int selected() const { return int(m_results.size()); }
    bool isFinished() const { return m_finished; }
    // The counts so far.
    const FillState& state() const { return m_run.state(); }
    // The windows done so far, in the order they were filled.
    const QList<WindowFillResult>& results() const { return m_done; }
    // Whether an error ended the session early, and that error in plain words.
    bool failed() const { return m_run.failed(); }
    QString error() const { return m_run.error(); }
    // The error with the window it happened in named (see
    // windowOutcomeMessage); empty when the session did not fail.
    QString failureMessage() const;
    // A page's first field was the PAD file's address and the rest of that
    // page was skipped, with PAD warnings on.
    bool padWarningDue() const { return m_run.padWarningDue(); }
    // What the user should know of the fill beyond its counts (a message a
    // page showed ...), in the order it happened.
    QStringList notes() const { return m_run.notes(); }
    // The results of the windows that closed under the session.
    QList<WindowFillResult> closedWindows() const;
    // The results of the windows whose page left during the fill.
    QList<WindowFillResult> leftWindows() const;

    // When the session finishes, the pages it filled go into `log` (which
    // must outlive the session), with `browser` naming the browser.
    void recordInto(SubmissionLog* log, const QString& browser);
    // Why the pages could not be recorded; empty when they were (or when
    // there was no log).
    QString recordError() const { return m_recordError; }

    // Brings the first window that was filled to the front, then calls
    // `done` (when the browser answers, or after BrowserAnswerTimeoutMs).
    // False, and `done` is not called, when no window was filled.
    bool bringFilledWindowToFront(std::function<void()> done);

signals:
    void windowStarted(int position);
    void fieldsFilled(int totalFilled);
    void fieldsRefused(int totalRefused);
    // Recognised fields left alone for a reason (read-only, no option matches ...).
    void fieldsLeftAlone(int totalLeftAlone);
    // Fields moved by the page since it was read and not found again.
    void fieldsMoved(int totalMoved);
    void windowsProcessed(int processed);
    void windowDone(const formfill::WindowFillResult& result);
    // A note was added (see notes).
    void noteAdded(const QString& note);
    void finished();

private:
    struct Page {
        QPointer<BrowserBackend> backend;
        QString targetId;
    };
    void onWindowStarted(int position);
    void onWindowProcessed();
    void onFinished();
    void closeCurrent(WindowFillResult::Outcome outcome, const QString& error = {},
                      const PageLeft& left = {});
    void recordFilledPages();

    QList<WindowFillResult> m_results; // one per chosen window, as they began
    QList<Page> m_pages;
    QList<WindowFillResult> m_done;
    FillRun m_run;
    int m_current = -1; // index into m_results
    int m_filledBefore = 0;
    int m_refusedBefore = 0;
    int m_leftAloneBefore = 0;
    int m_movedBefore = 0;
    bool m_finished = false;
    QString m_productName;
    QString m_version;
    SubmissionLog* m_log = nullptr;
    QString m_browser;
    QString m_recordError;
};

} // namespace formfill
