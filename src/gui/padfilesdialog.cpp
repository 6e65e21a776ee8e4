#include "gui/padfilesdialog.h"

#include "core/messages.h"
#include "ui_padfilesdialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>

PadFilesDialog::PadFilesDialog(WorkflowController& workflows, QString padmapUrl,
                               std::function<void()> validate, QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::PadFilesDialog>())
    , m_workflows(workflows)
    , m_padmapUrl(std::move(padmapUrl)) {
    ui->setupUi(this);
    // A fixed dialog border: no resizing, no minimise or maximise box.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // The export's choices sit above its button.
    auto* form = new QFormLayout;
    m_versionBox = new QComboBox(this);
    m_versionBox->setObjectName(QStringLiteral("padVersionBox"));
    m_versionBox->addItems({QStringLiteral("3.11"), QStringLiteral("4.0")});
    m_versionBox->setToolTip(
        QStringLiteral("PAD 4.0 accepts https:// addresses; 3.11 only http://"));
    m_publisherIdEdit = new QLineEdit(this);
    m_publisherIdEdit->setObjectName(QStringLiteral("publisherIdEdit"));
    m_publisherIdEdit->setPlaceholderText(QStringLiteral("pid-..."));
    m_appIdEdit = new QLineEdit(this);
    m_appIdEdit->setObjectName(QStringLiteral("appIdEdit"));
    m_appIdEdit->setPlaceholderText(QStringLiteral("app-..."));
    form->addRow(QStringLiteral("PAD version:"), m_versionBox);
    form->addRow(QStringLiteral("Publisher ID:"), m_publisherIdEdit);
    form->addRow(QStringLiteral("App ID:"), m_appIdEdit);
    ui->groupLayout->insertLayout(ui->groupLayout->indexOf(ui->exportButton), form);
    connect(ui->importButton, &QPushButton::clicked, this, &PadFilesDialog::importPad);
    connect(ui->exportButton, &QPushButton::clicked, this, &PadFilesDialog::exportPad);
    connect(ui->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Validation reports in its own window; this dialog stays open.
    ui->validateButton->setEnabled(bool(validate));
    if (validate)
        connect(ui->validateButton, &QPushButton::clicked, this, std::move(validate));
}

PadFilesDialog::~PadFilesDialog() = default;

void PadFilesDialog::importPad() {
    if (m_workflows.importPad() == ExchangeOutcome::Done)
        accept();
}

void PadFilesDialog::exportPad() {
    const PadExportChoice choice = exportChoice();
    m_workflows.exportPad(m_padmapUrl, QLocale(),
                          padVersionFromName(choice.padVersion).value_or(PadVersion::V311),
                          choice.identity);
}

void PadFilesDialog::setExportChoice(const PadExportChoice& choice) {
    const int index = m_versionBox->findText(
        padVersionName(padVersionFromName(choice.padVersion).value_or(PadVersion::V311)));
    m_versionBox->setCurrentIndex(index < 0 ? 0 : index);
    m_publisherIdEdit->setText(choice.identity.publisherId);
    m_appIdEdit->setText(choice.identity.appId);
}

PadExportChoice PadFilesDialog::exportChoice() const {
    PadExportChoice choice;
    choice.padVersion = m_versionBox->currentText();
    choice.identity.publisherId = m_publisherIdEdit->text().trimmed();
    choice.identity.appId = m_appIdEdit->text().trimmed();
    return choice;
}

int showPadFilesDialog(QWidget* parent, WorkflowController& workflows, Dialogs& dialogs,
                       const QString& padmapUrl, PadExportChoice& choice,
                       std::function<void()> validate) {
    // Validation judges the file of the version and identity shown here.
    PadFilesDialog* shown = nullptr;
    std::function<void()> validateChoice;
    if (validate)
        validateChoice = [&shown, &choice, validate = std::move(validate)] {
            choice = shown->exportChoice();
            validate();
        };
    PadFilesDialog form(workflows, padmapUrl, std::move(validateChoice), parent);
    shown = &form;
    form.setExportChoice(choice);
    const int result = form.exec();
    choice = form.exportChoice();
    if (result == QDialog::Accepted)
        showMessage(dialogs, padImportedMessage());
    return result;
}

int showPadFilesDialog(QWidget* parent, WorkflowController& workflows, Dialogs& dialogs,
                       const QString& padmapUrl, std::function<void()> validate) {
    PadExportChoice choice;
    return showPadFilesDialog(parent, workflows, dialogs, padmapUrl, choice, std::move(validate));
}
