#include "gui/mainwindow.h"

#include "core/paths/sharedfiles.h"
#include "core/validation/filesizefetch.h"
#include "gui/aboutbox.h"
#include "gui/notesdialog.h"
#include "gui/platformsdialog.h"
#include "gui/sitesdialog.h"
#include "gui/validationreportwindow.h"

#include "core/exchange/report.h"
#include "core/formfill/browserwindowlist.h"
#include "core/formfill/fielddecision.h"
#include "core/history/submissionlog.h"
#include "core/history/taughtforms.h"
#include "core/messages.h"
#include "core/records/datafile.h"
#include "core/records/datafolder.h"
#include "core/records/dateformat.h"
#include "core/records/editorcommands.h"
#include "core/records/editorlists.h"
#include "core/shellhelpers.h"
#include "gui/dateedit.h"
#include "gui/fillprogresswindow.h"
#include "gui/firstpaint.h"
#include "gui/linklabel.h"
#include "gui/optionsdialog.h"
#include "gui/padfilesdialog.h"
#include "gui/plaintext.h"
#include "gui/publishmenu.h"
#include "gui/releasecheckwindow.h"
#include "gui/reportmessagewindow.h"
#include "gui/submissionswindow.h"
#include "gui/windowselectiondialog.h"
#include "gui/workflowcontroller.h"
#include "platform/browsersession.h"
#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/settingsstore.h"
#include "platform/shell.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <functional>
#include <utility>

namespace {

QString latin1(const char* text) {
    return text ? QString::fromLatin1(text) : QString();
}

// Sets a flag for the lifetime of the guard, even when a step throws.
class FlagGuard {
public:
    explicit FlagGuard(bool& flag)
        : m_flag(flag) {
        m_flag = true;
    }
    ~FlagGuard() { m_flag = false; }
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;

private:
    bool& m_flag;
};

QPushButton* makeButton(const char* name, const QString& caption, const char* hint,
                        bool enabled = true) {
    auto* b = new QPushButton(caption);
    b->setObjectName(QString::fromLatin1(name));
    if (hint)
        b->setToolTip(QString::fromUtf8(hint));
    b->setEnabled(enabled);
    b->setAutoDefault(false);
    return b;
}

// The width at which a line field shows `digits` digits whole, measured as
// the field measures its own size hint.
int widthShowing(QLineEdit* edit, int digits) {
    const int textMargin = 2; // QLineEdit's own margin either side of the text
    const QMargins margins = edit->textMargins() + edit->contentsMargins();
    const int text = edit->fontMetrics().horizontalAdvance(QString(digits, QLatin1Char('0'))) +
                     2 * textMargin + margins.left() + margins.right() + 1; // and the caret
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
    return edit->style()
        ->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(text, edit->fontMetrics().height()),
                           edit)
        .width();
}

} // namespace

MainWindow::MainWindow(MainWindowServices services, QWidget* parent)
    : QMainWindow(parent)
    , m_services(std::move(services))
    , m_session(m_services.clock) {
    m_services.programFolder = withTrailingSeparator(m_services.programFolder);
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("Formhawk"));
    buildWindow();
    // A renamed product keeps its record of submissions.
    m_session.setRenamedHandler([this](const QString& oldName, const QString& newName) {
        if (SubmissionLog* log = submissionLog(false))
            log->renameProduct(oldName, newName);
    });
    // Sees every event of every widget first, as key preview does: keys,
    // clicks, focus changes and hints of this window are handled there.
    qApp->installEventFilter(this);
    loadSettingsAndRecords();
}

MainWindow::~MainWindow() {
    saveSettings();
}

// The program list, the record position and the buttons that move between
// records, add, delete and sort them.
QHBoxLayout* MainWindow::buildNavigationBar(QList<QWidget*>& tabChain) {
    auto* top = new QHBoxLayout;
    auto* programLabel = new QLabel(QStringLiteral("Program:"));
    m_programList = new QComboBox;
    m_programList->setObjectName(QStringLiteral("programList"));
    m_programList->setMaxVisibleItems(36);
    m_programList->setMinimumWidth(300);
    m_programList->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    programLabel->setBuddy(m_programList);
    connect(m_programList, &QComboBox::activated, this, &MainWindow::onProgramChosen);
    m_positionLabel = new QLabel(QStringLiteral("Product:"));
    m_positionLabel->setObjectName(QStringLiteral("positionLabel"));
    m_positionLabel->setMinimumWidth(90);
    m_positionLabel->setAlignment(Qt::AlignCenter);
    top->addWidget(programLabel);
    top->addWidget(m_programList, 1);
    top->addWidget(m_positionLabel);
    tabChain << m_programList;

    using Step = EditingSession::Step;
    struct NavigationButton {
        const char* name;
        const char* caption;
        const char* hint;
        // The four arrows that step through the records are narrow; the
        // record commands stand apart from them.
        enum { Arrow, FirstCommand, Command } kind;
        std::function<void()> action;
    };
    const NavigationButton buttons[]{
        {"firstButton", "<<", "First record", NavigationButton::Arrow,
         [this] { step(Step::First); }},
        {"previousButton", "<", "Previous record", NavigationButton::Arrow,
         [this] { step(Step::Previous); }},
        {"nextButton", ">", "Next record", NavigationButton::Arrow, [this] { step(Step::Next); }},
        {"lastButton", ">>", "Last record", NavigationButton::Arrow, [this] { step(Step::Last); }},
        {"newButton", "&New", "Add a new program record", NavigationButton::FirstCommand,
         [this] { addRecord(); }},
        {"deleteButton", "&Delete", "Delete the current program record", NavigationButton::Command,
         [this] { deleteRecord(); }},
        {"sortButton", "Sort", nullptr, NavigationButton::Command, [this] { sortRecords(); }},
    };
    for (const NavigationButton& row : buttons) {
        QPushButton* button = makeButton(row.name, QString::fromLatin1(row.caption), row.hint);
        connect(button, &QPushButton::clicked, this, row.action);
        if (row.kind == NavigationButton::Arrow)
            button->setFixedWidth(36);
        else if (row.kind == NavigationButton::FirstCommand)
            top->addSpacing(12);
        top->addWidget(button);
        tabChain << button;
    }
    return top;
}

// The field controls in their three panels, created and placed from the
// editor's table.
QHBoxLayout* MainWindow::buildEditor(QList<QWidget*>& tabChain) {
    auto* company = new QGroupBox(QStringLiteral("Company"));
    auto* product = new QGroupBox(QStringLiteral("Product"));
    auto* details = new QGroupBox(QStringLiteral("Details and addresses"));
    auto* companyGrid = new QGridLayout(company);
    auto* productGrid = new QGridLayout(product);
    auto* detailsGrid = new QGridLayout(details);
    auto gridOf = [&](EditorPanel panel) {
        switch (panel) {
        case EditorPanel::Company:
            return companyGrid;
        case EditorPanel::Product:
            return productGrid;
        case EditorPanel::Details:
            break;
        }
        return detailsGrid;
    };
    for (const EditorField& row : editorFields()) {
        QWidget* control = makeControl(row);
        QLabel* label = makeLabel(row, control);
        QGridLayout* grid = gridOf(row.panel);
        if (row.labelAbove) {
            grid->addWidget(label, row.row, row.column, 1, row.span);
            grid->addWidget(control, row.row + 1, row.column, 1, row.span);
        } else if (QPushButton* button = makeCompanion(row.companion)) {
            grid->addWidget(label, row.row, row.column, Qt::AlignRight | Qt::AlignVCenter);
            auto* box = new QHBoxLayout;
            box->addWidget(control);
            box->addWidget(button);
            grid->addLayout(box, row.row, row.column + 1, 1, row.span);
        } else {
            grid->addWidget(label, row.row, row.column, Qt::AlignRight | Qt::AlignVCenter);
            grid->addWidget(control, row.row, row.column + 1, 1, row.span);
        }
        m_controls.insert(row.field, control);
        tabChain << control;
    }
    m_productNameEdit = qobject_cast<QLineEdit*>(m_controls.value(Field::ProductName));
    m_submitTypeList = qobject_cast<QComboBox*>(m_controls.value(Field::SubmitType));

    companyGrid->setColumnStretch(1, 3);
    companyGrid->setColumnStretch(3, 2);
    companyGrid->setColumnStretch(5, 2);
    productGrid->setRowStretch(5, 1);
    productGrid->setColumnStretch(1, 1);
    productGrid->setColumnStretch(3, 2);
    productGrid->setColumnStretch(5, 2);
    detailsGrid->setColumnStretch(1, 2);
    detailsGrid->setColumnStretch(3, 1);
    detailsGrid->setRowStretch(detailsGrid->rowCount(), 1);
    details->setMinimumWidth(470);
    m_controls.value(Field::Version)->setMinimumWidth(60);

    auto* left = new QVBoxLayout;
    left->addWidget(company);
    left->addWidget(product, 1);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addWidget(details, 1);
    return columns;
}

void MainWindow::buildWindow() {
    auto* central = new QWidget;
    auto* outer = new QVBoxLayout(central);
    QList<QWidget*> tabChain;
    outer->addLayout(buildNavigationBar(tabChain));
    outer->addLayout(buildEditor(tabChain), 1);

    // Commands.
    m_saveButton = makeButton("saveButton", QStringLiteral("&Save"), "Save any changes");
    auto* optionsButton =
        makeButton("optionsButton", QStringLiteral("&Options"), "Change settings");
    auto* notesButton =
        makeButton("notesButton", QStringLiteral("No&tes"), "Private notes about this program");
    auto* sitesButton = makeButton("sitesButton", QStringLiteral("S&ites"),
                                   "Visit a software submission links web site");
    m_sitesButton = sitesButton;
    connect(notesButton, &QPushButton::clicked, this, &MainWindow::editNotes);
    connect(sitesButton, &QPushButton::clicked, this, &MainWindow::showSites);
    auto* reportButton =
        makeButton("reportButton", QStringLiteral("&Report"),
                   "Place a report of the current program on the Windows Clipboard.");
    auto* postButton = makeButton("postButton", QStringLiteral("&Post"),
                                  "Send an email. Paste the report into the message body.");
    m_miscButton = makeButton("miscButton", QStringLiteral("&Misc"), nullptr);
    auto* fillButton = makeButton("fillButton", QStringLiteral("&Fill"),
                                  "Automatically fill a \"software submit\" form");
    auto* padButton = makeButton("padButton", QStringLiteral("PAD"),
                                 "Import or Export product information as PAD file (.XML). "
                                 "Also, product details validation.");
    auto* helpButton =
        makeButton("helpButton", QStringLiteral("?"), "About this program, and Help");
    connect(helpButton, &QPushButton::clicked, this, &MainWindow::showAbout);
    auto* quitButton = makeButton("quitButton", QStringLiteral("&Quit"), "Bye!");
    helpButton->setFixedWidth(36);

    m_miscMenu = new QMenu(this);
    m_miscMenu->setObjectName(QStringLiteral("miscMenu"));
    m_validation = new ProductValidation(m_services.urlChecker, m_services.dialogs, this);
    connect(m_validation, &ProductValidation::finished, this,
            [this] { m_programList->setEnabled(true); });
    connect(m_miscMenu->addAction(QStringLiteral("Validate product details")), &QAction::triggered,
            this, &MainWindow::validateProduct);
    connect(m_miscMenu->addAction(QStringLiteral("Export all as CSV file")), &QAction::triggered,
            this, &MainWindow::exportCsv);
    connect(m_miscMenu->addAction(QStringLiteral("Open browser for form filling")),
            &QAction::triggered, this, &MainWindow::openBrowserForFilling);
    connect(m_miscMenu->addAction(QStringLiteral("Submissions")), &QAction::triggered, this,
            &MainWindow::showSubmissions);
    connect(m_miscMenu->addAction(QStringLiteral("Learn from this page")), &QAction::triggered,
            this, [this] { m_workflows->learnFromWindow(); });
    // Listings for winget, Flathub and Scoop, of the record as the editor shows it.
    auto* publish =
        new PublishMenu(m_services.dialogs, m_services.downloader,
                        {[this]() -> std::optional<ProductRecord> {
                             if (!m_session.hasCurrent())
                                 return std::nullopt;
                             ProductRecord record = m_session.current();
                             storeEditorTexts(editorTexts(), record);
                             return record;
                         },
                         [this] { return submissionLog(true); }, [this] { return m_dataFolder; }},
                        this);
    m_miscMenu->addMenu(publish->menu());
    for (auto [text, check] : {std::pair{"Check download", &MainWindow::checkDownload},
                               std::pair{"Check hosted PAD file", &MainWindow::checkHostedPad}}) {
        QAction* action = m_miscMenu->addAction(QString::fromLatin1(text));
        action->setEnabled(m_services.downloader != nullptr);
        connect(action, &QAction::triggered, this, check);
    }
    connect(fillButton, &QPushButton::clicked, this, &MainWindow::fill);
    connect(padButton, &QPushButton::clicked, this, &MainWindow::showPadFiles);
    connect(reportButton, &QPushButton::clicked, this, &MainWindow::copyReport);
    connect(postButton, &QPushButton::clicked, this, &MainWindow::postReport);
    m_reportMessage = new ReportMessageWindow(this);
    connect(m_miscButton, &QPushButton::clicked, this, [this] {
        m_miscMenu->popup(m_miscButton->mapToGlobal(QPoint(0, m_miscButton->height())));
    });
    connect(m_saveButton, &QPushButton::clicked, this, &MainWindow::saveAndShowDone);
    connect(optionsButton, &QPushButton::clicked, this, &MainWindow::showOptions);
    connect(quitButton, &QPushButton::clicked, this, &MainWindow::quit);

    auto* bottom = new QHBoxLayout;
    for (QPushButton* b :
         {fillButton, padButton, reportButton, postButton, sitesButton, notesButton, m_miscButton})
        bottom->addWidget(b);
    bottom->addStretch(1);
    for (QPushButton* b : {m_saveButton, optionsButton, helpButton, quitButton})
        bottom->addWidget(b);
    outer->addLayout(bottom);
    tabChain << fillButton << padButton << reportButton << postButton << sitesButton << notesButton
             << m_miscButton << m_saveButton << optionsButton << helpButton << quitButton;

    for (int i = 1; i < tabChain.size(); ++i)
        QWidget::setTabOrder(tabChain[i - 1], tabChain[i]);

    m_savedMessageTimer = new QTimer(this);
    m_savedMessageTimer->setSingleShot(true);
    connect(m_savedMessageTimer, &QTimer::timeout, this, &MainWindow::hideSavedMessage);

    m_controls.value(Field::FileSize)
        ->setMinimumWidth(
            widthShowing(qobject_cast<QLineEdit*>(m_controls.value(Field::FileSize)), 10));
    m_fileDateEdit->setMinimumWidth(m_fileDateEdit->sizeHint().width());

    setCentralWidget(central);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // The window can be resized down to what fits a small screen; it opens at
    // its natural size when the screen has room for it.
    m_longDescriptionEdit->setMinimumHeight(m_longDescriptionEdit->fontMetrics().lineSpacing() * 4);
    QSize natural = sizeHint();
    if (const QScreen* s = screen())
        natural = natural.boundedTo(s->availableGeometry().size());
    resize(natural.expandedTo(minimumSizeHint()));
}

QWidget* MainWindow::makeControl(const EditorField& row) {
    QWidget* control = nullptr;
    switch (row.kind) {
    case ControlKind::Line: {
        auto* e = new QLineEdit;
        connect(e, &QLineEdit::textEdited, this, &MainWindow::markEdited);
        control = e;
        break;
    }
    case ControlKind::Memo: {
        m_longDescriptionEdit = new QPlainTextEdit;
        m_longDescriptionEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        m_longDescriptionEdit->setTabChangesFocus(true);
        connect(m_longDescriptionEdit, &QPlainTextEdit::textChanged, this, [this] {
            if (m_longDescriptionEdit->document()->isModified())
                markEdited();
        });
        control = m_longDescriptionEdit;
        break;
    }
    case ControlKind::FixedList:
    case ControlKind::EditableList: {
        auto* c = new QComboBox;
        c->setEditable(row.kind == ControlKind::EditableList);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->setMinimumContentsLength(8);
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        if (row.items)
            c->addItems(row.items());
        connect(c, &QComboBox::currentTextChanged, this, &MainWindow::markEdited);
        control = c;
        break;
    }
    case ControlKind::Date:
        m_fileDateEdit = new DateEdit;
        m_fileDateEdit->setDisplayFormat(shortDateFormat());
        connect(m_fileDateEdit, &DateEdit::dateChanged, this, &MainWindow::markEdited);
        control = m_fileDateEdit;
        break;
    }
    control->setObjectName(QString::fromLatin1(row.controlName));
    if (row.controlHint)
        control->setToolTip(latin1(row.controlHint));
    return control;
}

QLabel* MainWindow::makeLabel(const EditorField& row, QWidget* control) {
    QLabel* label = nullptr;
    if (row.link) {
        auto* link = new LinkLabel(latin1(row.caption));
        connect(link, &LinkLabel::clicked, this, [this, f = row.field] { openFieldLink(f); });
        label = link;
    } else {
        label = new QLabel(latin1(row.caption));
    }
    // "productNameEdit" is labelled by "productNameLabel".
    QString labelName = QString::fromLatin1(row.controlName);
    labelName.chop(4); // "Edit" or "List"
    label->setObjectName(labelName + QStringLiteral("Label"));
    if (row.labelHint)
        label->setToolTip(latin1(row.labelHint));
    label->setBuddy(control);
    return label;
}

QPushButton* MainWindow::makeCompanion(Companion companion) {
    switch (companion) {
    case Companion::None:
        return nullptr;
    case Companion::FetchSize: {
        auto* b = makeButton("fetchSizeButton", QStringLiteral("Get"),
                             "Get size from \"D/L URL 1\"", m_services.urlChecker != nullptr);
        b->setFixedWidth(40);
        connect(b, &QPushButton::clicked, this, &MainWindow::fetchFileSize);
        return b;
    }
    case Companion::ChoosePlatforms:
        m_platformsButton = makeButton("platformsButton", QStringLiteral("+"), "Select platforms");
        m_platformsButton->setFixedWidth(28);
        connect(m_platformsButton, &QPushButton::clicked, this, &MainWindow::choosePlatforms);
        return m_platformsButton;
    }
    return nullptr;
}

void MainWindow::loadSettingsAndRecords() {
    m_skinScale = screen() ? screen()->devicePixelRatio() : 1.0;
    m_settings.notesX = -1;
    m_savedMessageTimer->stop();
    ProductRecord companyDefaults;
    companyDefaults.setText(Field::Author, m_services.newRecordDefaults.author);
    companyDefaults.setText(Field::CompanyName, m_services.newRecordDefaults.company);
    m_submitTypeList->setCurrentIndex(2);
    m_settings.stayOnTop = false;
    m_settings.padmapUrl.clear();
    m_helpFilePath = helpFilePath(m_services.programFolder);
    m_dataFolder = !m_services.dataFolder.isEmpty()
                       ? m_services.dataFolder
                       : chooseDataFolder(m_services.programFolder, m_services.removable,
                                          m_services.appDataFolder);

    WindowPlace place;
    int shownIndex = 1;
    readSettings(m_services.store, m_settings, companyDefaults, shownIndex, place);
    m_session.setCompanyDefaults(companyDefaults);
    if (place.left || place.top)
        move(place.left.value_or(x()), place.top.value_or(y()));
    if (m_settings.stayOnTop)
        applyStayOnTop();
    checkWindowPosition();

    m_dataFilePath = joinPath(m_dataFolder, QString::fromLatin1(DataFileName));
    m_session.load(m_dataFilePath, shownIndex, m_services.dialogs);
    refillProgramList();
    showCurrentRecord();

    // Browser tracking: the pages open now, then those that come and go.
    // No browser to reach is normal; the list fills when one appears.
    m_browserWindows = new formfill::BrowserWindowList(this);
    m_windowSelection = new WindowSelectionDialog(*m_browserWindows, m_services.clipboard, this);
    m_fillProgress = new FillProgressWindow(this);
    makeWorkflows();
    if (m_services.browser) {
        m_browserWindows->track(&m_services.browser->backend());
        // Looking for the browser (profile files, a request to its port)
        // is not worth a later first paint; its pages arrive by events.
        runAfterFirstPaint(
            this, [this] { m_services.browser->start(m_settings.browserEndpoint, m_dataFolder); });
    }
}

void MainWindow::checkWindowPosition() {
    // A remembered place is kept while the window can still be reached: its
    // top edge lies inside the available area (not under a panel at the top,
    // not below the last 50 pixels) and at least 50 pixels of its width lie
    // inside the area. Otherwise it goes to the area's top-left corner.
    const QScreen* s = QGuiApplication::screenAt(pos());
    if (!s)
        s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s)
        return;
    const QRect area = s->availableGeometry();
    const int reach = 50;
    const bool reachable = y() >= area.top() && y() <= area.bottom() - reach &&
                           x() <= area.right() - reach && x() + width() >= area.left() + reach;
    if (!reachable)
        move(area.topLeft());
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Showing again after a window flag changed is not a new start.
    if (!event->spontaneous() && !m_shownOnce) {
        m_shownOnce = true;
        markRecordsUnchanged();
    }
}

void MainWindow::markRecordsUnchanged() {
    m_session.markUnchanged();
}

void MainWindow::saveSettings() {
    if (m_destroyed)
        return;
    m_destroyed = true;
    writeSettings(m_services.store, m_settings, m_session.currentIndex(),
                  m_session.hasCurrent() ? &m_session.current() : nullptr, x(), y());
}

void MainWindow::applyStayOnTop() {
    Qt::WindowFlags flags = windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, m_settings.stayOnTop);
    // A shown window changes its stacking through its handle; setting the
    // widget's flags would hide it and show it again.
    if (QWindow* handle = windowHandle()) {
        overrideWindowFlags(flags);
        handle->setFlags(flags);
    } else {
        setWindowFlags(flags);
    }
}

void MainWindow::refillProgramList() {
    m_programList->clear();
    // One insertion for all lines: 600 single ones each tell the list's
    // view and size policy.
    QStringList names;
    const RecordTable& records = m_session.records();
    names.reserve(records.count());
    for (int n = 1; n <= records.count(); ++n)
        names << records.at(n).text(Field::ProductName);
    m_programList->addItems(names);
}

EditorTexts MainWindow::editorTexts() const {
    EditorTexts t;
    for (auto it = m_controls.constBegin(); it != m_controls.constEnd(); ++it) {
        QWidget* w = it.value();
        if (auto* e = qobject_cast<QLineEdit*>(w))
            t[it.key()] = e->text();
        else if (auto* c = qobject_cast<QComboBox*>(w))
            t[it.key()] =
                c->isEditable() || c->currentIndex() >= 0 ? c->currentText() : m_unlistedSubmitType;
        else if (auto* m = qobject_cast<QPlainTextEdit*>(w))
            t[it.key()] = plainTextOf(*m);
    }
    // An empty date control is no date, stored as zero (as is 30 December
    // 1899, day zero itself).
    const QDate shown = m_fileDateEdit->date();
    if (!shown.isValid())
        t.fileDate = 0;
    else if (m_shownFileDate != 0 && dayCountToDate(m_shownFileDate) == shown)
        t.fileDate = m_shownFileDate; // unchanged: keep the time of day as well
    else
        t.fileDate = dateToDayCount(shown);
    return t;
}

void MainWindow::storeEditorIntoRecord() {
    if (!m_session.hasCurrent())
        return;
    const EditorTexts texts = editorTexts();
    if (platformsTooLong(texts))
        showMessage(m_services.dialogs, tooManyPlatformsMessage());
    m_session.storeShown(texts);
    m_shownFileDate = texts.fileDate;
}

void MainWindow::showCurrentRecord() {
    if (!m_session.hasCurrent())
        return;
    FlagGuard showing(m_showingTexts);
    showTexts(recordToEditorTexts(m_session.current()));
    showPosition();
}

void MainWindow::showPosition() {
    m_programList->setCurrentIndex(m_session.currentIndex() - 1);
    m_positionLabel->setText(
        QStringLiteral("%1 of %2").arg(m_session.currentIndex()).arg(m_session.count()));
}

void MainWindow::showTexts(const EditorTexts& texts) {
    for (auto it = m_controls.constBegin(); it != m_controls.constEnd(); ++it) {
        QWidget* w = it.value();
        const QString& text = texts[it.key()];
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            e->setText(text);
            e->setCursorPosition(0);
        } else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
            m->setPlainText(text);
            m->document()->setModified(false);
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            if (c->isEditable()) {
                c->setEditText(text);
            } else {
                // Exact match only; otherwise no line is chosen and the
                // record's own text is kept until the user picks a line.
                c->setCurrentIndex(c->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
                m_unlistedSubmitType = text;
            }
        }
    }
    m_shownFileDate = texts.fileDate;
    m_fileDateEdit->setDate(texts.fileDate == 0 ? QDate() : dayCountToDate(texts.fileDate));
}

bool MainWindow::saveRecords() {
    storeEditorIntoRecord();
    const SaveResult result = m_session.save(m_dataFilePath);
    if (result == SaveResult::Saved)
        return true;
    showMessage(m_services.dialogs, saveFailureMessage(result, m_dataFilePath));
    return false;
}

bool MainWindow::saveChangesFirst() {
    return askToSaveChanges(m_session, m_services.dialogs, [this] { return saveRecords(); });
}

void MainWindow::step(EditingSession::Step step) {
    const int target = m_session.stepTarget(step);
    if (target == 0)
        return;
    storeEditorIntoRecord();
    m_session.moveTo(target);
    showCurrentRecord();
}

void MainWindow::onProgramChosen(int line) {
    if (line < 0 || line >= m_session.count())
        return;
    if (isVisible() && m_session.isRecordEdited())
        storeEditorIntoRecord();
    m_session.moveTo(line + 1);
    showCurrentRecord();
}

void MainWindow::commitProductName() {
    storeEditorIntoRecord();
    m_programList->setItemText(m_session.currentIndex() - 1, m_productNameEdit->text());
    showCurrentRecord();
}

void MainWindow::addRecord() {
    storeEditorIntoRecord();
    if (m_session.addRecord())
        m_programList->addItem(m_session.current().text(Field::ProductName));
    else
        showMessage(m_services.dialogs, cannotAddMessage());
    showCurrentRecord();
    m_productNameEdit->setFocus();
}

void MainWindow::deleteRecord() {
    if (m_session.count() < 2) {
        showMessage(m_services.dialogs, QStringLiteral("Cannot delete the last record"));
        return;
    }
    if (!confirmYesNo(m_services.dialogs,
                      QStringLiteral("Are you sure you want to delete this record?")))
        return;
    m_programList->removeItem(m_session.currentIndex() - 1);
    m_session.deleteCurrent();
    showCurrentRecord();
}

void MainWindow::sortRecords() {
    if (m_session.count() == 1) {
        showMessage(m_services.dialogs, QStringLiteral("Done!  :-)"));
        return;
    }
    if (!verify(m_services.dialogs,
                QStringLiteral("Are you sure you want to sort the records by program name?")))
        return;
    storeEditorIntoRecord();
    m_session.sortByName();
    refillProgramList();
    showCurrentRecord();
    showMessage(m_services.dialogs, QStringLiteral("Done."));
}

void MainWindow::saveAndShowDone() {
    if (!saveRecords())
        return;
    m_saveButton->setText(QStringLiteral("Done!"));
    m_savedMessageTimer->start(1000);
}

void MainWindow::hideSavedMessage() {
    m_saveButton->setText(QStringLiteral("&Save"));
    m_savedMessageTimer->stop();
    if (m_reportMessage->isVisible())
        m_reportMessage->close();
}

void MainWindow::makeWorkflows() {
    WorkflowHost host{m_session,
                      m_services.dialogs,
                      [this] { return saveChangesFirst(); },
                      [this] { return editorTexts(); },
                      [this](const EditorTexts& texts) { showImported(texts); },
                      userDocumentsFolder()};
    FillFrontEnd fill;
    fill.windows = m_browserWindows;
    fill.chooser = m_windowSelection;
    fill.progress = m_fillProgress;
    fill.settings = [this] {
        formfill::FillSettings settings;
        settings.skipAfterPadFile = m_settings.skipAfterPadFile;
        settings.padWarnings = m_settings.padWarnings;
        settings.showFillProgress = m_settings.showFillProgress;
        settings.recognition = formfill::recognitionFromSetting(m_settings.fieldRecognition);
        settings.useTaughtFields = m_settings.useTaughtFields;
        // What the user taught a site's forms comes first.
        if (SubmissionLog* log = submissionLog(false))
            settings.taught = std::make_shared<LoggedTaughtForms>(*log);
        return settings;
    };
    fill.browserConnected = [this] {
        return m_services.browser && m_services.browser->isConnected();
    };
    fill.openBrowser = [this] { openBrowserForFilling(); };
    fill.submissionLog = [this] { return submissionLog(); };
    fill.browserName = [this] {
        return m_services.browser ? m_services.browser->browserName() : QString();
    };
    m_workflows = new WorkflowController(std::move(host), std::move(fill), this);
    // The program list stays still while a fill reads the editor.
    connect(m_workflows, &WorkflowController::fillStarted, this,
            [this] { m_programList->setEnabled(false); });
    connect(m_workflows, &WorkflowController::fillFinished, this, [this] {
        m_programList->setEnabled(true);
        // Learning waits for the fill that asked for it to end.
        if (std::exchange(m_learnAfterFill, false))
            QTimer::singleShot(0, this, [this] { m_workflows->learnFromWindow(); });
    });
    connect(m_fillProgress, &FillProgressWindow::learnRequested, this,
            [this] { m_learnAfterFill = true; });
}

void MainWindow::showPadFiles() {
    const QString product =
        m_session.hasCurrent() ? m_session.current().text(Field::ProductName) : QString();
    PadExportChoice choice{m_settings.padVersion, readPadIdentity(m_services.store, product)};
    const PadIdentity before = choice.identity;
    showPadFilesDialog(this, *m_workflows, m_services.dialogs, m_settings.padmapUrl, choice,
                       [this, &choice, product] {
                           m_settings.padVersion = choice.padVersion;
                           writePadIdentity(m_services.store, product, choice.identity);
                           validateProduct();
                       });
    m_settings.padVersion = choice.padVersion;
    if (choice.identity.publisherId != before.publisherId || choice.identity.appId != before.appId)
        writePadIdentity(m_services.store, product, choice.identity);
}

void MainWindow::fetchFileSize() {
    if (!m_services.urlChecker)
        return;
    auto* sizeEdit = qobject_cast<QLineEdit*>(m_controls.value(Field::FileSize));
    const QString url = qobject_cast<QLineEdit*>(m_controls.value(Field::DownloadURL1))->text();
    fetchDownloadSize(url, *m_services.urlChecker, m_services.dialogs, this,
                      [this, sizeEdit](const QString& digits) {
                          sizeEdit->setText(digits);
                          markEdited();
                      });
}

void MainWindow::choosePlatforms() {
    auto* platformsEdit = qobject_cast<QLineEdit*>(m_controls.value(Field::Platforms));
    if (const auto text = ::choosePlatforms(this, m_platformsButton, m_skinScale,
                                            platformsEdit->text(), m_services.dialogs)) {
        platformsEdit->setText(*text);
        markEdited();
    }
}

void MainWindow::validateProduct() {
    const EditorTexts texts = editorTexts();
    const PadRuleCheck rules{padVersionSetting(m_settings),
                             readPadIdentity(m_services.store, texts[Field::ProductName])};
    // The report is about the product shown now: no other can be chosen
    // until it has been read.
    if (m_validation->validate(texts, rules))
        m_programList->setEnabled(false);
}

void MainWindow::editNotes() {
    if (!m_session.hasCurrent())
        return;
    const ProductRecord& record = m_session.current();
    const NotesOutcome outcome =
        ::editNotes(this, record.text(Field::Notes), record.text(Field::ProductName), m_settings,
                    {m_services.dialogs, m_services.shell, m_services.clipboard});
    if (outcome.notes)
        m_session.setNotes(*outcome.notes, outcome.edited);
    else if (outcome.edited)
        m_session.markChanged();
}

void MainWindow::showSites() {
    showSitesDialog(this, sitesDialogPlace(this, m_sitesButton, m_programList), m_settings.sitesUrl,
                    m_services.programFolder, m_services.dialogs, m_services.shell);
}

void MainWindow::showAbout() {
    showAboutBox(this, m_dataFilePath, m_helpFilePath, m_services.dialogs, m_services.shell);
}

void MainWindow::showImported(const EditorTexts& texts) {
    {
        FlagGuard showing(m_showingTexts);
        showTexts(texts);
        const int line = m_session.currentIndex() - 1;
        if (line >= m_programList->count())
            m_programList->addItem(texts[Field::ProductName]);
        else
            m_programList->setItemText(line, texts[Field::ProductName]);
        showPosition();
    }
    m_productNameEdit->setFocus();
}

void MainWindow::copyReport() {
    storeEditorIntoRecord();
    ::copyReportAndShowMessage(m_session.current(), plainTextOf(*m_longDescriptionEdit),
                               m_services.clipboard, *m_reportMessage, *m_savedMessageTimer);
}

void MainWindow::postReport() {
    storeEditorIntoRecord();
    ::postReport(m_session.current(), plainTextOf(*m_longDescriptionEdit), m_services.clipboard,
                 m_services.shell, m_services.dialogs);
}

void MainWindow::exportCsv() {
    m_workflows->exportCsv();
}

void MainWindow::fill() {
    m_workflows->fill();
}

void MainWindow::openBrowserForFilling() {
    if (!m_services.browser)
        return;
    m_services.browser->launchOwnBrowser(
        m_dataFolder, formfill::browserChoice(m_settings.fillBrowser),
        [this](const QString& reason) { showMessage(m_services.dialogs, reason); });
}

void MainWindow::showOptions() {
    OptionsDialog options(m_settings, m_services.shell, m_services.dialogs, this);
    connect(&options, &OptionsDialog::stayOnTopChanged, this, &MainWindow::applyStayOnTop);
    options.exec();
    applyStayOnTop();
}

bool MainWindow::confirmQuit() {
    if (m_fillProgress->isVisible())
        m_fillProgress->close();
    storeEditorIntoRecord();
    QCoreApplication::processEvents();
    return saveChangesFirst();
}

void MainWindow::quit() {
    if (!confirmQuit())
        return;
    m_quitConfirmed = true;
    close();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (m_quitConfirmed || confirmQuit()) {
        m_quitConfirmed = true;
        event->accept();
        return;
    }
    event->ignore();
}

void MainWindow::markEdited() {
    if (!isVisible() || m_session.isRecordEdited() || m_showingTexts)
        return;
    m_session.markEdited();
}

void MainWindow::copyControlText(QWidget* control) {
    if (m_showingTexts || !m_settings.clickCopy || !isVisible())
        return;
    // An empty text copies nothing: what the user copied elsewhere stays.
    if (auto* e = qobject_cast<QLineEdit*>(control)) {
        const int caret = e->cursorPosition();
        if (!e->text().isEmpty())
            m_services.clipboard.setText(e->text());
        e->deselect();
        e->setCursorPosition(caret);
    } else if (auto* m = qobject_cast<QPlainTextEdit*>(control)) {
        QTextCursor cursor = m->textCursor();
        const int caret = cursor.position();
        if (!m->document()->isEmpty())
            m_services.clipboard.setText(plainTextOf(*m));
        cursor.clearSelection();
        cursor.setPosition(caret);
        m->setTextCursor(cursor);
    }
}

void MainWindow::copyListText(QComboBox* list) {
    if (m_settings.clickCopy && isVisible() && !list->currentText().isEmpty())
        m_services.clipboard.setText(list->currentText());
}

void MainWindow::openFieldLink(Field field) {
    const QString text = editorTexts()[field];
    const LinkAction action = linkTarget(text);
    switch (action.kind) {
    case LinkAction::Nothing:
        return;
    case LinkAction::NotWebAddress:
        showMessage(m_services.dialogs, notWebAddressMessage(text));
        return;
    case LinkAction::Open:
        openWithMessages(m_services.dialogs, m_services.shell, action.url);
        return;
    }
}

void MainWindow::openHelp() {
    openWithMessages(m_services.dialogs, m_services.shell, m_helpFilePath);
}

void MainWindow::bringToFront() {
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

bool MainWindow::isFieldControl(QObject* object) const {
    for (QWidget* w : m_controls)
        if (w == object)
            return true;
    return false;
}

bool MainWindow::isOwnWidget(QObject* object) const {
    auto* w = qobject_cast<QWidget*>(object);
    return w && w->window() == this;
}

bool MainWindow::handleKey(QObject* watched, QKeyEvent* key) {
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Ctrl+Enter starts a new line in the long description.
        if (mods == Qt::ControlModifier && watched == m_longDescriptionEdit) {
            m_longDescriptionEdit->insertPlainText(QStringLiteral("\n"));
            return true;
        }
        if (mods & (Qt::ControlModifier | Qt::AltModifier))
            return false;
        focusNextPrevChild(true);
        return true;
    case Qt::Key_Down:
    case Qt::Key_Up:
        if (mods != Qt::NoModifier)
            return false;
        focusNextPrevChild(key->key() == Qt::Key_Down);
        return true;
    case Qt::Key_S:
        if (mods != Qt::ControlModifier)
            return false;
        saveAndShowDone();
        return true;
    case Qt::Key_F1:
        if (mods != Qt::NoModifier)
            return false;
        openHelp();
        return true;
    case Qt::Key_Delete:
        // Delete in the date control leaves it without a date.
        if (mods == Qt::NoModifier &&
            (watched == m_fileDateEdit || watched->parent() == m_fileDateEdit)) {
            m_fileDateEdit->setDate(QDate());
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
        if (isOwnWidget(watched) && !QApplication::activePopupWidget())
            return handleKey(watched, static_cast<QKeyEvent*>(event));
        break;
    case QEvent::ToolTip:
        if (!m_settings.popUpHints && isOwnWidget(watched))
            return true;
        break;
    case QEvent::MouseButtonDblClick:
        // The release that ends a double-click leaves the selected word.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            m_doubleClicked = watched;
        break;
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || (mouse->modifiers() & Qt::ControlModifier))
            break;
        if (std::exchange(m_doubleClicked, nullptr) == watched)
            break;
        if (isFieldControl(watched))
            copyControlText(static_cast<QWidget*>(watched));
        else if (m_longDescriptionEdit && watched == m_longDescriptionEdit->viewport())
            copyControlText(m_longDescriptionEdit);
        break;
    }
    case QEvent::FocusIn: {
        // Coming back from another window or from the list's own drop-down
        // is not the list getting the focus.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (auto* c = qobject_cast<QComboBox*>(watched); c && isFieldControl(c) &&
                                                         reason != Qt::ActiveWindowFocusReason &&
                                                         reason != Qt::PopupFocusReason)
            copyListText(c);
        break;
    }
    case QEvent::FocusOut: {
        // Leaving the field for another control of this window, not for
        // another window or a menu.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (watched == m_productNameEdit && m_session.count() > 0 &&
            reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            commitProductName();
        break;
    }
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

SubmissionLog* MainWindow::submissionLog(bool create) {
    if (m_dataFolder.isEmpty())
        return nullptr;
    if (!m_submissionLogTried) {
        if (!create &&
            !QFileInfo::exists(
                QDir(m_dataFolder).filePath(QString::fromLatin1(SubmissionLog::FileName))))
            return nullptr;
        m_submissionLogTried = true;
        m_submissionLog = std::make_unique<SubmissionLog>(m_dataFolder);
        // Said once; filling and editing go on either way.
        if (!m_submissionLog->openError().isEmpty())
            showMessage(m_services.dialogs, m_submissionLog->openError());
    }
    return m_submissionLog && m_submissionLog->isOpen() ? m_submissionLog.get() : nullptr;
}

// One window for both checks, made on first use; a second check waits
// until the first is done.
static ReleaseCheckWindow* releaseCheckWindow(ReleaseCheckWindow*& window, Downloader& downloader,
                                              Dialogs& dialogs, QWidget* parent) {
    if (!window)
        window = new ReleaseCheckWindow(downloader, dialogs, parent);
    if (window->isRunning()) {
        window->raise();
        return nullptr;
    }
    return window;
}

void MainWindow::checkDownload() {
    if (!m_services.downloader || !m_session.hasCurrent())
        return;
    ProductRecord record = m_session.current();
    storeEditorTexts(editorTexts(), record);
    auto* window =
        releaseCheckWindow(m_releaseCheckWindow, *m_services.downloader, m_services.dialogs, this);
    if (!window)
        return;
    auto* sizeEdit = qobject_cast<QLineEdit*>(m_controls.value(Field::FileSize));
    window->checkDownload(record, [this, sizeEdit](const QString& digits) {
        sizeEdit->setText(digits);
        markEdited();
    });
}

void MainWindow::checkHostedPad() {
    if (!m_services.downloader || !m_session.hasCurrent())
        return;
    ProductRecord record = m_session.current();
    storeEditorTexts(editorTexts(), record);
    if (auto* window = releaseCheckWindow(m_releaseCheckWindow, *m_services.downloader,
                                          m_services.dialogs, this))
        window->checkHostedPad(record, m_settings.padmapUrl);
}

void MainWindow::showSubmissions() {
    const EditorTexts texts = editorTexts();
    const QString name = texts[Field::ProductName];
    const QString version = texts[Field::Version];
    SubmissionLog* log = submissionLog(false);
    if (!m_submissionsWindow)
        m_submissionsWindow = new SubmissionsWindow(m_services.dialogs, m_services.shell, this);
    m_submissionsWindow->showSites(
        name, version, log ? log->sites(name, version) : QList<SubmissionLog::Site>{}, log);
    m_submissionsWindow->show();
    m_submissionsWindow->raise();
    m_submissionsWindow->activateWindow();
}
