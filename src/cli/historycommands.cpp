// `formhawk submissions`: which sites have which version of a product, from
// the record of submissions beside programs.dat.
#include "cli/cli.h"
#include "core/history/submissionlog.h"
#include "core/records/recordtable.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace cli {
namespace {

// Lists, for one record or for the whole catalogue, the sites each product was submitted to and
// the version sent, as kept in a SubmissionLog opened in the data folder. submissions first builds
// ProductEntry items from the record table. With no argument it also adds a record-0 entry for
// each product name in the log that no record carries. For each entry it asks the log for the
// sites under the current version and counts the outdated ones before --outdated filters them. It
// then either gathers JSON rows, printed once at the end, or writes a heading and one
// tab-separated line per site.
struct ProductEntry {
    int record = 0; // 0: no longer in the catalogue
    QString name;
    QString version;
};

int submissions(Context& ctx) {
    if (ctx.arguments.size() > 1)
        return ctx.usage(QStringLiteral("submissions takes at most one record number"));
    const bool outdatedOnly = ctx.isSet(QStringLiteral("outdated"));
    const bool json = ctx.isSet(QStringLiteral("json"));

    RecordTable table;
    int code = ExitOk;
    QList<ProductEntry> products;
    if (ctx.arguments.size() == 1) {
        // A zero from loadRecord ends the command with whatever exit code it left in code.
        const int n = loadRecord(ctx, table, ctx.arguments[0], &code);
        if (n == 0)
            return code;
        products << ProductEntry{n, table.at(n).text(Field::ProductName),
                                 table.at(n).text(Field::Version)};
    } else {
        if (!loadTable(ctx, table, &code))
            return code;
        // Record numbers run from 1 to count inclusive, the range table.at is called with.
        for (int n = 1; n <= table.count(); ++n)
            products << ProductEntry{n, table.at(n).text(Field::ProductName),
                                     table.at(n).text(Field::Version)};
    }

    SubmissionLog log(ctx.dataDir);
    // A log that cannot be opened is fatal, but an open log may still report a message, which is
    // printed as a warning before going on.
    if (!log.isOpen()) {
        ctx.err << log.openError() << '\n';
        return ExitFailure;
    }
    if (!log.openError().isEmpty())
        ctx.err << log.openError() << '\n';
    if (ctx.arguments.isEmpty()) {
        // Products that left the catalogue keep their history.
        QSet<QString> known;
        // Matching is by product name only, so a logged name equal to any record's product name is
        // never added a second time, whatever its version.
        for (const ProductEntry& p : products)
            known.insert(p.name);
        for (const QString& name : log.productNames())
            if (!known.contains(name))
                products << ProductEntry{0, name, QString()};
    }

    QJsonArray rows;
    for (const ProductEntry& p : products) {
        QList<SubmissionLog::Site> sites = log.sites(p.name, p.version);
        // Counted before the filter, and the filter keeps only outdated sites, so with --outdated
        // this count equals the number of sites printed.
        const qsizetype outdated =
            std::count_if(sites.cbegin(), sites.cend(), [](const auto& s) { return s.outdated; });
        if (outdatedOnly)
            sites.removeIf([](const SubmissionLog::Site& s) { return !s.outdated; });
        // JSON gets one row per site, so a product with no sites adds no row; the skip rule below
        // does not apply here. Dates are UTC ISO here but local time in the text output.
        if (json) {
            for (const SubmissionLog::Site& s : sites)
                rows.append(QJsonObject{
                    {QStringLiteral("record"), p.record},
                    {QStringLiteral("product"), p.name},
                    {QStringLiteral("currentVersion"), p.version},
                    {QStringLiteral("site"), s.host},
                    {QStringLiteral("address"), s.address},
                    {QStringLiteral("title"), s.title},
                    {QStringLiteral("version"), s.version},
                    {QStringLiteral("date"), s.when.toUTC().toString(Qt::ISODate)},
                    {QStringLiteral("browser"), s.browser},
                    {QStringLiteral("filled"), s.filled},
                    {QStringLiteral("refused"), s.refused},
                    {QStringLiteral("leftAlone"), s.leftAlone},
                    {QStringLiteral("outdated"), s.outdated},
                });
            continue;
        }
        // Example: `submissions 4` for a record never submitted prints its heading and "no
        // submissions recorded", while a bare `submissions`, or any --outdated run, skips such
        // products silently.
        if (sites.isEmpty() && (outdatedOnly || ctx.arguments.isEmpty()))
            continue;
        // Record 0 marks a name taken from the log alone, whose version is empty, so its heading
        // leaves the version out.
        const QString heading =
            p.record ? QStringLiteral("%1 %2 (record %3)").arg(p.name, p.version).arg(p.record)
                     : QStringLiteral("%1 (no longer in the catalogue)").arg(p.name);
        ctx.out << terminalText(heading) << ": ";
        // Only reached with no sites when a single record was asked for without --outdated.
        if (sites.isEmpty() && !outdatedOnly)
            ctx.out << "no submissions recorded\n";
        else
            ctx.out << sites.size() << " site(s), " << outdated << " with an older version\n";
        for (const SubmissionLog::Site& s : sites) {
            ctx.out << "  " << s.when.toLocalTime().toString(QStringLiteral("yyyy-MM-dd hh:mm"))
                    << '\t' << terminalText(s.host, TextShape::Column) << '\t'
                    << terminalText(s.version, TextShape::Column)
                    << (s.outdated ? QStringLiteral(" (older)") : QString()) << '\t'
                    << QStringLiteral("filled %1, refused %2, left alone %3")
                           .arg(s.filled)
                           .arg(s.refused)
                           .arg(s.leftAlone)
                    << '\t' << terminalText(s.address, TextShape::Column) << '\n';
        }
    }
    if (json)
        ctx.out << QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Indented));
    return ExitOk;
}

const Registration submissionsCommand(
    {QStringLiteral("submissions"),
     QStringLiteral("submissions [N] [--outdated] [--json]"),
     QStringLiteral("list the sites product N (or every product) was filled into, with the "
                    "version sent; --outdated: only the sites that have an older version"),
     {{QStringLiteral("outdated"), QString()}, {QStringLiteral("json"), QString()}},
     submissions});

} // namespace
} // namespace cli
