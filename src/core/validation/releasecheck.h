// The release check: downloads D/L URL 1 and, when set, D/L URL 2 through a
// Downloader, one after the other, and reports for each its size, SHA-256,
// file type and whether the size matches the record's size field. The
// window and `formhawk check-download` both run it.
#pragma once

#include "platform/downloader.h"

#include <QList>
#include <QString>
#include <functional>

class ProductRecord;
class QObject;
class SettingsStore;

// The settings value that caps the size of a checked download, in bytes.
inline constexpr const char* DownloadSizeLimitSetting = "DownloadSizeLimit";
// The cap when the setting is missing or not a positive whole number.
qint64 downloadSizeLimit(const SettingsStore& store);

struct ReleaseFileCheck {
    QString label; // "D/L URL 1"
    QString url;
    DownloadResult download;
    QString fileType;

    // The record's size field as plain digits equals the size received.
    bool sizeMatches(const QString& sizeField) const;
};

struct ReleaseCheckResult {
    QList<ReleaseFileCheck> files;
    bool cancelled = false;
    // Every file came whole.
    bool allComplete() const;
};

class ReleaseCheck {
public:
    // Which file (0 or 1 of `files`) and how far along.
    using Progress = std::function<void(int file, const DownloadProgress& progress)>;
    using Done = std::function<void(const ReleaseCheckResult& result)>;

    // The addresses to check of `record`: D/L URL 1, and 2 when set. An
    // empty list when D/L URL 1 is empty.
    static QList<QPair<QString, QString>> addresses(const ProductRecord& record);

    // Downloads the addresses one after the other and returns at once;
    // `done` runs once at the end unless `context` is gone. A cancel stops
    // the download in flight and leaves the rest undone.
    static void run(const QList<QPair<QString, QString>>& addresses, Downloader& downloader,
                    QObject* context, Progress progress, Done done);
};

// "42% 12.3 MB of 29.1 MB, 48.7 MB/s" (no percentage when the total is not
// known).
QString progressLine(const DownloadProgress& progress);
// "12.3 MB" with 1 MB = 1,000,000 bytes.
QString readableSize(qint64 bytes);
// The report of one file, several lines ending in a line feed; the size
// comparison against `sizeField` is included.
QString releaseFileReport(const ReleaseFileCheck& file, const QString& sizeField);
// The text that offers to store the size received in the size field.
QString storeSizeQuestion(qint64 size, const QString& sizeField);
