#include "core/formfill/scandocument.h"

#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <utility>

namespace formfill {

QList<PlannedWrite> planWrites(const QList<FieldDecision>& decisions) {
    QList<PlannedWrite> plan;
    plan.reserve(decisions.size());
    for (const FieldDecision& d : decisions)
        if (d.write)
            plan.append({d.item, d.kind, d.counted});
    return plan;
}

QList<PlannedWrite> planWrites(const Snapshot& snapshot, const EditorTexts& texts,
                               Recognition recognition) {
    return planWrites(decideFields(snapshot, texts, recognition));
}

int leftAloneCount(const QList<FieldDecision>& decisions) {
    int n = 0;
    for (const FieldDecision& d : decisions)
        if (d.kind != FieldKind::None && !d.write && !d.reason.isEmpty() &&
            d.reason != emptyInRecordReason())
            ++n;
    return n;
}

QList<PlannedWrite> growthWrites(const Snapshot& later, const QList<FieldDecision>& decisions,
                                 QSet<int>& handled, QList<bool>* outside) {
    QList<PlannedWrite> plan;
    for (const FieldDecision& d : decisions) {
        if (!d.write || d.element < 0 || d.element >= later.elements.size())
            continue;
        const ElementSnapshot& e = later.elements[d.element];
        if (e.key <= 0 || handled.contains(e.key))
            continue;
        handled.insert(e.key);
        plan.append({d.item, d.kind, d.counted});
        if (outside)
            outside->append(e.outsideForm);
    }
    return plan;
}

FillRun::FillRun(QList<FillWindow> windows, EditorTexts texts, FillSettings settings,
                 QObject* parent)
    : QObject(parent)
    , m_windows(std::move(windows))
    , m_texts(std::move(texts))
    , m_settings(settings) {}

void FillRun::start() {
    m_state = FillState{};
    m_error.clear();
    m_closed.clear();
    m_notes.clear();
    m_left.clear();
    m_current = -1;
    m_done = false;
    // Let the caller show its progress before the first page is read.
    QTimer::singleShot(0, this, &FillRun::nextWindow);
}

bool FillRun::usesTaughtFields() const {
    return m_settings.taught &&
           (m_settings.recognition == Recognition::Smart || m_settings.useTaughtFields);
}

int FillRun::windowToActivate() const {
    if (m_state.windowsProcessed > 0 && m_state.totalFilled > 0)
        return m_state.firstFilledWindow;
    return -1;
}

void FillRun::nextWindow() {
    if (m_done)
        return;
    ++m_current;
    if (m_current >= m_windows.size()) {
        m_done = true;
        emit finished();
        return;
    }
    m_state.padFirstInDocument = false;
    m_state.documentFilled = 0;
    emit windowStarted(m_windows[m_current].position);
    scanDocument(m_current);
}

void FillRun::scanDocument(int listIndex) {
    const std::shared_ptr<FillDocument>& document = m_windows[listIndex].document;
    if (!document) {
        endWindow();
        return;
    }
    document->setEvidenceWanted(
        m_settings.recognition == Recognition::Smart ||
        (usesTaughtFields() && m_settings.taught->knowsSite(m_windows[listIndex].address)));
    QPointer<FillRun> self(this);
    document->snapshot([self](Snapshot snapshot) {
        if (self)
            self->onSnapshot(snapshot);
    });
}

void FillRun::onSnapshot(const Snapshot& snapshot) {
    switch (snapshot.status) {
    case Snapshot::Status::Closed:
        m_closed.append(m_windows[m_current].position);
        endWindow();
        return;
    case Snapshot::Status::NoDocument:
        endWindow();
        return;
    case Snapshot::Status::NotHtml:
    case Snapshot::Status::Failed:
        fail(snapshot.error);
        return;
    case Snapshot::Status::Ok:
        break;
    }
    // Parts of the page the reading could not enter (frames the browser
    // kept closed); the user reads them with the page's messages.
    for (const QString& note : snapshot.notes) {
        m_notes.append(note);
        emit noted(note);
    }
    const QList<FieldDecision> decisions = decide(snapshot);
    m_plan = planWrites(decisions);
    m_planOutside.clear();
    m_handled.clear();
    m_mayGrow = snapshot.mayGrow;
    m_watching = false;
    m_documentStamp = snapshot.documentStamp;
    m_documentOutside = 0;
    for (const FieldDecision& d : decisions) {
        if (!d.write)
            continue;
        const bool known = d.element >= 0 && d.element < snapshot.elements.size();
        m_planOutside.append(known && snapshot.elements[d.element].outsideForm);
        if (known && snapshot.elements[d.element].key > 0)
            m_handled.insert(snapshot.elements[d.element].key);
        else
            m_mayGrow = false; // fields it cannot tell apart are not watched for
    }
    if (const int leftAlone = leftAloneCount(decisions)) {
        m_state.totalLeftAlone += leftAlone;
        emit fieldsLeftAlone(m_state.totalLeftAlone);
    }
    m_planPos = 0;
    sendNextBatch();
}

QList<FieldDecision> FillRun::decide(const Snapshot& snapshot) const {
    const TaughtFields taught =
        usesTaughtFields() ? m_settings.taught->taughtFields(m_windows[m_current].address, snapshot)
                           : TaughtFields{};
    return decideFields(snapshot, m_texts, m_settings.recognition, taught);
}

// A page that runs scripts may add fields once written (a choice that
// reveals the version and download fields): it is read again for a short
// while, and what appeared is written once. The watch has a fixed end, so
// a page that keeps adding fields does not keep the fill running.
void FillRun::planWritten() {
    if (!m_watching) {
        if (!m_mayGrow || m_settings.growthWatchMs <= 0) {
            endWindow();
            return;
        }
        m_watching = true;
        m_watchClock.start();
    }
    if (m_watchClock.elapsed() >= m_settings.growthWatchMs) {
        endWindow();
        return;
    }
    readAgainLater();
}

void FillRun::readAgainLater() {
    const qint64 left = m_settings.growthWatchMs - m_watchClock.elapsed();
    const int wait = int(std::clamp<qint64>(left, 0, std::max(1, m_settings.growthPollMs)));
    const int listIndex = m_current;
    QTimer::singleShot(wait, this, [this, listIndex] {
        if (m_done || listIndex != m_current)
            return;
        QPointer<FillRun> self(this);
        m_windows[m_current].document->snapshot([self](Snapshot snapshot) {
            if (self)
                self->onGrowthSnapshot(snapshot);
        });
    });
}

void FillRun::onGrowthSnapshot(const Snapshot& snapshot) {
    if (m_done)
        return;
    // A page gone, or another document in the window (the user sent the
    // form): what was written stands, and nothing more is.
    if (snapshot.status != Snapshot::Status::Ok ||
        (!m_documentStamp.isEmpty() && snapshot.documentStamp != m_documentStamp)) {
        endWindow();
        return;
    }
    m_planOutside.clear();
    m_plan = growthWrites(snapshot, decide(snapshot), m_handled, &m_planOutside);
    m_planPos = 0;
    sendNextBatch();
}

// Writes go out in as few batches as the PAD rule allows: while nothing has
// been counted on this page, a batch ends at a PAD field, because whether
// the page goes on depends on that field being the first one written.
void FillRun::sendNextBatch() {
    if (m_planPos >= m_plan.size()) {
        planWritten();
        return;
    }
    int end = int(m_plan.size());
    if (m_settings.skipAfterPadFile && m_state.documentFilled == 0) {
        for (int i = m_planPos; i < m_plan.size(); ++i)
            if (m_plan[i].kind == FieldKind::PadFile) {
                end = i + 1;
                break;
            }
    }
    QList<WriteItem> items;
    items.reserve(end - m_planPos);
    for (int i = m_planPos; i < end; ++i)
        items.append(m_plan[i].item);
    const int first = m_planPos;
    const int count = end - m_planPos;
    m_planPos = end;
    QPointer<FillRun> self(this);
    m_windows[m_current].document->write(items, [self, first, count](WriteResult result) {
        if (self)
            self->onWritten(first, count, result);
    });
}

void FillRun::onWritten(int first, int count, const WriteResult& result) {
    // The page's messages were dismissed; the user reads them here.
    for (const QString& message : result.pageMessages) {
        m_notes.append(pageMessageNote(message));
        emit noted(m_notes.constLast());
    }
    if (!result.ok) {
        fail(result.error);
        return;
    }
    if (result.closed) {
        m_closed.append(m_windows[m_current].position);
        forgetWindowFields();
        endWindow();
        return;
    }
    if (!result.leftFor.isEmpty()) {
        int written = m_state.documentFilled;
        for (int k = 0; k < count && k < result.outcomes.size(); ++k)
            if (m_plan[first + k].counted && result.outcomes[k] == WriteOutcome::Written)
                ++written;
        m_left.append({m_windows[m_current].position, result.leftFor, written});
        forgetWindowFields();
        endWindow();
        return;
    }
    int moved = 0;
    for (int k = 0; k < count; ++k) {
        // An element the page changed or refused is skipped, as any other
        // error confined to one element.
        if (k >= result.outcomes.size())
            continue;
        const PlannedWrite& w = m_plan[first + k];
        if (!w.counted)
            continue;
        if (result.outcomes[k] == WriteOutcome::Refused) {
            // Not filled: counted apart, so that the user knows to check.
            emit fieldsRefused(++m_state.totalRefused);
            continue;
        }
        if (result.outcomes[k] == WriteOutcome::Moved)
            ++moved;
        if (result.outcomes[k] != WriteOutcome::Written)
            continue;
        writeFieldValue(w);
        if (first + k < m_planOutside.size() && m_planOutside[first + k])
            ++m_documentOutside;
        if (w.kind == FieldKind::PadFile && m_settings.skipAfterPadFile) {
            m_state.padFirstInDocument = m_state.documentFilled == 1;
            if (m_state.padFirstInDocument) {
                // Batches end at a PAD field while nothing was counted, so
                // nothing after this one was written.
                break;
            }
        }
    }
    if (moved > 0) {
        m_state.totalMoved += moved;
        emit fieldsMoved(m_state.totalMoved);
    }
    if (m_state.padFirstInDocument) {
        endWindow();
        return;
    }
    sendNextBatch();
}

void FillRun::forgetWindowFields() {
    m_documentOutside = 0;
    if (m_state.documentFilled == 0)
        return;
    m_state.totalFilled -= m_state.documentFilled;
    m_state.documentFilled = 0;
    emit fieldsFilled(m_state.totalFilled);
}

void FillRun::writeFieldValue(const PlannedWrite&) {
    ++m_state.documentFilled;
    ++m_state.totalFilled;
    emit fieldsFilled(m_state.totalFilled);
}

void FillRun::endWindow() {
    FillWindow& w = m_windows[m_current];
    if (w.document)
        w.document->close();
    if (m_state.padFirstInDocument)
        m_state.anyPadSkipped = true;
    if (m_documentOutside > 0) {
        m_notes.append(outsideFormMessage(std::exchange(m_documentOutside, 0)));
        emit noted(m_notes.constLast());
    }
    m_watching = false;
    if (m_state.firstFilledWindow == -1 && m_state.totalFilled > 0)
        m_state.firstFilledWindow = w.position;
    ++m_state.windowsProcessed;
    emit windowProcessed(m_state.windowsProcessed);
    QTimer::singleShot(0, this, &FillRun::nextWindow);
}

void FillRun::fail(const QString& message) {
    if (m_windows[m_current].document)
        m_windows[m_current].document->close();
    m_error = message.isEmpty() ? QStringLiteral("The page could not be filled.") : message;
    m_done = true;
    emit finished();
}

QString noBrowserWindowsMessage() {
    return QStringLiteral("No browser windows are open.\n\nYou need to navigate to a "
                          "web page containing a \"software submit\" form.");
}

QString pageMessageNote(const QString& message) {
    const QString text = message.simplified();
    if (text.isEmpty())
        return QStringLiteral("The page showed a message without text.");
    return QStringLiteral("The page showed a message: %1").arg(text);
}

QString pageLeftMessage(const QString& address, int written) {
    const QString fileName = QUrl(address).fileName();
    return QStringLiteral("The page left for %1 during the fill; %2 before it left")
        .arg(fileName.isEmpty() ? address : fileName,
             written == 1 ? QStringLiteral("1 field was written")
                          : QStringLiteral("%1 fields were written").arg(written));
}

QString fieldsMovedMessage(int moved) {
    return moved == 1 ? QStringLiteral("1 field moved before it could be written")
                      : QStringLiteral("%1 fields moved before they could be written").arg(moved);
}

QString outsideFormMessage(int fields) {
    return fields == 1 ? QStringLiteral("1 field of this page is outside any form; the page will "
                                        "not send it")
                       : QStringLiteral("%1 fields of this page are outside any form; the page "
                                        "will not send them")
                             .arg(fields);
}

QString closedShadowRootsMessage(int hosts) {
    return hosts == 1 ? QStringLiteral("1 element of this page may hold a closed shadow root; "
                                       "fields inside it cannot be reached")
                      : QStringLiteral("%1 elements of this page may hold closed shadow roots; "
                                       "fields inside them cannot be reached")
                            .arg(hosts);
}

QString padSkippedMessage() {
    return QStringLiteral("PAD file inserted! At least one of the filled forms contained a PAD "
                          "file field as the first field on the form, so the remaining fields "
                          "on that form were skipped.");
}

} // namespace formfill
