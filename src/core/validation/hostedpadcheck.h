// The hosted PAD check: fetches the PAD file at the record's PAD URL and
// compares it element by element with the PAD file the record would export
// now, so that a release does not leave an outdated file on the site.
#pragma once

#include <QList>
#include <QString>
#include <functional>

class Downloader;
class ProductRecord;
class QObject;

struct PadDifference {
    QString element;      // "Program_Version"
    QString hosted;       // the value in the file on the site
    QString record;       // the value the record exports
    bool missing = false; // the file on the site has no such element

    // "Program_Version: the PAD file on your site says 4.0.0, the record 4.0.1"
    QString text() const;
};

// The elements of `recordText` (a PAD file the record exports) whose values
// differ in `hostedText`, in the order of the record's file. Values are
// compared with their line ends made alike; the file's own version
// information (MASTER_PAD_VERSION_INFO) is left out, since any editor may
// have written the file on the site.
QList<PadDifference> comparePadFiles(const QString& hostedText, const QString& recordText);

struct HostedPadCheck {
    QString url;
    // Why the file could not be compared; empty when it was.
    QString error;
    QList<PadDifference> differences;
};

// The largest PAD file fetched.
inline constexpr qint64 LargestHostedPadFile = 4 * 1024 * 1024;

// Fetches the PAD URL of `record` and compares; `done` runs once later
// unless `context` is gone first. A record without a PAD URL is answered
// at once with an error.
void checkHostedPad(const ProductRecord& record, const QString& padmapUrl, Downloader& downloader,
                    QObject* context, std::function<void(const HostedPadCheck& check)> done);
