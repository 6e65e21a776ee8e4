// `formhawk export-pad`, `export-csv`, `import-pad` and `report`: the
// exchange formats from the command line.
#include "cli/cli.h"
#include "core/instancelock.h"

#include "cli/consoledialogs.h"
#include "core/exchange/exchangeflows.h"
#include "core/exchange/padreader.h"
#include "core/exchange/report.h"
#include "core/records/datafile.h"
#include "core/settings.h"
#include "platform/clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace cli {
namespace {

// Paths in messages are shown with the platform's own separators, so the file named is the one the
// user would type in their shell.
QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// The command takes exactly `count` plain arguments.
bool argumentCount(Context& ctx, qsizetype count, const QString& what, int* exitCode) {
    // A wrong number of plain arguments is a usage error, not a failure: export-pad given "3 4"
    // prints `what` with the hint to --help and leaves ExitUsage (2) in `exitCode`.
    if (ctx.arguments.size() == count)
        return true;
    *exitCode = ctx.usage(what);
    return false;
}

// Standard output, named "-" after -o.
bool isStandardOutput(const QString& path) {
    // Only the exact text "-" counts; a path such as "./-" still names a file of that name.
    return path == QLatin1String("-");
}

bool writeToStandardOutput(const std::function<bool(QFileDevice&)>& write) {
    QFile out;
    // The QFile wraps the process's stdout stream, not a named file; `write` runs only when that
    // open succeeds, so a failed open is reported like a failed write, with the same "Cannot
    // create" message.
    return out.open(stdout, QIODevice::WriteOnly) && write(out);
}

int exportPad(Context& ctx) {
    int code = ExitOk;
    if (!argumentCount(ctx, 1, QStringLiteral("export-pad needs one record number"), &code))
        return code;
    RecordTable table;
    // loadRecord loads programs.dat and checks the number against it; 0 means the reason is
    // already printed and `code` holds the exit code to return.
    const int n = loadRecord(ctx, table, ctx.arguments[0], &code);
    if (n == 0)
        return code;
    const ProductRecord& record = table.at(n);
    Settings settings;
    readSettingValues(ctx.services.settings, settings);
    // A --padmap-url given on the command line wins over the stored setting for this run only; the
    // setting itself is not changed.
    const QString padmap = ctx.isSet(QStringLiteral("padmap-url"))
                               ? ctx.value(QStringLiteral("padmap-url"))
                               : settings.padmapUrl;
    // The version starts from the PadVersion setting; --pad-version replaces it only with a name
    // padVersionFromName accepts, and any other name is a usage error.
    PadVersion version = padVersionSetting(settings);
    if (ctx.isSet(QStringLiteral("pad-version"))) {
        const auto chosen = padVersionFromName(ctx.value(QStringLiteral("pad-version")));
        if (!chosen)
            return ctx.usage(QStringLiteral("--pad-version is 3.11 or 4.0"));
        version = *chosen;
    }
    const PadIdentity identity =
        readPadIdentity(ctx.services.settings, record.text(Field::ProductName));
    // Without -o, the file is named after the product and written relative to the working folder.
    const QString path =
        ctx.value(QStringLiteral("o"), padExportFileName(record.text(Field::ProductName)));
    const bool written =
        isStandardOutput(path) ? writeToStandardOutput([&](QFileDevice& device) {
            return writePadFile(record, padmap, device, QLocale(), version, identity);
        })
                               : writePadFile(record, padmap, path, QLocale(), version, identity);
    if (!written)
        return ctx.fail(QStringLiteral("Cannot create the PAD file %1.").arg(native(path)));
    // With "-o -" the confirmation line is left out, so standard output holds nothing but the PAD
    // file.
    if (!isStandardOutput(path))
        ctx.out << "Wrote " << native(path) << '\n';
    return ExitOk;
}

int exportCsv(Context& ctx) {
    int code = ExitOk;
    if (!argumentCount(ctx, 0, QStringLiteral("export-csv takes no record number"), &code))
        return code;
    RecordTable table;
    if (!loadTable(ctx, table, &code))
        return code;
    const QString path = ctx.value(QStringLiteral("o"), QStringLiteral("products.csv"));
    const bool written = isStandardOutput(path) ? writeToStandardOutput([&](QFileDevice& device) {
        return writeCsvFile(table, device);
    })
                                                : writeCsvFile(table, path);
    if (!written)
        return ctx.fail(QStringLiteral("Cannot create the CSV file %1.").arg(native(path)));
    if (isStandardOutput(path))
        return ExitOk;
    // Exactly one record gives "(1 record)"; any other count takes the plural, as in "(0 records)"
    // or "(3 records)".
    ctx.out << "Wrote " << native(path) << " (" << table.count()
            << (table.count() == 1 ? " record)\n" : " records)\n");
    return ExitOk;
}

// The questions of the window's import are answered by the command line:
// replacing a record of the same name only with --yes.
int importPadCommand(Context& ctx) {
    int code = ExitOk;
    if (!argumentCount(ctx, 1, QStringLiteral("import-pad needs one PAD file"), &code))
        return code;
    const QString padPath = ctx.arguments[0];
    const PadFileContent file = readPadFile(padPath);
    // Every status is handled; only Read goes on to the import, and each of the others ends the
    // command with a failure naming the file.
    switch (file.status) {
    case PadFileContent::Status::Missing:
        return ctx.fail(QStringLiteral("File does not exist: %1").arg(native(padPath)));
    case PadFileContent::Status::Unreadable:
        return ctx.fail(QStringLiteral("Cannot read the file %1.").arg(native(padPath)));
    case PadFileContent::Status::NoProgramName:
        return ctx.fail(QStringLiteral("Program name not found in %1.").arg(native(padPath)));
    case PadFileContent::Status::Read:
        break;
    }
    // A note about the program name is printed, but the import still goes on.
    if (!file.nameNote.isEmpty())
        ctx.err << "formhawk: " << file.nameNote << '\n';

    // A data folder without programs.dat gets one, as the window's first
    // save makes it; the folder is made first because the window lock
    // lives in it.
    if (!QDir().mkpath(ctx.dataDir))
        return ctx.fail(
            QStringLiteral("Cannot create the data folder %1.").arg(native(ctx.dataDir)));

    // A running window would write its own table over programs.dat when it
    // saves; the lock is held until the import is saved, so that no window
    // starts in between.
    const auto lock = formhawkLock(ctx.dataDir);
    // tryLock(0) does not wait. LockFailedError means another program holds the lock; any other
    // error means the lock file could not be made, and each case has its own message.
    if (!lock->tryLock(0)) {
        if (lock->error() == QLockFile::LockFailedError)
            return ctx.fail(dataFolderInUseMessage(ctx.dataDir));
        return ctx.fail(lockNotCreatedMessage(ctx.dataDir));
    }

    EditingSession session(ctx.services.clock);
    // A link to a missing file is loaded too, to be refused.
    const QFileInfo dataFile(ctx.dataFilePath());
    // Without a data file, the session starts empty and the save below creates programs.dat. A
    // data file that exists but cannot be loaded ends the command, with the exit code set by
    // loadSession.
    if ((dataFile.exists() || dataFile.isSymLink()) && !loadSession(ctx, session, &code))
        return code;
    const int existing = findProductByName(session.records(), file.name);
    // A record with the same name stops the import before anything is changed, unless --yes is
    // given.
    if (existing > 0 && !ctx.isSet(QStringLiteral("yes")))
        return ctx.fail(QStringLiteral("A product with the name \"%1\" already exists (record "
                                       "%2). Run again with --yes to overwrite it.")
                            .arg(file.fileName)
                            .arg(existing));
    // importPad either replaces the record of that name or adds a new one; `imported` is false
    // only when there is no room, which is reported as a full table.
    const PadImport imported = importPad(session, file);
    if (!imported.imported)
        return ctx.fail(tableFullMessage());
    // The window warns of a platforms list the record cannot keep whole; so
    // does the command line.
    if (platformsTooLong(imported.texts))
        ctx.err << "formhawk: " << terminalText(tooManyPlatformsMessage(), TextShape::Column)
                << '\n';
    session.storeShown(imported.texts);
    // The save runs while the lock is still held; the lock goes only when `lock` is released at
    // return. Any result other than Saved becomes a failure message naming the data file.
    const SaveResult saved = session.save(ctx.dataFilePath());
    if (saved != SaveResult::Saved)
        return ctx.fail(saveFailureMessage(saved, ctx.dataFilePath()));
    // The product name comes from the PAD file, so it goes through terminalText before it reaches
    // the terminal.
    ctx.out << "Imported \"" << terminalText(session.current().text(Field::ProductName)) << "\" "
            << (imported.replaced ? "over record " : "as new record ") << imported.record << '\n';
    return ExitOk;
}

int reportCommand(Context& ctx) {
    int code = ExitOk;
    if (!argumentCount(ctx, 1, QStringLiteral("report needs one record number"), &code))
        return code;
    RecordTable table;
    const int n = loadRecord(ctx, table, ctx.arguments[0], &code);
    if (n == 0)
        return code;
    const ProductRecord& record = table.at(n);
    QString text = report(record, record.text(Field::LongDesc));
    // TextShape::Lines keeps line feeds but escapes every other control character, so without this
    // step each CRLF line end would print as a visible \r before the break.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    ctx.out << terminalText(text, TextShape::Lines);
    return ExitOk;
}

// Each Registration appends its Command to commands() during static initialisation. An option with
// a value name such as "FILE" takes a value; an empty value name makes it a flag.
const Registration exportPadCommand(
    {QStringLiteral("export-pad"),
     QStringLiteral("export-pad N [-o FILE] [--padmap-url URL] [--pad-version 3.11|4.0]"),
     QStringLiteral("write record N as a PAD file (default: its proposed name in this folder; "
                    "-o - writes to standard output; the version of the PadVersion setting)"),
     {{QStringLiteral("o"), QStringLiteral("FILE")},
      {QStringLiteral("padmap-url"), QStringLiteral("URL")},
      {QStringLiteral("pad-version"), QStringLiteral("VERSION")}},
     exportPad});
const Registration exportCsvCommand({QStringLiteral("export-csv"),
                                     QStringLiteral("export-csv [-o FILE]"),
                                     QStringLiteral("write every record to one CSV file "
                                                    "(default: products.csv in this folder; "
                                                    "-o - writes to standard output)"),
                                     {{QStringLiteral("o"), QStringLiteral("FILE")}},
                                     exportCsv});
// "yes" has no value name, so it is a flag: it appears in ctx.given with "" as its value and is
// tested with isSet.
const Registration importPadRegistration(
    {QStringLiteral("import-pad"),
     QStringLiteral("import-pad FILE [--yes]"),
     QStringLiteral("import a PAD file into the record of its name (with --yes) or a new one"),
     {{QStringLiteral("yes"), QString()}},
     importPadCommand});
// report lists no options, so only the record number may follow it.
const Registration
    reportCommandRegistration({QStringLiteral("report"),
                               QStringLiteral("report N"),
                               QStringLiteral("print the submission report of record N"),
                               {},
                               reportCommand});

} // namespace
} // namespace cli
