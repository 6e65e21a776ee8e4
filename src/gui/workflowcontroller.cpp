#include "gui/workflowcontroller.h"

#include "core/formfill/browserwindowlist.h"
#include "core/formfill/fillsession.h"
#include "core/history/taughtforms.h"
#include "core/messages.h"
#include "core/records/editingsession.h"
#include "core/shellhelpers.h"
#include "platform/dialogs.h"

#include <QDir>
#include <QFileInfo>

QString offerBrowserQuestion() {
    return QStringLiteral("No browser is connected for form filling. Open one now?");
}

WorkflowController::WorkflowController(WorkflowHost host, FillFrontEnd fill, QObject* parent)
    : QObject(parent)
    , m_host(std::move(host))
    , m_fill(std::move(fill)) {
    setObjectName(QStringLiteral("WorkflowController"));
}

WorkflowController::~WorkflowController() = default;

bool askToSaveChanges(const EditingSession& session, Dialogs& dialogs,
                      const std::function<bool()>& save) {
    if (!session.hasChanges())
        return true;
    switch (askYesNoCancel(dialogs, saveChangesQuestion())) {
    case DialogButton::Yes:
        return !save || save();
    case DialogButton::No:
        return true;
    default:
        return false;
    }
}

bool WorkflowController::saveChangesFirst() {
    return !m_host.saveChangesFirst || m_host.saveChangesFirst();
}

// The chosen export path, or empty text when the user cancelled the dialog
// or declined to overwrite.
QString WorkflowController::chooseExportPath(const QString& caption, const QString& name,
                                             const QString& filter) {
    FileDialogRequest request;
    request.caption = caption;
    request.proposedPath = joinPath(m_host.documentsFolder, name);
    request.filter = filter;
    const QString path = m_host.dialogs.saveFileName(request);
    if (path.isEmpty())
        return {};
    if (QFileInfo::exists(path) && !confirmYesNo(m_host.dialogs, overwriteFileQuestion()))
        return {};
    return path;
}

ExchangeOutcome WorkflowController::exportPad(const QString& padmapUrl, const QLocale& locale,
                                              PadVersion version, const PadIdentity& identity) {
    const EditingSession& session = m_host.session;
    if (!saveChangesFirst() || !session.hasCurrent())
        return ExchangeOutcome::Cancelled;
    const ProductRecord& record = session.current();
    const QString path =
        chooseExportPath(QStringLiteral("Export PAD file"),
                         padProposedName(record.text(Field::ProductName)), padFileFilter());
    if (path.isEmpty())
        return ExchangeOutcome::Cancelled;
    const bool written = writePadFile(record, padmapUrl, path, locale, version, identity);
    showMessage(m_host.dialogs, written ? padWrittenMessage() : padNotWrittenMessage());
    return written ? ExchangeOutcome::Done : ExchangeOutcome::Failed;
}

ExchangeOutcome WorkflowController::exportCsv() {
    if (!saveChangesFirst())
        return ExchangeOutcome::Cancelled;
    const QString path = chooseExportPath(QStringLiteral("Export all as CSV file"),
                                          QStringLiteral("products.csv"), csvFileFilter());
    if (path.isEmpty())
        return ExchangeOutcome::Cancelled;
    const bool written = writeCsvFile(m_host.session.records(), path);
    showMessage(m_host.dialogs, written ? csvWrittenMessage() : csvNotWrittenMessage());
    return written ? ExchangeOutcome::Done : ExchangeOutcome::Failed;
}

ExchangeOutcome WorkflowController::importPad() {
    if (!saveChangesFirst())
        return ExchangeOutcome::Cancelled;
    FileDialogRequest request;
    request.caption = QStringLiteral("Import PAD file");
    request.proposedPath = m_host.documentsFolder;
    request.filter = padFileFilter();
    const QString path = m_host.dialogs.openFileName(request);
    if (path.isEmpty())
        return ExchangeOutcome::Cancelled;
    const PadFileContent file = readPadFile(path);
    switch (file.status) {
    case PadFileContent::Status::Missing:
        showMessage(m_host.dialogs, QStringLiteral("File does not exist."));
        return ExchangeOutcome::Failed;
    case PadFileContent::Status::Unreadable:
        showMessage(m_host.dialogs,
                    QStringLiteral("Cannot read the file %1.").arg(QDir::toNativeSeparators(path)));
        return ExchangeOutcome::Failed;
    case PadFileContent::Status::NoProgramName:
        showMessage(m_host.dialogs, QStringLiteral("Program name not found"));
        return ExchangeOutcome::Failed;
    case PadFileContent::Status::Read:
        break;
    }
    // The name as the record holds it is the one asked about and shown.
    if (!file.nameNote.isEmpty())
        showMessage(m_host.dialogs, file.nameNote);
    EditingSession& session = m_host.session;
    if (findProductByName(session.records(), file.name) > 0) {
        if (!confirmYesNo(m_host.dialogs, productExistsQuestion(file.name)))
            return ExchangeOutcome::Cancelled;
    } else if (session.records().isFull()) {
        showMessage(m_host.dialogs, tableFullMessage());
        return ExchangeOutcome::Failed;
    }
    const PadImport imported = ::importPad(session, file);
    if (!imported.imported)
        return ExchangeOutcome::Failed;
    if (m_host.showImported)
        m_host.showImported(imported.texts);
    session.markEdited();
    return ExchangeOutcome::Done;
}

void WorkflowController::fill() {
    if (m_filling || !m_fill.windows)
        return;
    m_filling = true;
    emit fillStarted();
    // Titles change without an event: bring them up to date first.
    formfill::refreshWindowList(*m_fill.windows, this, formfill::BrowserAnswerTimeoutMs,
                                [this] { chooseAndFill(); });
}

void WorkflowController::chooseAndFill() {
    formfill::BrowserWindowList& windows = *m_fill.windows;
    const int count = windows.count();
    if (count == 0) {
        showMessage(m_host.dialogs, formfill::noBrowserWindowsMessage());
        const bool connected = m_fill.browserConnected && m_fill.browserConnected();
        if (!connected && m_fill.openBrowser &&
            confirmYesNo(m_host.dialogs, offerBrowserQuestion()))
            m_fill.openBrowser();
        endFill();
        return;
    }
    WindowChoice choice{{0}, 1};
    if (count > 1) {
        const std::optional<WindowChoice> chosen =
            m_fill.chooser ? m_fill.chooser->chooseWindows() : std::nullopt;
        if (!chosen) {
            endFill();
            return;
        }
        choice = *chosen;
    }
    const formfill::FillSettings settings =
        m_fill.settings ? m_fill.settings() : formfill::FillSettings{};
    const EditorTexts texts = m_host.editorTexts ? m_host.editorTexts() : EditorTexts{};
    m_session =
        new formfill::FillSession(windows, choice.positions, texts, settings, QLocale(), this);
    if (SubmissionLog* log = m_fill.submissionLog ? m_fill.submissionLog() : nullptr)
        m_session->recordInto(log, m_fill.browserName ? m_fill.browserName() : QString());
    FillProgressView* progress = m_fill.progress;
    m_showProgress = settings.showFillProgress;
    if (progress && m_showProgress) {
        connect(m_session, &formfill::FillSession::fieldsFilled, this,
                [progress](int filled) { progress->setFieldsFilled(filled); });
        connect(m_session, &formfill::FillSession::fieldsRefused, this,
                [progress](int refused) { progress->setFieldsRefused(refused); });
        connect(m_session, &formfill::FillSession::fieldsLeftAlone, this,
                [progress](int leftAlone) { progress->setFieldsLeftAlone(leftAlone); });
        connect(m_session, &formfill::FillSession::windowsProcessed, this,
                [progress](int processed) { progress->setWindowsProcessed(processed); });
        connect(m_session, &formfill::FillSession::noteAdded, this,
                [progress](const QString& note) { progress->addNote(note); });
        connect(m_session, &formfill::FillSession::windowDone, this,
                [progress](const formfill::WindowFillResult& result) {
                    if (result.outcome == formfill::WindowFillResult::Outcome::Left)
                        progress->addNote(formfill::windowOutcomeMessage(result));
                });
        progress->startRun(choice.listed, int(choice.positions.size()));
    }
    if (progress)
        progress->setBusy(true);
    // Queued: the session ends inside the browser connection's message
    // handler, and the questions that follow must not hold back its messages.
    connect(m_session, &formfill::FillSession::finished, this,
            &WorkflowController::onFillSessionFinished, Qt::QueuedConnection);
    m_session->start();
}

void WorkflowController::onFillSessionFinished() {
    const bool shown = m_showProgress;
    FillProgressView* progress = m_fill.progress;
    const int moved = m_session->state().totalMoved;
    if (progress) {
        progress->setBusy(false);
        if (shown) {
            if (moved > 0)
                progress->addNote(formfill::fieldsMovedMessage(moved));
            progress->finishRun();
        }
    }
    // Without the counts on screen, what they would have said is told.
    if (!shown) {
        QStringList told;
        for (const formfill::WindowFillResult& r : m_session->leftWindows())
            told << formfill::windowOutcomeMessage(r);
        if (moved > 0)
            told << formfill::fieldsMovedMessage(moved);
        if (!told.isEmpty())
            showMessage(m_host.dialogs, told.join(QLatin1Char('\n')));
    }
    if (m_session->padWarningDue())
        showMessage(m_host.dialogs, formfill::padSkippedMessage());
    auto bringToFront = [this] {
        if (!m_session || !m_session->bringFilledWindowToFront([this] { endFill(); }))
            endFill();
    };
    if (progress && shown)
        progress->whenClosed(bringToFront);
    else
        bringToFront();
}

void WorkflowController::learnFromWindow() {
    if (m_filling || !m_fill.windows)
        return;
    m_filling = true;
    emit fillStarted();
    formfill::refreshWindowList(*m_fill.windows, this, formfill::BrowserAnswerTimeoutMs,
                                [this] { chooseAndLearn(); });
}

void WorkflowController::chooseAndLearn() {
    formfill::BrowserWindowList& windows = *m_fill.windows;
    if (windows.count() == 0) {
        showMessage(m_host.dialogs, formfill::noBrowserWindowsMessage());
        endFill();
        return;
    }
    int position = 0;
    if (windows.count() > 1) {
        const std::optional<WindowChoice> chosen =
            m_fill.chooser ? m_fill.chooser->chooseWindows() : std::nullopt;
        if (!chosen || chosen->positions.isEmpty()) {
            endFill();
            return;
        }
        position = chosen->positions.constFirst();
    }
    const std::shared_ptr<formfill::FillDocument> document = windows.document(position);
    if (!document) {
        endFill();
        return;
    }
    const QString address = windows.at(position).handle.page.url;
    document->setEvidenceWanted(true);
    QPointer<WorkflowController> self(this);
    document->snapshot([self, document, address](formfill::Snapshot snapshot) {
        document->close();
        if (!self)
            return;
        // Queued: the answer comes from inside the browser connection's
        // message handler, and the question that follows must not hold it.
        QMetaObject::invokeMethod(
            self,
            [self, snapshot = std::move(snapshot), address] {
                if (self)
                    self->keepLearned(snapshot, address);
            },
            Qt::QueuedConnection);
    });
}

void WorkflowController::keepLearned(const formfill::Snapshot& snapshot, const QString& address) {
    if (snapshot.status != formfill::Snapshot::Status::Ok) {
        showMessage(m_host.dialogs, snapshot.error.isEmpty()
                                        ? QStringLiteral("The page could not be read.")
                                        : snapshot.error);
        endFill();
        return;
    }
    const formfill::FillSettings settings =
        m_fill.settings ? m_fill.settings() : formfill::FillSettings{};
    const EditorTexts texts = m_host.editorTexts ? m_host.editorTexts() : EditorTexts{};
    const QList<LearnedForm> forms = ::learnFromPage(
        address, snapshot, formfill::fillTexts(texts, QLocale()), settings.recognition);
    if (forms.isEmpty()) {
        showMessage(m_host.dialogs, nothingToLearnMessage());
        endFill();
        return;
    }
    SubmissionLog* log = m_fill.submissionLog ? m_fill.submissionLog() : nullptr;
    const QString summary = learnedSummary(forms, [](const QString& text) { return text; });
    if (log && confirmYesNo(m_host.dialogs,
                            summary + QStringLiteral("\nKeep what was learned? The next fill of "
                                                     "this form puts it first."))) {
        if (!log->keepTaught(taughtRows(forms, QDate::currentDate())))
            showMessage(
                m_host.dialogs,
                QStringLiteral("What was learned could not be kept: %1").arg(log->lastError()));
    }
    endFill();
}

void WorkflowController::endFill() {
    QString error;
    if (m_session) {
        if (m_session->failed())
            error = m_session->failureMessage();
        else
            error = m_session->recordError();
        m_session->deleteLater();
        m_session = nullptr;
    }
    m_filling = false;
    emit fillFinished();
    if (!error.isEmpty())
        showMessage(m_host.dialogs, error);
}
