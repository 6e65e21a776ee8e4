/*
 * Compares the PAD file on the site with the one the record would export. checkHostedPad writes
 * the record's file into memory, fetches the PAD URL through the downloader and, once the answer
 * comes, decodes both files and hands them to comparePadFiles. comparePadFiles walks the leaf
 * elements of the record's text in order and looks each one up in the hosted text. The result
 * reaches `done` in a HostedPadCheck that holds either an error or the list of differences.
 */
#include "core/validation/hostedpadcheck.h"

#include "core/exchange/padreader.h"
#include "core/exchange/padwriter.h"
#include "core/records/productrecord.h"
#include "platform/downloader.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QSet>

namespace {

// CR LF and lone CR both become LF, then blanks at either end go, so "a\r\nb " and "a\nb" compare
// equal.
QString sameLineEnds(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text.trimmed();
}

// Half-open: `begin` is inside, `end` is not.
bool isInside(qsizetype position, PadTextRange range) {
    return position >= range.begin && position < range.end;
}

} // namespace

// A missing element quotes only the record's value; otherwise an empty value on either side reads
// "nothing".
QString PadDifference::text() const {
    if (missing)
        return QStringLiteral(
                   "%1: the PAD file on your site has no such element, the record says %2")
            .arg(element, record);
    return QStringLiteral("%1: the PAD file on your site says %2, the record %3")
        .arg(element, hosted.isEmpty() ? QStringLiteral("nothing") : hosted,
             record.isEmpty() ? QStringLiteral("nothing") : record);
}

QList<PadDifference> comparePadFiles(const QString& hostedText, const QString& recordText) {
    // Every element that holds a value or is written empty: the leaves.
    static const QRegularExpression leaf(
        QStringLiteral("<([A-Za-z_][A-Za-z0-9_.-]*)(?:>[^<]*</\\1>|\\s*/>)"));
    // The record's own version block is located so its leaves can be skipped below; if the closing
    // tag is absent, infoEnd is -1 and nothing is skipped.
    const QString versionInfo = QStringLiteral("MASTER_PAD_VERSION_INFO");
    const qsizetype infoStart = recordText.indexOf(QLatin1Char('<') + versionInfo);
    const qsizetype infoEnd = recordText.indexOf(QStringLiteral("</") + versionInfo);
    // Each text's description block, so that an element found inside it is read within that block
    // on both sides.
    const PadTextRange ourDescriptions = descriptionBlock(recordText);
    const PadTextRange theirDescriptions = descriptionBlock(hostedText);

    QList<PadDifference> differences;
    // Only the first leaf of each name is compared; later leaves with the same name are skipped.
    QSet<QString> seen;
    for (auto it = leaf.globalMatch(recordText); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString name = m.captured(1);
        const qsizetype at = m.capturedStart();
        if (infoStart >= 0 && at > infoStart && at < infoEnd)
            continue;
        if (seen.contains(name))
            continue;
        seen.insert(name);
        const bool description = isInside(at, ourDescriptions);
        const QString ours =
            sameLineEnds(description ? elementText(recordText, name, ourDescriptions)
                                     : elementText(recordText, name));
        // The name must be followed by a blank, '>' or '/', so "<Program_Name" does not count as
        // present when only "<Program_Name_Extra" is there.
        const QRegularExpression start(QStringLiteral("<%1[\\s>/]").arg(name));
        const bool present = hostedText.contains(start);
        if (!present) {
            // An element absent from the site but empty in the record is no difference.
            if (!ours.isEmpty())
                differences.append({name, QString(), ours, true});
            continue;
        }
        const QString theirs =
            sameLineEnds(description ? elementText(hostedText, name, theirDescriptions)
                                     : elementText(hostedText, name));
        if (theirs != ours)
            differences.append({name, theirs, ours, false});
    }
    return differences;
}

void checkHostedPad(const ProductRecord& record, const QString& padmapUrl, Downloader& downloader,
                    QObject* context, std::function<void(const HostedPadCheck& check)> done) {
    HostedPadCheck check;
    check.url = record.text(Field::PadURL).trimmed();
    QByteArray ours;
    {
        QBuffer buffer(&ours);
        buffer.open(QIODevice::WriteOnly);
        writePad(record, padmapUrl, buffer);
    }
    // Without a URL, `done` runs before this function returns, not later.
    if (check.url.isEmpty()) {
        check.error = QStringLiteral("The record has no PAD URL.");
        done(check);
        return;
    }
    downloader.fetch(
        check.url, LargestHostedPadFile, context,
        [check, ours, done = std::move(done)](const DownloadResult& result) mutable {
            if (!result.complete()) {
                check.error =
                    QStringLiteral("The PAD file could not be fetched: %1.").arg(result.error);
                done(check);
                return;
            }
            const QString hosted = decodePadFile(result.body);
            // An answer without the PAD root element, such as a web page, is rejected before any
            // comparison.
            if (!hosted.contains(QStringLiteral("<XML_DIZ_INFO"))) {
                check.error = QStringLiteral("The file at the PAD URL is not a PAD file.");
                done(check);
                return;
            }
            // Both sides go through decodePadFile, so the compared texts are decoded the same way.
            check.differences = comparePadFiles(hosted, decodePadFile(ours));
            done(check);
        });
}
