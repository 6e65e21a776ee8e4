#include "gui/publishmenu.h"

#include "core/history/submissionlog.h"
#include "core/publish/appstreammetainfo.h"
#include "core/publish/scoopmanifest.h"
#include "core/publish/wingetmanifest.h"
#include "core/validation/releasecheck.h"
#include "gui/listingsdialog.h"
#include "platform/dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QWidget>

PublishMenu::PublishMenu(Dialogs& dialogs, Downloader* downloader, Sources sources, QWidget* window)
    : QObject(window)
    , m_dialogs(dialogs)
    , m_downloader(downloader)
    , m_sources(std::move(sources))
    , m_window(window)
    , m_menu(new QMenu(window)) {
    m_menu->setObjectName(QStringLiteral("publishMenu"));
    m_menu->setTitle(QStringLiteral("Publish"));
    connect(m_menu->addAction(QStringLiteral("Listings...")), &QAction::triggered, this,
            &PublishMenu::editListings);
    m_menu->addSeparator();
    connect(m_menu->addAction(QStringLiteral("Export winget manifests...")), &QAction::triggered,
            this, [this] { exportListing(exportWinget); });
    connect(m_menu->addAction(QStringLiteral("Export AppStream metainfo...")), &QAction::triggered,
            this, [this] { exportListing(exportAppStream); });
    connect(m_menu->addAction(QStringLiteral("Export Scoop manifest...")), &QAction::triggered,
            this, [this] { exportListing(exportScoop); });
}

void PublishMenu::tell(const QString& title, const QString& text, bool warning) {
    DialogRequest request;
    request.caption = QStringLiteral("Publish");
    request.title = title;
    request.text = text;
    request.buttons = {DialogButton::Ok};
    request.icon = warning ? DialogIcon::Warning : DialogIcon::Information;
    m_dialogs.ask(request);
}

void PublishMenu::editListings() {
    const std::optional<ProductRecord> record = m_sources.record();
    SubmissionLog* log = m_sources.log();
    if (!record)
        return;
    if (!log) {
        tell(QStringLiteral("The listing facts cannot be kept."),
             QStringLiteral("The record of submissions, which keeps them, could not be opened."),
             true);
        return;
    }
    const QString product = record->text(Field::ProductName);
    ListingsDialog dialog(ListingFacts(*record, log->listingFacts(product)), m_window);
    if (dialog.exec() != QDialog::Accepted)
        return;
    for (const SubmissionLog::ListingFact& change : dialog.changes())
        if (!log->keepListingFact(product, change)) {
            tell(QStringLiteral("The listing facts could not be kept."), log->lastError(), true);
            return;
        }
}

void PublishMenu::exportListing(Exporter exporter) {
    const std::optional<ProductRecord> record = m_sources.record();
    SubmissionLog* log = m_sources.log();
    if (!record || m_downloading)
        return;
    if (!log) {
        tell(QStringLiteral("The listing facts cannot be read."),
             QStringLiteral("The record of submissions, which keeps them, could not be opened."),
             true);
        return;
    }
    const QString product = record->text(Field::ProductName);
    const ListingFacts facts(*record, log->listingFacts(product));
    const PublishResult result = exporter(*record, facts);
    const auto awaited = downloadsAwaited(result, facts);
    if (awaited.isEmpty() || !m_downloader) {
        finish(result);
        return;
    }
    // The downloads the export waits for: the window stays free while the
    // files come.
    m_downloading = true;
    m_menu->setEnabled(false);
    ReleaseCheck::run(
        awaited, *m_downloader, this, {},
        [this, record = *record, exporter,
         asked = awaited.size()](const ReleaseCheckResult& checked) {
            m_downloading = false;
            m_menu->setEnabled(true);
            SubmissionLog* current = m_sources.log();
            if (!current)
                return;
            const QString name = record.text(Field::ProductName);
            const QString error = keepCheckedDownloads(*current, name, asked, checked);
            if (!error.isEmpty()) {
                tell(error, {}, true);
                return;
            }
            finish(exporter(record, ListingFacts(record, current->listingFacts(name))));
        });
}

void PublishMenu::finish(const PublishResult& result) {
    if (!result.missing.isEmpty()) {
        tell(result.missingMessage(),
             QStringLiteral("Set the values in Publish > Listings, or in the record."), true);
        return;
    }
    if (!result.problems.isEmpty()) {
        tell(QStringLiteral("Nothing was written."), result.problemsText(), true);
        return;
    }
    const PublishFile& first = result.files.first();
    FileDialogRequest request;
    request.caption = QStringLiteral("Export the %1").arg(result.format);
    request.proposedPath = QDir(m_sources.dataFolder()).filePath(first.name);
    const QString suffix = QFileInfo(first.name).suffix();
    request.filter = QStringLiteral("%1 files (*.%2)").arg(suffix.toUpper(), suffix);
    request.defaultSuffix = suffix;
    const QString path = m_dialogs.saveFileName(request);
    if (path.isEmpty())
        return;
    // Several files go beside the one chosen; a single file takes its name.
    PublishResult written = result;
    if (written.files.size() == 1)
        written.files.first().name = QFileInfo(path).fileName();
    QString error;
    if (!writePublishFiles(written, QFileInfo(path).absolutePath(), &error)) {
        tell(error, {}, true);
        return;
    }
    QStringList lines;
    for (const PublishFile& file : written.files)
        lines << QStringLiteral("Wrote %1.").arg(file.name);
    for (const UsedProposal& p : result.proposals)
        lines << proposalUsedLine(p);
    for (const QString& note : result.notes)
        lines << QStringLiteral("Note: ") + note;
    tell(written.files.size() == 1 ? QStringLiteral("The file was written.")
                                   : QStringLiteral("The files were written."),
         lines.join(QStringLiteral("\n\n")), false);
}
