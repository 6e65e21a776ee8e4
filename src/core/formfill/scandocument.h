// One fill run: the walk over the chosen windows' documents, the writes and
// their counts, and the PAD-field rule. The run is driven by the event loop:
// each document answers through callbacks, and the run reports progress
// through signals, so a window stays responsive while it fills.
#pragma once

#include "core/formfill/fielddecision.h"
#include "core/formfill/fieldrules.h"
#include "core/formfill/fillsettings.h"
#include "platform/filldocument.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSet>

namespace formfill {

// The state of one fill run; reset at its start.
struct FillState {
    int totalFilled = 0;
    int totalRefused = 0; // counted fields whose page did not take the value
    // Recognised fields not written for a reason (read-only, no option
    // matches, empty in the record...).
    int totalLeftAlone = 0;
    int documentFilled = 0;
    bool padFirstInDocument = false;
    bool anyPadSkipped = false;
    int windowsProcessed = 0;
    int firstFilledWindow = -1;
    // Counted fields not written because the page moved them since it was
    // read and they were not found again.
    int totalMoved = 0;
};

// A window whose page left for another address (or was reloaded) between
// its snapshot and the end of its write: what was written there is lost.
struct PageLeft {
    int position = 0; // in the window list, as when the run started
    QString address;  // where it went
    int written = 0;  // counted fields written into it before it left
};

// One chosen window: its position in the window list when the run started,
// and its document.
struct FillWindow {
    int position = 0;
    std::shared_ptr<FillDocument> document;
    QString address{}; // the page's address when the run began
};

// A write the walk decided on, in document order.
struct PlannedWrite {
    WriteItem item;
    FieldKind kind = FieldKind::None;
    bool counted = false; // inputs and text areas; selection lists are not counted
};

// The writes of the snapshot's decisions (see decideFields), in document
// order. By NAME and TYPE: every recognised input and text area whose value
// is not empty, and every recognised selection list (even with an empty
// value); in either way never a read-only or disabled field.
QList<PlannedWrite> planWrites(const Snapshot& snapshot, const EditorTexts& texts,
                               Recognition recognition = Recognition::Names);
QList<PlannedWrite> planWrites(const QList<FieldDecision>& decisions);

// How many of the decisions recognised a field and left it alone for a
// reason.
int leftAloneCount(const QList<FieldDecision>& decisions);

// The writes of a later snapshot of a page already written: those of the
// fields that appeared since (whose key is not in `handled`), in document
// order; `handled` takes their keys, so that each is written once. A field
// without a key is never written again. `outside` gets, for each write,
// whether its field is outside any form.
QList<PlannedWrite> growthWrites(const Snapshot& later, const QList<FieldDecision>& decisions,
                                 QSet<int>& handled, QList<bool>* outside = nullptr);

class FillRun : public QObject {
    Q_OBJECT
public:
    // `texts` are the editor's texts with the date control's text in
    // FileDate (see fillTexts).
    FillRun(QList<FillWindow> windows, EditorTexts texts, FillSettings settings,
            QObject* parent = nullptr);

    // Walks the windows in order. Returns at once; `finished` follows, also
    // when a document fails.
    void start();

    const FillState& state() const { return m_state; }
    // Whether an error ended the run early, and that error in plain words.
    bool failed() const { return !m_error.isEmpty(); }
    QString error() const { return m_error; }
    // The PAD message is due: a page was cut short and warnings are on.
    bool padWarningDue() const { return m_state.anyPadSkipped && m_settings.padWarnings; }
    // The window to bring to the front afterwards, or -1.
    int windowToActivate() const;
    // The positions of the windows that closed during the run, in the order
    // they were walked. They count as processed; the run goes on without
    // them.
    QList<int> closedWindows() const { return m_closed; }
    // What the user should know of the run beyond its counts (a message a
    // page showed ...), in the order it happened.
    QStringList notes() const { return m_notes; }
    // The windows whose page left during the run, in the order they were
    // walked. They count as processed, their fields not as filled; the run
    // goes on without them.
    QList<PageLeft> leftPages() const { return m_left; }

signals:
    void windowStarted(int position);
    // totalFilled changed.
    void fieldsFilled(int totalFilled);
    // totalRefused changed.
    void fieldsRefused(int totalRefused);
    // totalLeftAlone changed.
    void fieldsLeftAlone(int totalLeftAlone);
    // totalMoved changed.
    void fieldsMoved(int totalMoved);
    // A window's walk ended; windowsProcessed changed.
    void windowProcessed(int windowsProcessed);
    // A note was added (see notes).
    void noted(const QString& note);
    void finished();

private:
    bool usesTaughtFields() const;
    void nextWindow();
    void scanDocument(int listIndex);
    void onSnapshot(const Snapshot& snapshot);
    QList<FieldDecision> decide(const Snapshot& snapshot) const;
    // The plan is written: the window ends, or is read again while fields
    // may still appear on it.
    void planWritten();
    void readAgainLater();
    void onGrowthSnapshot(const Snapshot& snapshot);
    void sendNextBatch();
    void onWritten(int first, int count, const WriteResult& result);
    void writeFieldValue(const PlannedWrite& write);
    void endWindow();
    // The page of the current window is gone (closed, or left for another
    // address): what was counted for it no longer stands.
    void forgetWindowFields();
    void fail(const QString& message);

    QList<FillWindow> m_windows;
    EditorTexts m_texts;
    FillSettings m_settings;
    FillState m_state;
    QString m_error;
    QList<int> m_closed;
    QStringList m_notes;
    QList<PageLeft> m_left;
    int m_current = -1;
    QList<PlannedWrite> m_plan;
    QList<bool> m_planOutside; // per planned write: its field is outside any form
    int m_planPos = 0;
    bool m_done = false;
    // The fields of the current window planned for writing, by key, and
    // whether (and since when) the window is watched for new ones.
    QSet<int> m_handled;
    bool m_mayGrow = false;
    bool m_watching = false;
    QElapsedTimer m_watchClock;
    QString m_documentStamp;
    int m_documentOutside = 0; // counted fields written outside any form
};

// The messages of the Fill command.
QString noBrowserWindowsMessage();
// The note for a message (alert, confirm, prompt) a page showed during the
// fill, with its text.
QString pageMessageNote(const QString& message);
QString padSkippedMessage();
// "The page left for other.html during the fill; 5 fields were written
// before it left": the address's last path part, or the address.
QString pageLeftMessage(const QString& address, int written);
// "12 fields moved before they could be written".
QString fieldsMovedMessage(int moved);
// "6 fields of this page are outside any form; the page will not send them".
QString outsideFormMessage(int fields);
// What `form-fields --explain` says of elements that may hold a closed
// shadow root.
QString closedShadowRootsMessage(int hosts);

} // namespace formfill
