// The main window: a one-record-at-a-time editor over an editing session,
// with the buttons of the program's other commands. Handlers stay thin: they
// move control texts in and out as EditorTexts and call the session and the
// settings code; the session holds the records and their rules.
#pragma once

#include "core/records/editingsession.h"
#include "core/records/editortexts.h"
#include "core/settings.h"
#include "gui/editorfields.h"

#include <QHash>
#include <QMainWindow>
#include <memory>

class Clipboard;
class DateEdit;
class Clock;
class Dialogs;
class Shell;
class SettingsStore;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class ReportMessageWindow;
class SubmissionLog;
class SubmissionsWindow;
class ReleaseCheckWindow;
class Downloader;
class WindowSelectionDialog;
class FillProgressWindow;
namespace formfill {
class BrowserSession;
class BrowserWindowList;
} // namespace formfill
class WorkflowController;

// The company data a new catalogue starts from: the user's own name and
// company as the system knows them.
struct NewRecordDefaults {
    QString author;
    QString company;
};

// What the main window needs from the system, handed in so that tests can
// replace every part. app/main.cpp fills it with the real implementations.
class UrlChecker;
class ProductValidation;

struct MainWindowServices {
    Dialogs& dialogs;
    Shell& shell;
    Clipboard& clipboard;
    SettingsStore& store;
    const Clock& clock;
    NewRecordDefaults newRecordDefaults;
    QString programFolder; // ends in a separator
    QString appDataFolder;
    bool removable = false;
    // The browser whose pages the Fill command fills; none in windows that
    // do not fill.
    formfill::BrowserSession* browser = nullptr;
    // The data folder chosen before the window (--data-dir, or the one the
    // single-instance check locked); empty: the window chooses it.
    QString dataFolder = {};
    // The web checks of the size button and the validation; without one the
    // size button is off and validation skips the address checks.
    UrlChecker* urlChecker = nullptr;
    // The downloads of Misc > "Check download" and "Check hosted PAD file";
    // without one both are off.
    Downloader* downloader = nullptr;
};

class MainWindow final : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(MainWindowServices services, QWidget* parent = nullptr);
    ~MainWindow() override;

    EditingSession& session() { return m_session; }
    Settings& settings() { return m_settings; }
    const QString& dataFolder() const { return m_dataFolder; }
    const QString& dataFilePath() const { return m_dataFilePath; }
    double skinScale() const { return m_skinScale; }

    // The editor's current texts, unsaved edits included.
    EditorTexts editorTexts() const;

    // Record commands, also reached by buttons and keys.
    void storeEditorIntoRecord();
    void showCurrentRecord();
    bool saveRecords();
    bool confirmQuit();
    // The one "save changes?" step of quitting, exporting and importing:
    // asks when the table has changed and saves on Yes. False when the
    // command must stop: the user cancelled, or the save failed.
    bool saveChangesFirst();

    formfill::BrowserWindowList& browserWindows() { return *m_browserWindows; }

    // The record of submissions of the data folder, opened on first use;
    // none when it cannot be opened (the user is told once). With
    // `create` false, none either while the data folder has none yet.
    SubmissionLog* submissionLog(bool create = true);
    // Misc > "Submissions": the sites the shown product was filled into.
    void showSubmissions();
    // Misc > "Check download" and "Check hosted PAD file", on the shown
    // record as the editor holds it.
    void checkDownload();
    void checkHostedPad();

    // Brings the window to the front, restoring it when minimised.
    void bringToFront();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow();
    QHBoxLayout* buildNavigationBar(QList<QWidget*>& tabChain);
    QHBoxLayout* buildEditor(QList<QWidget*>& tabChain);
    QWidget* makeControl(const EditorField& row);
    QLabel* makeLabel(const EditorField& row, QWidget* control);
    QPushButton* makeCompanion(Companion companion);
    void loadSettingsAndRecords();
    void markRecordsUnchanged();
    void saveSettings();
    void checkWindowPosition();
    void applyStayOnTop();
    void refillProgramList();

    void step(EditingSession::Step step);
    void onProgramChosen(int line);
    void commitProductName();
    void addRecord();
    void deleteRecord();
    void sortRecords();
    void saveAndShowDone();
    void showOptions();
    void showPadFiles();
    void fetchFileSize();
    void choosePlatforms();
    void validateProduct();
    void editNotes();
    void showSites();
    void showAbout();
    void copyReport();
    void postReport();
    void exportCsv();
    void fill();
    void openBrowserForFilling();
    void showImported(const EditorTexts& texts);
    void showTexts(const EditorTexts& texts);
    // Selects the shown record's line in the program list and updates the
    // position label.
    void showPosition();
    void makeWorkflows();
    void quit();
    void hideSavedMessage();
    void markEdited();
    void copyControlText(QWidget* control);
    void copyListText(QComboBox* list);
    void openFieldLink(Field field);
    void openHelp();

    bool handleKey(QObject* watched, QKeyEvent* key);
    bool isOwnWidget(QObject* object) const;
    bool isFieldControl(QObject* object) const;

    MainWindowServices m_services;
    EditingSession m_session;
    std::unique_ptr<SubmissionLog> m_submissionLog;
    bool m_submissionLogTried = false;
    bool m_learnAfterFill = false; // "Learn from this page" in the fill's progress window
    SubmissionsWindow* m_submissionsWindow = nullptr;
    ReleaseCheckWindow* m_releaseCheckWindow = nullptr;
    Settings m_settings;
    QString m_dataFolder;
    QString m_dataFilePath;
    QString m_helpFilePath;
    double m_skinScale = 1.0;
    // The file date the date control was given, with its time of day.
    double m_shownFileDate = 0;
    // The shown record's submit type, kept while the list has no line for it.
    QString m_unlistedSubmitType;
    QObject* m_doubleClicked = nullptr; // the control whose double-click is not yet released
    bool m_quitConfirmed = false;
    bool m_destroyed = false;
    bool m_shownOnce = false;
    bool m_showingTexts = false; // control changes now are not the user's edits

    QHash<Field, QWidget*> m_controls;
    QLineEdit* m_productNameEdit = nullptr;
    QPlainTextEdit* m_longDescriptionEdit = nullptr;
    DateEdit* m_fileDateEdit = nullptr;
    QComboBox* m_submitTypeList = nullptr;
    QComboBox* m_programList = nullptr;
    QLabel* m_positionLabel = nullptr;
    QPushButton* m_saveButton = nullptr;
    QPushButton* m_platformsButton = nullptr;
    QPushButton* m_sitesButton = nullptr;
    ProductValidation* m_validation = nullptr;
    QPushButton* m_miscButton = nullptr;
    QMenu* m_miscMenu = nullptr;
    QTimer* m_savedMessageTimer = nullptr;
    ReportMessageWindow* m_reportMessage = nullptr;
    formfill::BrowserWindowList* m_browserWindows = nullptr;
    WindowSelectionDialog* m_windowSelection = nullptr;
    FillProgressWindow* m_fillProgress = nullptr;
    WorkflowController* m_workflows = nullptr;
};
