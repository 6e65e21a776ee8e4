#include "gui/padfilesdialog.h"

#include "core/messages.h"
#include "ui_padfilesdialog.h"

PadFilesDialog::PadFilesDialog(ExchangeHost& host, QString padmapUrl,
                               std::function<void(const EditorTexts&)> showImported,
                               std::function<void()> validate, QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::PadFilesDialog>())
    , m_host(host)
    , m_padmapUrl(std::move(padmapUrl))
    , m_showImported(std::move(showImported)) {
    ui->setupUi(this);
    // A fixed dialog border: no resizing, no minimise or maximise box.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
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
    if (::importPadFile(m_host, m_showImported) == ExchangeOutcome::Done)
        accept();
}

void PadFilesDialog::exportPad() {
    exportPadFile(m_host, m_padmapUrl);
}

int showPadFilesDialog(QWidget* parent, ExchangeHost& host, const QString& padmapUrl,
                       std::function<void(const EditorTexts&)> showImported,
                       std::function<void()> validate) {
    PadFilesDialog form(host, padmapUrl, std::move(showImported), std::move(validate), parent);
    const int result = form.exec();
    if (result == QDialog::Accepted)
        showMessage(host.dialogs, padImportedMessage());
    return result;
}
