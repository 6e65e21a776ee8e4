// `formhawk export-winget`, `export-appstream` and `export-scoop`: a
// product's listing for winget, Flathub and software centres, and Scoop,
// from its record and its listing facts; `formhawk listing` shows the facts
// and sets or confirms them. The exports are the core's; a proposal used in
// place of a value the user has not set is said on standard error.
#include "cli/awaitanswer.h"
#include "cli/cli.h"
#include "core/exchange/exchangeflows.h"
#include "core/history/submissionlog.h"
#include "core/publish/appstreammetainfo.h"
#include "core/publish/listingfacts.h"
#include "core/publish/scoopmanifest.h"
#include "core/publish/wingetmanifest.h"
#include "core/records/recordtable.h"
#include "core/validation/releasecheck.h"
#include "platform/downloader.h"

#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <QObject>
#include <algorithm>
#include <functional>
#include <memory>

namespace cli {
namespace {

// Builds a product's winget, AppStream and Scoop listings and shows or changes its listing facts.
// Every command starts with load, which reads record N and opens the SubmissionLog that keeps the
// facts. runExport calls the exporter with the record and fresh ListingFacts. If the result still
// awaits downloads, checkDownloads fetches them for their SHA-256 and keeps what it found in the
// log, then the exporter runs a second time. Missing values end the export before anything is
// written, and rule problems end it with exit code 3. winget writes a folder, the other exports
// one file or standard output. listing validates all changes before keeping any, then prints every
// fact.
constexpr int ExitProblems = 3;

using Exporter = std::function<PublishResult(const ProductRecord&, const ListingFacts&)>;

// number stays 0 until load succeeds; the log is created only after the record has loaded, and
// productNameOf and factsOf dereference it, so both need a successful load.
struct Loaded {
    RecordTable table;
    int number = 0;
    std::unique_ptr<SubmissionLog> log;
};

// Loads record N and opens the record of submissions that keeps its facts.
bool load(Context& ctx, const QString& command, Loaded& loaded, int* code) {
    // Exactly one argument, the record number, is accepted.
    if (ctx.arguments.size() != 1) {
        *code = ctx.usage(QStringLiteral("%1 needs one record number").arg(command));
        return false;
    }
    loaded.number = loadRecord(ctx, loaded.table, ctx.arguments[0], code);
    if (loaded.number == 0)
        return false;
    loaded.log = std::make_unique<SubmissionLog>(ctx.dataDir);
    if (!loaded.log->isOpen()) {
        *code = ctx.fail(loaded.log->openError());
        return false;
    }
    // As in submissions, an open log that still has a message is only warned about.
    if (!loaded.log->openError().isEmpty())
        ctx.err << terminalText(loaded.log->openError(), TextShape::Column) << '\n';
    return true;
}

QString productNameOf(const Loaded& loaded) {
    return loaded.table.at(loaded.number).text(Field::ProductName);
}

ListingFacts factsOf(const Loaded& loaded) {
    // Facts join the record with what the log keeps for its product name and are rebuilt on each
    // call, so a call made after keepListingFact or keepCheckedDownloads sees the new values.
    return ListingFacts(loaded.table.at(loaded.number),
                        loaded.log->listingFacts(productNameOf(loaded)));
}

// Runs the download check for `addresses` and keeps what it found. False
// with the exit code set when a download failed.
bool checkDownloads(Context& ctx, Loaded& loaded, const QList<QPair<QString, QString>>& addresses,
                    int* code) {
    Downloader* downloader = ctx.services.downloader;
    if (!downloader) {
        *code = ctx.fail(QStringLiteral("Downloads are not available."));
        return false;
    }
    for (const auto& [label, url] : addresses)
        ctx.err << "Downloading " << label
                << " for its SHA-256: " << terminalText(url, TextShape::Column) << '\n';
    // Flushed so the download lines show before the wait for the check begins.
    ctx.err.flush();
    ReleaseCheckResult result;
    QObject context;
    // The completion handler copies the check's result into result and then calls answered, so
    // result is filled by the time it is read below.
    awaitAnswer(-1, [&](const std::function<void()>& answered) {
        ReleaseCheck::run(addresses, *downloader, &context, {},
                          [&result, answered](const ReleaseCheckResult& r) {
                              result = r;
                              answered();
                          });
    });
    // The number of addresses asked for goes with the result; a non-empty string is the error to
    // report.
    const QString error =
        keepCheckedDownloads(*loaded.log, productNameOf(loaded), addresses.size(), result);
    if (!error.isEmpty()) {
        *code = ctx.fail(error);
        return false;
    }
    return true;
}

// Runs `exporter` on the record: checks the downloads when what they give
// is all that is missing, says every proposal used, and returns the
// result, or nothing with `code` set when it cannot be written.
std::optional<PublishResult> runExport(Context& ctx, const QString& command,
                                       const Exporter& exporter, int* code) {
    Loaded loaded;
    if (!load(ctx, command, loaded, code))
        return std::nullopt;
    PublishResult result = exporter(loaded.table.at(loaded.number), factsOf(loaded));
    // Compares the first result with the facts to find the downloads whose hashes are still
    // needed.
    const auto awaited = downloadsAwaited(result, factsOf(loaded));
    if (!awaited.isEmpty()) {
        if (!checkDownloads(ctx, loaded, awaited, code))
            return std::nullopt;
        // The second run uses freshly built facts to pick up the kept hashes; there is no third
        // run, so anything still lacking surfaces as missing or as a problem.
        result = exporter(loaded.table.at(loaded.number), factsOf(loaded));
    }
    // Proposals are reported on standard error before the missing check, so a failing export still
    // lists them.
    for (const UsedProposal& p : result.proposals)
        ctx.err << terminalText(proposalUsedLine(p), TextShape::Column) << '\n';
    if (!result.missing.isEmpty()) {
        *code = ctx.fail(result.missingMessage() +
                         QStringLiteral(" Set a value with: formhawk listing %1 --set NAME=VALUE")
                             .arg(loaded.number));
        return std::nullopt;
    }
    // Problems go to standard output and end the command with exit 3; notes are printed only when
    // the export goes through.
    if (!result.problems.isEmpty()) {
        ctx.out << terminalText(result.problemsText(), TextShape::Lines);
        ctx.out << "Nothing was written.\n";
        *code = ExitProblems;
        return std::nullopt;
    }
    for (const QString& note : result.notes)
        ctx.err << "Note: " << terminalText(note, TextShape::Column) << '\n';
    return result;
}

int exportWingetCommand(Context& ctx) {
    const QString folder = ctx.value(QStringLiteral("o"));
    // -o is checked before the record is loaded, so a missing folder costs no download.
    if (folder.isEmpty())
        return ctx.usage(QStringLiteral("export-winget needs -o DIR"));
    int code = ExitOk;
    const auto result = runExport(ctx, QStringLiteral("export-winget"), exportWinget, &code);
    if (!result)
        return code;
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        return ctx.fail(
            QStringLiteral("Cannot create the folder %1.").arg(QDir::toNativeSeparators(folder)));
    QString error;
    if (!writePublishFiles(*result, folder, &error))
        return ctx.fail(error);
    for (const PublishFile& file : result->files)
        ctx.out << "Wrote "
                << terminalText(QDir::toNativeSeparators(QDir(folder).filePath(file.name))) << '\n';
    return ExitOk;
}

// The one file of an export: to -o FILE, or to standard output (no -o, or
// "-o -").
int writeSingleFile(Context& ctx, const PublishResult& result) {
    // AppStream and Scoop results are written from their first file only.
    const PublishFile& file = result.files.first();
    const QString path = ctx.value(QStringLiteral("o"));
    if (path.isEmpty() || path == QLatin1String("-")) {
        ctx.out << QString::fromUtf8(file.content);
        return ExitOk;
    }
    const bool written = writeExportFile(path, [&file](QIODevice& device) {
        // Counts as written only when every byte of the content went to the device.
        return device.write(file.content) == file.content.size();
    });
    if (!written)
        return ctx.fail(QStringLiteral("Cannot write %1.").arg(QDir::toNativeSeparators(path)));
    ctx.out << "Wrote " << terminalText(QDir::toNativeSeparators(path)) << '\n';
    return ExitOk;
}

int exportAppStreamCommand(Context& ctx) {
    int code = ExitOk;
    const auto result = runExport(ctx, QStringLiteral("export-appstream"), exportAppStream, &code);
    return result ? writeSingleFile(ctx, *result) : code;
}

int exportScoopCommand(Context& ctx) {
    int code = ExitOk;
    const auto result = runExport(ctx, QStringLiteral("export-scoop"), exportScoop, &code);
    return result ? writeSingleFile(ctx, *result) : code;
}

// "architecture:2" names the fact of D/L URL 2; without a number a
// per-download fact is D/L URL 1's.
struct FactName {
    ListingFact fact;
    int download = 1;
};

// section(':', 1) keeps everything after the first colon. "architecture:2" gives download 2, while
// "architecture:2:x" and "architecture: 2" fail the 1-or-2 test. A number on a fact that is not
// per-download is refused. With no number, download 1 is used for any fact.
std::optional<FactName> parseFactName(const QString& text) {
    const QString key = text.section(QLatin1Char(':'), 0, 0).trimmed();
    const QString number = text.section(QLatin1Char(':'), 1);
    for (ListingFact f : AllListingFacts) {
        if (listingFactKey(f) != key)
            continue;
        if (number.isEmpty())
            return FactName{f, 1};
        if (!isPerDownload(f) || (number != QLatin1String("1") && number != QLatin1String("2")))
            return std::nullopt;
        return FactName{f, number.toInt()};
    }
    return std::nullopt;
}

// Used in usage messages; per-download facts carry the suffix "[:1|:2]".
QString factNames() {
    QStringList names;
    for (ListingFact f : AllListingFacts)
        names << listingFactKey(f) + (isPerDownload(f) ? QStringLiteral("[:1|:2]") : QString());
    return names.join(QStringLiteral(", "));
}

int listingCommand(Context& ctx) {
    int code = ExitOk;
    Loaded loaded;
    if (!load(ctx, QStringLiteral("listing"), loaded, &code))
        return code;
    const QString product = productNameOf(loaded);

    // Every change is read before any is kept: a bad one changes nothing.
    QList<SubmissionLog::ListingFact> changes;
    const ListingFacts before = factsOf(loaded);
    // parseFactName only yields 1 or 2, so the index is at least 0; a record with fewer downloads
    // gives an empty URL.
    auto urlOf = [&before](const FactName& name) {
        const QList<ListingDownload> downloads = before.downloads();
        return name.download <= downloads.size() ? downloads.at(name.download - 1).url : QString();
    };
    for (const QString& set : ctx.values(QStringLiteral("set"))) {
        // indexOf returns -1 without '=', and left(-1) is then the whole text, which could parse
        // as a name, hence the equals test.
        const qsizetype equals = set.indexOf(QLatin1Char('='));
        const auto name = parseFactName(set.left(equals));
        if (equals < 0 || !name)
            return ctx.usage(
                QStringLiteral("--set takes NAME=VALUE, NAME one of %1").arg(factNames()));
        const QString url = urlOf(*name);
        // Only per-download facts need the download to exist, since their scope is taken from its
        // URL.
        if (isPerDownload(name->fact) && url.isEmpty())
            return ctx.fail(QStringLiteral("Record %1 has no D/L URL %2.")
                                .arg(loaded.number)
                                .arg(name->download));
        changes << SubmissionLog::ListingFact{listingFactKey(name->fact),
                                              before.scopeOf(name->fact, url),
                                              set.mid(equals + 1).trimmed(), false};
    }
    for (const QString& confirm : ctx.values(QStringLiteral("confirm"))) {
        const auto name = parseFactName(confirm);
        if (!name)
            return ctx.usage(QStringLiteral("--confirm takes NAME, one of %1").arg(factNames()));
        const QString url = urlOf(*name);
        // --confirm stores the value shown now, proposal included, under the same key and scope a
        // --set would use.
        const ListingValue value = before.value(name->fact, url);
        if (value.isEmpty())
            return ctx.fail(
                QStringLiteral("There is no %1 to confirm.").arg(listingFactCaption(name->fact)));
        changes << SubmissionLog::ListingFact{listingFactKey(name->fact),
                                              before.scopeOf(name->fact, url), value.value, false};
    }
    // --set changes are kept before --confirm ones, in order; the first that the log refuses ends
    // the command with the log's last error.
    for (const SubmissionLog::ListingFact& change : changes)
        if (!loaded.log->keepListingFact(product, change))
            return ctx.fail(loaded.log->lastError());

    // Read again so the listing reflects the changes just kept.
    const ListingFacts facts = factsOf(loaded);
    // Empty values print as "(none)", and proposals are followed by their basis.
    auto show = [&ctx](const QString& name, const ListingValue& v) {
        ctx.out << name << '\t'
                << (v.isEmpty() ? QStringLiteral("(none)")
                                : terminalText(v.value, TextShape::Column))
                << (v.proposed ? QStringLiteral("\t(proposed %1)").arg(v.basis) : QString())
                << '\n';
    };
    for (ListingFact f : AllListingFacts) {
        if (isPerDownload(f))
            continue;
        show(listingFactKey(f), facts.value(f));
    }
    const QList<ListingDownload> downloads = facts.downloads();
    // Per-download facts print once for each download, numbered from 1 to match the :N suffix,
    // although --set and --confirm reach only downloads 1 and 2.
    for (qsizetype i = 0; i < downloads.size(); ++i)
        for (ListingFact f : AllListingFacts)
            if (isPerDownload(f))
                show(listingFactKey(f) + QStringLiteral(":%1").arg(i + 1),
                     facts.value(f, downloads[i].url));
    return ExitOk;
}

// Shared by the two single-file exports; winget declares its own -o taking a folder.
const Option outputFile{QStringLiteral("o"), QStringLiteral("FILE")};

const Registration exportWingetRegistration(
    {QStringLiteral("export-winget"),
     QStringLiteral("export-winget N -o DIR"),
     QStringLiteral("write record N's winget manifests (version, locale, installer) into DIR; "
                    "downloads the installers whose SHA-256 is not known; exit 3 when a winget "
                    "rule is broken"),
     {{QStringLiteral("o"), QStringLiteral("DIR")}},
     exportWingetCommand});

const Registration exportAppStreamRegistration(
    {QStringLiteral("export-appstream"),
     QStringLiteral("export-appstream N [-o FILE]"),
     QStringLiteral("write record N's AppStream metainfo file (to standard output without -o); "
                    "exit 3 when an AppStream rule is broken"),
     {outputFile},
     exportAppStreamCommand});

const Registration exportScoopRegistration(
    {QStringLiteral("export-scoop"),
     QStringLiteral("export-scoop N [-o FILE]"),
     QStringLiteral("write record N's Scoop manifest (to standard output without -o); exit 3 "
                    "when a Scoop rule is broken"),
     {outputFile},
     exportScoopCommand});

// --set and --confirm may be given several times, as the usage shows and ctx.values reads every
// occurrence.
const Registration listingRegistration(
    {QStringLiteral("listing"),
     QStringLiteral("listing N [--set NAME=VALUE]... [--confirm NAME]..."),
     QStringLiteral("show record N's listing facts (package identifier, licence, installers...) "
                    "with the proposals marked; --set sets one, --confirm keeps a proposal"),
     {{QStringLiteral("set"), QStringLiteral("NAME=VALUE"), {}, true},
      {QStringLiteral("confirm"), QStringLiteral("NAME"), {}, true}},
     listingCommand});

} // namespace
} // namespace cli
