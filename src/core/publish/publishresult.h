// What an export for a package manager or software centre gives: its files,
// or the values it misses and the rules of its format it breaks, and the
// proposals it used in place of values the user has not set.
#pragma once

#include "core/publish/listingfacts.h"
#include "core/records/productrecord.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct ReleaseCheckResult;

class ProductRecord;

struct PublishFile {
    QString name; // a file name, no folder
    QByteArray content;
};

struct UsedProposal {
    QString caption; // "package identifier", "architecture of D/L URL 1"
    QString value;
    QString basis; // "from the company and product names"
};

struct PublishResult {
    QString format; // "winget manifests", as a sentence names them
    // The required values that are missing, each as a sentence names it;
    // nothing is written while there is one.
    QStringList missing;
    // The format's own rules that the values break; nothing is written
    // while there is one.
    QStringList problems;
    // Guidelines of the listing that the values do not meet; the files are
    // written all the same.
    QStringList notes;
    QList<UsedProposal> proposals;
    QList<PublishFile> files; // empty unless ok()

    bool ok() const { return missing.isEmpty() && problems.isEmpty(); }
    // "Cannot write the winget manifests: the package identifier and the
    // installer SHA-256 of D/L URL 1 are missing." Empty when nothing is.
    QString missingMessage() const;
    // Like the validation report: the count line, an empty line, then one
    // "* " line per problem; the notes follow after an empty line.
    QString problemsText() const;
};

// "Proposed package identifier used: Example.App (from the company and
// product names)."
QString proposalUsedLine(const UsedProposal& proposal);

// The downloads (label, address) an export waits for: when every value
// `result` misses is one the download check finds (the SHA-256,
// architecture or installer type of a download), the downloads they
// belong to. Empty when something else is missing, or nothing is. Both
// front ends run the check for these, keep what it found
// (keepCheckedDownloads) and export again.
QList<QPair<QString, QString>> downloadsAwaited(const PublishResult& result,
                                                const ListingFacts& facts);

// Keeps what the download check of `asked` files found for the product.
// Empty, or why not in plain words: a file that could not be downloaded,
// a check cancelled, or a database that refused.
QString keepCheckedDownloads(SubmissionLog& log, const QString& productName, qsizetype asked,
                             const ReleaseCheckResult& result);

// Reads the values an export takes: the record's fields and the listing
// facts, noting the required ones that are missing and the proposals used.
class ExportValues {
public:
    ExportValues(const ProductRecord& record, const ListingFacts& facts, PublishResult& result);

    // The record's field, trimmed (line breaks as "\n" for the long
    // description); a required one that is empty is noted as missing under
    // `caption`.
    QString field(Field f, const QString& caption, bool required);
    // The listing fact; `downloadLabel` names the download of a per-download
    // fact in the messages.
    QString fact(ListingFact fact, bool required, const ListingDownload& download = {});
    // The file date as a calendar date; a required one that is missing is
    // noted as missing.
    QDate fileDate(bool required);

private:
    const ProductRecord& m_record;
    const ListingFacts& m_facts;
    PublishResult& m_result;
};

// "http" or "https" and a host.
bool isWebAddress(const QString& text);

// The long description cut into paragraphs at empty lines (the lines of
// one paragraph joined with blanks), or at every line break when it has no
// empty line.
QStringList descriptionParagraphs(const QString& longDescription);

// Writes the files of `result` into `folder`, each replacing a file of the
// same name only once it is whole. False (with `error` naming the file)
// when one could not be written.
bool writePublishFiles(const PublishResult& result, const QString& folder, QString* error);
