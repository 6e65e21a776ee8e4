#include "core/formfill/fillsession.h"

#include "core/formfill/browserwindowlist.h"
#include "core/formfill/fieldrules.h"
#include "core/history/submissionlog.h"

#include <QTimer>
#include <memory>

namespace formfill {
namespace {

QList<FillWindow> chosenDocuments(const BrowserWindowList& windows, const QList<int>& positions) {
    QList<FillWindow> chosen;
    for (int position : positions)
        if (position >= 0 && position < windows.count())
            chosen.append(
                {position, windows.document(position), windows.at(position).handle.page.url});
    return chosen;
}

// `done` once, on the first of the answer and the time-out.
std::function<void()> onceWithin(QObject* context, int timeoutMs, std::function<void()> done) {
    auto pending = std::make_shared<std::function<void()>>(std::move(done));
    auto fire = [pending] {
        if (!*pending)
            return;
        const std::function<void()> call = std::move(*pending);
        *pending = nullptr;
        call();
    };
    QTimer::singleShot(timeoutMs, context, fire);
    // The answer is taken on a later turn of the event loop: it comes from
    // inside the browser connection's message handler, where a modal window
    // the caller opens would hold back every later message.
    return [context = QPointer<QObject>(context), fire] {
        if (context)
            QMetaObject::invokeMethod(context, fire, Qt::QueuedConnection);
    };
}

} // namespace

QString windowOutcomeMessage(const WindowFillResult& result) {
    switch (result.outcome) {
    case WindowFillResult::Outcome::Failed:
        return QStringLiteral("Window %1 (%2): %3")
            .arg(result.position + 1)
            .arg(result.title, result.error);
    case WindowFillResult::Outcome::Left:
        return result.error;
    case WindowFillResult::Outcome::Walked:
    case WindowFillResult::Outcome::Closed:
        break;
    }
    return {};
}

void refreshWindowList(BrowserWindowList& windows, QObject* context, int timeoutMs,
                       std::function<void()> done) {
    windows.refresh(onceWithin(context, timeoutMs, std::move(done)));
}

FillSession::FillSession(BrowserWindowList& windows, const QList<int>& positions,
                         const EditorTexts& editorTexts, const FillSettings& settings,
                         const QLocale& locale, QObject* parent)
    : QObject(parent)
    , m_run(chosenDocuments(windows, positions), fillTexts(editorTexts, locale), settings)
    , m_productName(editorTexts[Field::ProductName])
    , m_version(editorTexts[Field::Version]) {
    for (int position : positions) {
        if (position < 0 || position >= windows.count())
            continue;
        const BrowserWindowEntry& entry = windows.at(position);
        WindowFillResult result;
        result.position = position;
        result.title = entry.handle.page.title;
        result.address = entry.handle.page.url;
        m_results.append(result);
        m_pages.append({entry.handle.backend, entry.handle.page.targetId});
    }
    connect(&m_run, &FillRun::windowStarted, this, &FillSession::onWindowStarted);
    connect(&m_run, &FillRun::fieldsFilled, this, &FillSession::fieldsFilled);
    connect(&m_run, &FillRun::fieldsRefused, this, &FillSession::fieldsRefused);
    connect(&m_run, &FillRun::fieldsLeftAlone, this, &FillSession::fieldsLeftAlone);
    connect(&m_run, &FillRun::fieldsMoved, this, &FillSession::fieldsMoved);
    connect(&m_run, &FillRun::windowProcessed, this, &FillSession::onWindowProcessed);
    connect(&m_run, &FillRun::noted, this, &FillSession::noteAdded);
    connect(&m_run, &FillRun::finished, this, &FillSession::onFinished);
}

void FillSession::start() {
    m_done.clear();
    m_current = -1;
    m_finished = false;
    m_run.start();
}

QList<WindowFillResult> FillSession::leftWindows() const {
    QList<WindowFillResult> left;
    for (const WindowFillResult& r : m_done)
        if (r.outcome == WindowFillResult::Outcome::Left)
            left.append(r);
    return left;
}

QString FillSession::failureMessage() const {
    if (!failed())
        return {};
    for (const WindowFillResult& r : m_done)
        if (r.outcome == WindowFillResult::Outcome::Failed)
            return windowOutcomeMessage(r);
    return error();
}

QList<WindowFillResult> FillSession::closedWindows() const {
    QList<WindowFillResult> closed;
    for (const WindowFillResult& r : m_done)
        if (r.outcome == WindowFillResult::Outcome::Closed)
            closed.append(r);
    return closed;
}

void FillSession::onWindowStarted(int position) {
    m_current = -1;
    for (int i = 0; i < m_results.size(); ++i)
        if (m_results[i].position == position)
            m_current = i;
    m_filledBefore = m_run.state().totalFilled;
    m_refusedBefore = m_run.state().totalRefused;
    m_leftAloneBefore = m_run.state().totalLeftAlone;
    m_movedBefore = m_run.state().totalMoved;
    emit windowStarted(position);
}

void FillSession::onWindowProcessed() {
    const QList<int> closed = m_run.closedWindows();
    const QList<PageLeft> left = m_run.leftPages();
    const int position = m_current >= 0 ? m_results[m_current].position : -1;
    if (!closed.isEmpty() && closed.constLast() == position)
        closeCurrent(WindowFillResult::Outcome::Closed);
    else if (!left.isEmpty() && left.constLast().position == position)
        closeCurrent(WindowFillResult::Outcome::Left,
                     pageLeftMessage(left.constLast().address, left.constLast().written),
                     left.constLast());
    else
        closeCurrent(WindowFillResult::Outcome::Walked);
    emit windowsProcessed(m_run.state().windowsProcessed);
}

void FillSession::onFinished() {
    // A run that fails ends without finishing the window it was on.
    if (m_run.failed())
        closeCurrent(WindowFillResult::Outcome::Failed, m_run.error());
    recordFilledPages();
    m_finished = true;
    emit finished();
}

void FillSession::closeCurrent(WindowFillResult::Outcome outcome, const QString& error,
                               const PageLeft& left) {
    if (m_current < 0)
        return;
    WindowFillResult result = m_results[m_current];
    result.outcome = outcome;
    result.filled = m_run.state().totalFilled - m_filledBefore;
    result.refused = m_run.state().totalRefused - m_refusedBefore;
    result.leftAlone = m_run.state().totalLeftAlone - m_leftAloneBefore;
    result.moved = m_run.state().totalMoved - m_movedBefore;
    result.error = error;
    result.leftFor = left.address;
    result.writtenBeforeLeft = left.written;
    m_current = -1;
    m_done.append(result);
    emit windowDone(result);
}

void FillSession::recordInto(SubmissionLog* log, const QString& browser) {
    m_log = log;
    m_browser = browser;
}

void FillSession::recordFilledPages() {
    if (!m_log)
        return;
    SubmissionLog::Fill fill;
    fill.when = QDateTime::currentDateTimeUtc();
    fill.productName = m_productName;
    fill.version = m_version;
    fill.browser = m_browser;
    // A page counts as filled when something was written into it.
    for (const WindowFillResult& r : std::as_const(m_done))
        if (r.outcome == WindowFillResult::Outcome::Walked && r.filled > 0)
            fill.pages.append({r.address, r.title, r.filled, r.refused, r.leftAlone});
    if (fill.pages.isEmpty() || m_log->record(fill))
        return;
    m_recordError =
        m_log->isOpen()
            ? QStringLiteral("The fill could not be recorded: %1").arg(m_log->lastError())
            : m_log->openError();
}

bool FillSession::bringFilledWindowToFront(std::function<void()> done) {
    const int front = m_run.windowToActivate();
    for (int i = 0; i < m_results.size(); ++i) {
        if (m_results[i].position != front || !m_pages[i].backend)
            continue;
        m_pages[i].backend->activate(m_pages[i].targetId,
                                     onceWithin(this, BrowserAnswerTimeoutMs, std::move(done)));
        return true;
    }
    return false;
}

} // namespace formfill
