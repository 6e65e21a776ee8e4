/*
 * Turns an export's outcome into plain text and helps the front ends finish one. Exporters read
 * record fields and listing facts through ExportValues, which fills the result's missing and
 * proposals lists as it goes; they add their own problems and fill the files only when ok() holds,
 * and writePublishFiles then puts those files on disk. When only download facts are missing,
 * downloadsAwaited names the downloads to check and keepCheckedDownloads stores what the check
 * found, so the export can run again. isWebAddress and descriptionParagraphs are shared by the
 * format checks and text layout.
 */
#include "core/publish/publishresult.h"

#include "core/exchange/exchangeflows.h"
#include "core/records/productrecord.h"
#include "core/validation/releasecheck.h"

#include <QDir>
#include <QIODevice>
#include <QRegularExpression>
#include <QUrl>

namespace {

// Joins items as an English list: an empty list gives an empty string through value(0), one item
// gives itself, and ["a", "b", "c"] gives "a, b and c".
QString listed(const QStringList& items) {
    if (items.size() <= 1)
        return items.value(0);
    return QStringList(items.mid(0, items.size() - 1)).join(QStringLiteral(", ")) +
           QStringLiteral(" and ") + items.last();
}

} // namespace

// Each caption gets "the " in front and the verb follows the count, so "version" and "company
// name" give "Cannot write the <format>: the version and the company name are missing."
QString PublishResult::missingMessage() const {
    if (missing.isEmpty())
        return {};
    QStringList named;
    for (const QString& m : missing)
        named << QStringLiteral("the ") + m;
    return QStringLiteral("Cannot write the %1: %2 %3 missing.")
        .arg(format, listed(named),
             missing.size() == 1 ? QStringLiteral("is") : QStringLiteral("are"));
}

QString PublishResult::problemsText() const {
    QString text;
    // Two problems give "2 problems were found:", an empty line, then one "* " line each; one
    // problem takes the singular wording.
    if (!problems.isEmpty()) {
        text += QString::number(problems.size()) +
                (problems.size() == 1 ? QStringLiteral(" problem was found:")
                                      : QStringLiteral(" problems were found:")) +
                QStringLiteral("\n\n");
        for (const QString& p : problems)
            text += QStringLiteral("* ") + p + QLatin1Char('\n');
    }
    if (!notes.isEmpty()) {
        // The empty line separates notes from problems only when problems came first, so a text
        // with notes alone starts straight with "Note: ".
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        for (const QString& n : notes)
            text += QStringLiteral("Note: ") + n + QLatin1Char('\n');
    }
    return text;
}

// Matches each missing caption against the caption ExportValues::fact builds for a per-download
// fact (the fact's caption, " of ", the download's label), so the two wordings must stay alike.
// One missing value that matches no download fact empties the whole answer, because a download
// check could not complete that export.
QList<QPair<QString, QString>> downloadsAwaited(const PublishResult& result,
                                                const ListingFacts& facts) {
    QList<QPair<QString, QString>> awaited;
    for (const QString& missing : result.missing) {
        bool found = false;
        for (const ListingDownload& d : facts.downloads())
            for (const ListingFact fact : {ListingFact::InstallerSha256, ListingFact::Architecture,
                                           ListingFact::InstallerType})
                if (missing == listingFactCaption(fact) + QStringLiteral(" of ") + d.label) {
                    found = true;
                    // Several facts of one download can be missing at once; the download is listed
                    // only once.
                    if (!awaited.contains(qMakePair(d.label, d.url)))
                        awaited.append({d.label, d.url});
                }
        if (!found)
            return {};
    }
    return awaited;
}

QString keepCheckedDownloads(SubmissionLog& log, const QString& productName, qsizetype asked,
                             const ReleaseCheckResult& result) {
    // A file that did not come whole is reported first, before any cancellation, and nothing is
    // kept.
    for (const ReleaseFileCheck& file : result.files)
        if (!file.download.complete())
            return QStringLiteral("%1 could not be downloaded: %2")
                .arg(file.label, file.download.error);
    // Fewer files than were asked counts as cancelled, so a check that stopped part-way keeps
    // nothing.
    if (result.cancelled || result.files.size() != asked)
        return QStringLiteral("The download check was cancelled.");
    if (!keepDownloadFacts(log, productName, result.files))
        return log.lastError();
    return {};
}

QString proposalUsedLine(const UsedProposal& proposal) {
    return QStringLiteral("Proposed %1 used: %2 (%3).")
        .arg(proposal.caption, proposal.value, proposal.basis);
}

// Holds references only: the record, the facts and the result must outlive this object.
ExportValues::ExportValues(const ProductRecord& record, const ListingFacts& facts,
                           PublishResult& result)
    : m_record(record)
    , m_facts(facts)
    , m_result(result) {}

// Line endings become "\n" before trimming, so "a\r\nb" reads as "a\nb" and a value of only blanks
// or line breaks counts as empty.
QString ExportValues::field(Field f, const QString& caption, bool required) {
    QString value = m_record.text(f);
    value.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    value.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    value = value.trimmed();
    if (value.isEmpty() && required)
        m_result.missing << caption;
    return value;
}

// A per-download caption gets the download's label, such as "architecture of D/L URL 2", matching
// what downloadsAwaited looks for. A proposal is added to the result only when it is the value
// actually used.
QString ExportValues::fact(ListingFact fact, bool required, const ListingDownload& download) {
    const ListingValue v = m_facts.value(fact, download.url);
    QString caption = listingFactCaption(fact);
    if (isPerDownload(fact))
        caption += QStringLiteral(" of ") + download.label;
    if (v.isEmpty()) {
        if (required)
            m_result.missing << caption;
        return {};
    }
    if (v.proposed)
        m_result.proposals << UsedProposal{caption, v.value, v.basis};
    return v.value.trimmed();
}

// The record holds the date as a day count; anything below 1 is taken as no date, giving an
// invalid QDate.
QDate ExportValues::fileDate(bool required) {
    const double days = m_record.fileDate();
    const QDate date = days >= 1 ? dayCountToDate(days) : QDate();
    if (!date.isValid() && required)
        m_result.missing << QStringLiteral("file date");
    return date;
}

// The scheme is compared in any case ("HTTPS" passes), a host is required and a space anywhere
// rejects the text; an ftp address gives false.
bool isWebAddress(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty() && !text.contains(QLatin1Char(' '));
}

// "a\nb\n\nc" has a blank line, so it gives "a b" and "c"; "a\nb" has none and gives "a" and "b".
// A line of only blanks or tabs counts as blank.
QStringList descriptionParagraphs(const QString& longDescription) {
    QString text = longDescription;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Paragraphs end at empty lines; a text without any has one paragraph
    // per line, as most PAD descriptions are written.
    static const QRegularExpression blankLine(QStringLiteral("\n[ \t]*\n"));
    const QStringList blocks = text.contains(blankLine)
                                   ? text.split(blankLine, Qt::SkipEmptyParts)
                                   : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList out;
    for (const QString& block : blocks) {
        const QString paragraph = block.simplified();
        if (!paragraph.isEmpty())
            out << paragraph;
    }
    return out;
}

// Stops at the first file that fails; files written before it stay in the folder.
bool writePublishFiles(const PublishResult& result, const QString& folder, QString* error) {
    const QDir dir(folder);
    for (const PublishFile& file : result.files) {
        const QString path = dir.filePath(file.name);
        // The writer reports success only when every byte of the content went to the device.
        const bool written = writeExportFile(path, [&file](QIODevice& device) {
            return device.write(file.content) == file.content.size();
        });
        if (!written) {
            if (error)
                *error = QStringLiteral("Cannot write %1.").arg(QDir::toNativeSeparators(path));
            return false;
        }
    }
    return true;
}
