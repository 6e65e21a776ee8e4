#include "gui/releasecheckwindow.h"

#include "core/validation/filesizefetch.h"
#include "platform/dialogs.h"
#include "platform/downloader.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

ReleaseCheckWindow::ReleaseCheckWindow(Downloader& downloader, Dialogs& dialogs, QWidget* parent)
    : QDialog(parent)
    , m_downloader(downloader)
    , m_dialogs(dialogs)
    , m_status(new QLabel(this))
    , m_progress(new QProgressBar(this))
    , m_report(new QPlainTextEdit(this))
    , m_cancel(new QPushButton(QStringLiteral("Cancel"), this))
    , m_close(new QPushButton(QStringLiteral("Close"), this)) {
    setObjectName(QStringLiteral("releaseCheckWindow"));
    m_status->setObjectName(QStringLiteral("releaseCheckStatus"));
    m_progress->setObjectName(QStringLiteral("releaseCheckProgress"));
    m_report->setObjectName(QStringLiteral("releaseCheckReport"));
    m_cancel->setObjectName(QStringLiteral("releaseCheckCancel"));
    m_close->setObjectName(QStringLiteral("releaseCheckClose"));
    m_report->setReadOnly(true);
    m_report->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_progress->setRange(0, 1000);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_status);
    layout->addWidget(m_progress);
    layout->addWidget(m_report, 1);
    layout->addLayout(buttons);
    resize(620, 360);
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_downloader.cancel(); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::close);
}

QString ReleaseCheckWindow::reportText() const {
    return m_report->toPlainText();
}

void ReleaseCheckWindow::begin(const QString& caption) {
    setWindowTitle(caption);
    m_running = true;
    m_report->clear();
    m_progress->setValue(0);
    m_progress->show();
    m_cancel->setEnabled(true);
    m_close->setEnabled(false);
    show();
}

void ReleaseCheckWindow::end(const QString& report) {
    m_running = false;
    m_report->setPlainText(report);
    m_progress->hide();
    m_cancel->setEnabled(false);
    m_close->setEnabled(true);
}

void ReleaseCheckWindow::checkDownload(const ProductRecord& record,
                                       std::function<void(const QString&)> storeSize) {
    const auto addresses = ReleaseCheck::addresses(record);
    if (addresses.isEmpty()) {
        m_dialogs.ask({QStringLiteral("Check download"),
                       noDownloadUrlMessage(),
                       QString(),
                       {DialogButton::Ok},
                       DialogButton::Ok,
                       DialogIcon::Warning});
        return;
    }
    begin(QStringLiteral("Check download"));
    const QString sizeField = record.text(Field::FileSize);
    ReleaseCheck::run(
        addresses, m_downloader, this,
        [this, addresses](int file, const DownloadProgress& p) {
            m_status->setText(addresses[file].first + QStringLiteral(": ") + progressLine(p));
            if (p.total > 0)
                m_progress->setValue(int(p.received * 1000 / p.total));
            else
                m_progress->setRange(0, 0);
        },
        [this, sizeField, storeSize](const ReleaseCheckResult& result) {
            QString report;
            for (const ReleaseFileCheck& file : result.files)
                report += releaseFileReport(file, sizeField);
            m_progress->setRange(0, 1000);
            m_status->setText(result.cancelled ? QStringLiteral("Cancelled.")
                                               : QStringLiteral("Done."));
            end(report);
            if (result.cancelled || result.files.isEmpty())
                return;
            const ReleaseFileCheck& first = result.files.first();
            if (!first.download.complete() || first.sizeMatches(sizeField) ||
                first.download.size > LargestFileSize)
                return;
            const DialogButton answer =
                m_dialogs.ask({QStringLiteral("Check download"),
                               storeSizeQuestion(first.download.size, sizeField),
                               QString(),
                               {DialogButton::Yes, DialogButton::No},
                               DialogButton::Yes,
                               DialogIcon::Question,
                               true,
                               DialogButton::No});
            if (answer == DialogButton::Yes)
                storeSize(QString::number(first.download.size));
        });
}

void ReleaseCheckWindow::checkHostedPad(const ProductRecord& record, const QString& padmapUrl) {
    begin(QStringLiteral("Check hosted PAD file"));
    m_progress->setRange(0, 0);
    m_status->setText(QStringLiteral("Fetching %1").arg(record.text(Field::PadURL)));
    ::checkHostedPad(record, padmapUrl, m_downloader, this, [this](const HostedPadCheck& check) {
        m_progress->setRange(0, 1000);
        m_status->setText(check.url);
        QString report;
        if (!check.error.isEmpty())
            report = check.error;
        else if (check.differences.isEmpty())
            report = QStringLiteral("The PAD file on your site matches the record.");
        else
            for (const PadDifference& d : check.differences)
                report += d.text() + QLatin1Char('\n');
        end(report);
    });
}
