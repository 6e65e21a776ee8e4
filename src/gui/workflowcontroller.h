// The window's side of the program's workflows: it asks the window's
// questions (save changes first?, replace the record of the same name?,
// which windows to fill, the PAD warning) around the core operations of the
// fill and of PAD and CSV exchange, and shows their results. It holds no
// widget: the window hands in its dialogs, the window chooser and the
// progress view, so tests drive it with doubles.
#pragma once

#include "core/exchange/exchangeflows.h"
#include "core/formfill/fillsettings.h"
#include "core/records/editortexts.h"

#include <QList>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

class Clock;
class Dialogs;
class RecordTable;
class SubmissionLog;

namespace formfill {
class BrowserWindowList;
class FillSession;
} // namespace formfill

// The windows the user chose to fill, and how many were listed to choose
// from.
struct WindowChoice {
    QList<int> positions; // window positions, ascending
    int listed = 0;
};

// Lets the user choose among several open windows.
class WindowChooser {
public:
    virtual ~WindowChooser() = default;
    // Shows the choice and returns it; nothing when the user cancelled.
    virtual std::optional<WindowChoice> chooseWindows() = 0;
};

// What the user sees of a fill: a busy pointer while it lasts, and (when
// the settings ask for it) a window with the counts that stays until the
// user closes it.
class FillProgressView {
public:
    virtual ~FillProgressView() = default;
    virtual void setBusy(bool busy) = 0;
    // Shows the counts for a new fill: `listed` windows open, `selected` to
    // fill, nothing processed or filled yet.
    virtual void startRun(int listed, int selected) = 0;
    virtual void setWindowsProcessed(int processed) = 0;
    virtual void setFieldsFilled(int filled) = 0;
    // Fields whose page did not take the value written.
    virtual void setFieldsRefused(int refused) = 0;
    // Recognised fields left alone for a reason.
    virtual void setFieldsLeftAlone(int leftAlone) = 0;
    // Something the user should know of the fill beyond its counts (a
    // message a page showed ...); shown below the counts.
    virtual void addNote(const QString& note) = 0;
    // The fill has ended; the user may close the counts now.
    virtual void finishRun() = 0;
    // Calls `closed` once the user has closed the counts (at once when they
    // are not shown).
    virtual void whenClosed(std::function<void()> closed) = 0;
};

// The one "Data has been changed.  Save changes?" step before work that
// reads the file or leaves the program: asked only when the session has
// changes; Yes runs `save` (storing the editor and writing the file), No
// goes on unsaved. True when the work may go on: not after Cancel, nor
// after a save that failed.
bool askToSaveChanges(const EditingSession& session, Dialogs& dialogs,
                      const std::function<bool()>& save);

// What the controller needs from the main window.
struct WorkflowHost {
    EditingSession& session;
    Dialogs& dialogs;
    // The window's one "save changes?" step: asks when the table has
    // changed and saves on Yes; false stops the work (Cancel, or a save
    // that failed).
    std::function<bool()> saveChangesFirst;
    // The editor's current texts, unsaved edits included.
    std::function<EditorTexts()> editorTexts;
    // Puts imported texts into the editor (see WorkflowController::importPad).
    std::function<void(const EditorTexts&)> showImported;
    // The folder of the proposed export file names.
    QString documentsFolder;
};

// The window's parts of the fill; without them the fill does nothing.
struct FillFrontEnd {
    formfill::BrowserWindowList* windows = nullptr;
    WindowChooser* chooser = nullptr;
    FillProgressView* progress = nullptr;
    std::function<formfill::FillSettings()> settings;
    std::function<bool()> browserConnected;
    // Starts a browser of the program's own.
    std::function<void()> openBrowser;
    // The record of submissions each fill goes into (none: not recorded),
    // and the name of the browser filled.
    std::function<SubmissionLog*()> submissionLog{};
    std::function<QString()> browserName{};
};

// The question that offers to start a browser when none is connected.
QString offerBrowserQuestion();

class WorkflowController : public QObject {
    Q_OBJECT
public:
    explicit WorkflowController(WorkflowHost host, FillFrontEnd fill = {},
                                QObject* parent = nullptr);
    ~WorkflowController() override;

    // The save question of a changed table: true when the work may go on
    // (saved, or the user said No); false when the user cancelled or the
    // save failed.
    bool saveChangesFirst();

    // The "Export PAD file" button: asks to save a changed table (a failed
    // save stops it), proposes the file, asks before overwriting, writes
    // the current record as it stands in the table and reports the result.
    ExchangeOutcome exportPad(const QString& padmapUrl, const QLocale& locale = QLocale(),
                              PadVersion version = PadVersion::V311,
                              const PadIdentity& identity = {});

    // The "Import PAD file" button: asks to save a changed table, lets the
    // user choose a file, asks before the record of the same name is
    // replaced, imports it (the record becomes the current one) and hands
    // the texts to showImported, which puts them into the controls, makes
    // program-list line currentIndex - 1 the product name (appending a line
    // when the table grew) and focuses the product name. Then dataChanged
    // and recordEdited are set. Done means the PAD Files dialog closes with
    // OK and the window shows padImportedMessage().
    ExchangeOutcome importPad();

    // Misc > "Export all as CSV file": as exportPad, for every record.
    ExchangeOutcome exportCsv();

    // The Fill button: brings the window list up to date, lets the user
    // choose the windows when several are open, and fills them from the
    // editor's texts. Returns at once; fillFinished follows. A press while
    // a fill runs is ignored.
    void fill();
    bool isFilling() const { return m_filling; }

    // Misc > "Learn from this page": reads the chosen window's page,
    // corrected by hand after a fill, shows which of its fields hold which
    // of the editor's values and, when the user agrees, keeps that in the
    // record of submissions for the next fill of that form. Returns at once;
    // fillStarted and fillFinished frame it as they frame a fill.
    void learnFromWindow();

signals:
    void fillStarted();
    // The fill is over: counts closed, the filled window in front. An error
    // that ended it early is shown after this, once the window's controls
    // are back.
    void fillFinished();

private:
    void chooseAndLearn();
    void keepLearned(const formfill::Snapshot& snapshot, const QString& address);
    QString chooseExportPath(const QString& caption, const QString& name, const QString& filter);
    void chooseAndFill();
    void onFillSessionFinished();
    void endFill();

    WorkflowHost m_host;
    FillFrontEnd m_fill;
    QPointer<formfill::FillSession> m_session;
    bool m_filling = false;
    bool m_showProgress = false;
};
