// `formhawk check-download` and `formhawk check-pad`: the release checks of
// one record, for release scripts. Both run the same core operations as the
// window's Misc menu.
#include "cli/awaitanswer.h"
#include "cli/cli.h"
#include "core/instancelock.h"
#include "core/records/datafile.h"
#include "core/records/editingsession.h"
#include "core/settings.h"
#include "core/validation/filesizefetch.h"
#include "core/validation/hostedpadcheck.h"
#include "core/validation/releasecheck.h"
#include "platform/downloader.h"

#include <QDir>
#include <QElapsedTimer>
#include <QObject>

namespace cli {
namespace {

constexpr int ExitProblems = 3;

// Stores `size` in record n's size field and saves, holding the window
// lock so that no window saves its own table over it meanwhile.
int storeSize(Context& ctx, int n, qint64 size) {
    const auto lock = formhawkLock(ctx.dataDir);
    if (!lock->tryLock(0)) {
        if (lock->error() == QLockFile::LockFailedError)
            return ctx.fail(dataFolderInUseMessage(ctx.dataDir));
        return ctx.fail(lockNotCreatedMessage(ctx.dataDir));
    }
    EditingSession session(ctx.services.clock);
    int code = ExitOk;
    if (!loadSession(ctx, session, &code))
        return code;
    if (!session.moveTo(n))
        return ctx.fail(QStringLiteral("Record %1 is gone from the data file.").arg(n));
    EditorTexts texts = recordToEditorTexts(session.current());
    texts[Field::FileSize] = QString::number(size);
    session.storeShown(texts);
    const SaveResult saved = session.save(ctx.dataFilePath());
    if (saved != SaveResult::Saved)
        return ctx.fail(saveFailureMessage(saved, ctx.dataFilePath()));
    ctx.out << "Stored " << size << " in the size field of record " << n << ".\n";
    return ExitOk;
}

// The record a download command names (one number), read into `table`, when
// downloads are available; 0 with the exit code in `code` otherwise.
int recordToDownload(Context& ctx, const QString& command, RecordTable& table, int* code) {
    if (ctx.arguments.size() != 1) {
        *code = ctx.usage(command + QStringLiteral(" needs one record number"));
        return 0;
    }
    if (!ctx.services.downloader) {
        *code = ctx.fail(QStringLiteral("Downloads are not available."));
        return 0;
    }
    return loadRecord(ctx, table, ctx.arguments[0], code);
}

int checkDownload(Context& ctx) {
    RecordTable table;
    int code = ExitOk;
    const int n = recordToDownload(ctx, QStringLiteral("check-download"), table, &code);
    if (n == 0)
        return code;
    Downloader* downloader = ctx.services.downloader;
    const ProductRecord& record = table.at(n);
    const auto addresses = ReleaseCheck::addresses(record);
    if (addresses.isEmpty())
        return ctx.fail(noDownloadUrlMessage());

    ReleaseCheckResult result;
    QObject context;
    QElapsedTimer sinceLine;
    bool lineOpen = false;
    qint64 printed = -1;
    awaitAnswer(-1, [&](const std::function<void()>& answered) {
        ReleaseCheck::run(
            addresses, *downloader, &context,
            [&](int file, const DownloadProgress& p) {
                // One line, rewritten in place at most twice a second.
                const bool last = p.received == p.total;
                if (p.received == printed ||
                    (sinceLine.isValid() && !sinceLine.hasExpired(500) && !last))
                    return;
                sinceLine.start();
                printed = p.received;
                ctx.err << '\r' << addresses[file].first << ": " << progressLine(p) << "    ";
                ctx.err.flush();
                lineOpen = true;
            },
            [&result, answered](const ReleaseCheckResult& r) {
                result = r;
                answered();
            });
    });
    if (lineOpen)
        ctx.err << '\n';

    const QString sizeField = record.text(Field::FileSize);
    for (const ReleaseFileCheck& file : result.files)
        ctx.out << terminalText(releaseFileReport(file, sizeField), TextShape::Lines);
    if (result.cancelled)
        return ctx.fail(QStringLiteral("The download check was cancelled."));
    if (!result.allComplete())
        return ExitProblems;
    const ReleaseFileCheck& first = result.files.first();
    if (first.sizeMatches(sizeField))
        return ExitOk;
    if (!ctx.isSet(QStringLiteral("store-size")))
        return ExitProblems;
    if (first.download.size > LargestFileSize)
        return ctx.fail(sizeTooLargeMessage(first.download.size));
    return storeSize(ctx, n, first.download.size);
}

int checkPad(Context& ctx) {
    RecordTable table;
    int code = ExitOk;
    const int n = recordToDownload(ctx, QStringLiteral("check-pad"), table, &code);
    if (n == 0)
        return code;
    Downloader* downloader = ctx.services.downloader;
    Settings settings;
    readSettingValues(ctx.services.settings, settings);
    HostedPadCheck check;
    QObject context;
    awaitAnswer(-1, [&](const std::function<void()>& answered) {
        checkHostedPad(table.at(n), settings.padmapUrl, *downloader, &context,
                       [&check, answered](const HostedPadCheck& c) {
                           check = c;
                           answered();
                       });
    });
    if (!check.error.isEmpty())
        return ctx.fail(check.error);
    if (check.differences.isEmpty()) {
        ctx.out << "The PAD file on your site matches the record.\n";
        return ExitOk;
    }
    ctx.out << "The PAD file on your site differs from the record in " << check.differences.size()
            << (check.differences.size() == 1 ? " element:\n" : " elements:\n");
    for (const PadDifference& d : check.differences)
        ctx.out << "  " << terminalText(d.text(), TextShape::Column) << '\n';
    return ExitProblems;
}

const Registration checkDownloadCommand(
    {QStringLiteral("check-download"),
     QStringLiteral("check-download N [--store-size]"),
     QStringLiteral("download record N's D/L URLs and report size, SHA-256 and file type; exit 3 "
                    "when a download fails or the size field differs"),
     {{QStringLiteral("store-size"), QString()}},
     checkDownload});

const Registration checkPadCommand(
    {QStringLiteral("check-pad"),
     QStringLiteral("check-pad N"),
     QStringLiteral("compare the PAD file at record N's PAD URL with the record; exit 3 when "
                    "they differ"),
     {},
     checkPad});

} // namespace
} // namespace cli
