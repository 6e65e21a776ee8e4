/*
 * Downloads a product's release files one after another and describes them. addresses picks the
 * download URLs from the record, and run keeps all progress in one shared RunState. downloadNext
 * starts the download whose index equals the number of results so far; each completion records the
 * file with its type and starts the next, until all are done or one is cancelled, then calls
 * `done`. The other functions turn sizes, progress and results into report text.
 */
#include "core/validation/releasecheck.h"

#include "core/records/productrecord.h"
#include "core/validation/filetype.h"
#include "platform/settingsstore.h"

#include <QObject>
#include <QPointer>
#include <memory>

// A missing setting, a text that is not a number, or a value of zero or less all give 4 GiB
// (4294967296); " 500 " gives 500.
qint64 downloadSizeLimit(const SettingsStore& store) {
    constexpr qint64 fourGigabytes = qint64(4) * 1024 * 1024 * 1024;
    const std::optional<QString> text = store.read(QString::fromLatin1(DownloadSizeLimitSetting));
    if (!text)
        return fourGigabytes;
    bool ok = false;
    const qint64 limit = text->trimmed().toLongLong(&ok);
    return ok && limit > 0 ? limit : fourGigabytes;
}

// False for an unfinished download or a field that is not one whole number; "12 345" does not
// match 12345.
bool ReleaseFileCheck::sizeMatches(const QString& sizeField) const {
    bool ok = false;
    const qint64 size = sizeField.trimmed().toLongLong(&ok);
    return download.complete() && ok && size == download.size;
}

// An empty list or a cancelled run is never complete.
bool ReleaseCheckResult::allComplete() const {
    for (const ReleaseFileCheck& f : files)
        if (!f.download.complete())
            return false;
    return !cancelled && !files.isEmpty();
}

// Download URL 2 is listed only after a non-empty Download URL 1; without URL 1 the list is empty.
QList<QPair<QString, QString>> ReleaseCheck::addresses(const ProductRecord& record) {
    QList<QPair<QString, QString>> list;
    const QString first = record.text(Field::DownloadURL1).trimmed();
    if (first.isEmpty())
        return list;
    list.append({QStringLiteral("D/L URL 1"), first});
    const QString second = record.text(Field::DownloadURL2).trimmed();
    if (!second.isEmpty())
        list.append({QStringLiteral("D/L URL 2"), second});
    return list;
}

namespace {

// Shared by every callback of a run and kept alive by them; the number of files in `result` is the
// index of the next address.
struct RunState {
    QList<QPair<QString, QString>> addresses;
    Downloader* downloader;
    QPointer<QObject> context;
    // Tells a run started without a context from one whose context has since been destroyed.
    bool hasContext;
    ReleaseCheck::Progress progress;
    ReleaseCheck::Done done;
    ReleaseCheckResult result;
};

void downloadNext(const std::shared_ptr<RunState>& state) {
    const int index = static_cast<int>(state->result.files.size());
    // When the run had a context and it is gone, `done` is not called.
    if (index == state->addresses.size() || state->result.cancelled) {
        if (!state->hasContext || state->context)
            state->done(state->result);
        return;
    }
    const QString label = state->addresses[index].first;
    const QString url = state->addresses[index].second;
    state->downloader->download(
        url, state->context,
        [state, index](const DownloadProgress& p) {
            if (state->progress)
                state->progress(index, p);
        },
        [state, label, url](const DownloadResult& download) {
            // A failed download is recorded and the run goes on; only a cancelled one stops it.
            ReleaseFileCheck file{label, url, download,
                                  describeFileType(download.head, download.tail)};
            state->result.files << file;
            state->result.cancelled = download.outcome == DownloadResult::Outcome::Cancelled;
            downloadNext(state);
        });
}

} // namespace

void ReleaseCheck::run(const QList<QPair<QString, QString>>& addresses, Downloader& downloader,
                       QObject* context, Progress progress, Done done) {
    // `progress` and `done` are moved into the state; the first download starts at once.
    auto state = std::make_shared<RunState>(RunState{addresses,
                                                     &downloader,
                                                     context,
                                                     context != nullptr,
                                                     std::move(progress),
                                                     std::move(done),
                                                     {}});
    downloadNext(state);
}

// Decimal units: 1500000 bytes is 1500.0 KB, then 1.5 MB; above TB the number keeps growing, e.g.
// 5000.0 TB.
QString readableSize(qint64 bytes) {
    if (bytes < 1000)
        return QStringLiteral("%1 bytes").arg(bytes);
    const char* units[] = {"KB", "MB", "GB", "TB"};
    double value = double(bytes) / 1000.0;
    int unit = 0;
    while (value >= 1000.0 && unit < 3) {
        value /= 1000.0;
        ++unit;
    }
    return QStringLiteral("%1 %2").arg(value, 0, 'f', 1).arg(QLatin1String(units[unit]));
}

// The percentage is whole by integer division: 512000 of 1024000 gives "50% 512.0 KB of 1.0 MB,
// ..."; without a known total only the received amount and speed are shown.
QString progressLine(const DownloadProgress& progress) {
    const QString speed = QStringLiteral("%1/s").arg(readableSize(qint64(progress.bytesPerSecond)));
    if (progress.total > 0)
        return QStringLiteral("%1% %2 of %3, %4")
            .arg(progress.received * 100 / progress.total)
            .arg(readableSize(progress.received), readableSize(progress.total), speed);
    return QStringLiteral("%1, %2").arg(readableSize(progress.received), speed);
}

// A cancelled download shows how much arrived; the source address is shown only when the download
// ended at another address.
QString releaseFileReport(const ReleaseFileCheck& file, const QString& sizeField) {
    QString text = QStringLiteral("%1: %2\n").arg(file.label, file.url);
    const DownloadResult& d = file.download;
    if (d.outcome == DownloadResult::Outcome::Cancelled)
        return text + QStringLiteral("  cancelled after %1\n").arg(readableSize(d.size));
    if (!d.complete())
        return text + QStringLiteral("  not downloaded: %1\n").arg(d.error);
    if (d.finalUrl != file.url)
        text += QStringLiteral("  from: %1\n").arg(d.finalUrl);
    text += QStringLiteral("  size: %1 bytes (%2)\n").arg(d.size).arg(readableSize(d.size));
    text += QStringLiteral("  SHA-256: %1\n").arg(QString::fromLatin1(d.sha256.toHex()));
    text += QStringLiteral("  file type: %1\n").arg(file.fileType);
    // The field is trimmed, so a field of blanks reads as empty rather than as a mismatch.
    const QString field = sizeField.trimmed();
    if (file.sizeMatches(field))
        text += QStringLiteral("  the size field matches\n");
    else if (field.isEmpty())
        text += QStringLiteral("  the size field is empty\n");
    else
        text += QStringLiteral("  the size field says %1, the file has %2 bytes\n")
                    .arg(field)
                    .arg(d.size);
    return text;
}

// An empty size field reads "nothing" in the question.
QString storeSizeQuestion(qint64 size, const QString& sizeField) {
    const QString field = sizeField.trimmed();
    return QStringLiteral(
               "The file has %1 bytes; the size field says %2. Store %1 in the size field?")
        .arg(size)
        .arg(field.isEmpty() ? QStringLiteral("nothing") : field);
}
