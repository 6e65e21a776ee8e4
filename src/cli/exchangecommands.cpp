// `formhawk export-pad`, `export-csv`, `import-pad` and `report`: the
// exchange formats from the command line.
#include "cli/cli.h"
#include "core/instancelock.h"

#include "cli/consoledialogs.h"
#include "core/exchange/csvexport.h"
#include "core/exchange/exchangeflows.h"
#include "core/exchange/padreader.h"
#include "core/exchange/padwriter.h"
#include "core/exchange/report.h"
#include "core/records/datafile.h"
#include "core/settings.h"
#include "platform/clock.h"
#include "platform/qt/qtsettingsstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>

namespace cli {
namespace {

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// Takes "OPTION VALUE" or "OPTION=VALUE" out of `args`. False with a usage
// error when the option is given without a value.
bool takeOption(Context& ctx, QStringList& args, const QString& option,
                std::optional<QString>* value, int* exitCode) {
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString a = args[i];
        QString given;
        if (a == option && i + 1 < args.size()) {
            given = args[i + 1];
            args.remove(i, 2);
        } else if (a.startsWith(option + QLatin1Char('='))) {
            given = a.mid(option.size() + 1);
            args.remove(i);
        } else if (a != option) {
            continue;
        }
        if (given.isEmpty()) {
            *exitCode = ctx.usage(QStringLiteral("%1 needs a value").arg(option));
            return false;
        }
        *value = given;
        return true;
    }
    return true;
}

// The arguments left over must be exactly `count` plain words.
bool plainArguments(Context& ctx, const QStringList& args, qsizetype count, const QString& what,
                    int* exitCode) {
    for (const QString& a : args)
        if (isOption(a)) {
            *exitCode = ctx.usage(QStringLiteral("unknown option '%1'").arg(a));
            return false;
        }
    if (args.size() != count) {
        *exitCode = ctx.usage(what);
        return false;
    }
    return true;
}

// Standard output, named "-" after -o.
bool isStandardOutput(const QString& path) {
    return path == QLatin1String("-");
}

// Writes an export to `path`, or to standard output for "-".
bool writeOutput(const QString& path, const std::function<bool(QIODevice&)>& write) {
    if (!isStandardOutput(path))
        return writeExportFile(path, write);
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly))
        return false;
    return write(out) && out.flush();
}

int exportPad(Context& ctx) {
    QStringList args = ctx.args;
    int code = ExitOk;
    std::optional<QString> output;
    std::optional<QString> padmap;
    if (!takeOption(ctx, args, QStringLiteral("-o"), &output, &code) ||
        !takeOption(ctx, args, QStringLiteral("--padmap-url"), &padmap, &code) ||
        !plainArguments(ctx, args, 1, QStringLiteral("export-pad needs one record number"), &code))
        return code;

    RecordTable table;

    const int n = loadRecord(ctx, table, args[0], &code);
    if (n == 0)
        return code;
    const ProductRecord& record = table.at(n);
    if (!padmap) {
        Settings settings;
        readSettingValues(QtSettingsStore(), settings);
        padmap = settings.padmapUrl;
    }
    const QString path = output.value_or(padExportFileName(record.text(Field::ProductName)));
    const bool written =
        writeOutput(path, [&](QIODevice& device) { return writePad(record, *padmap, device); });
    if (!written)
        return ctx.fail(QStringLiteral("Cannot create the PAD file %1.").arg(native(path)));
    if (!isStandardOutput(path))
        ctx.out << "Wrote " << native(path) << '\n';
    return ExitOk;
}

int exportCsv(Context& ctx) {
    QStringList args = ctx.args;
    int code = ExitOk;
    std::optional<QString> output;
    if (!takeOption(ctx, args, QStringLiteral("-o"), &output, &code) ||
        !plainArguments(ctx, args, 0, QStringLiteral("export-csv takes no record number"), &code))
        return code;
    RecordTable table;
    if (!loadTable(ctx, table, &code))
        return code;
    const QString path = output.value_or(QStringLiteral("products.csv"));
    const bool written =
        writeOutput(path, [&](QIODevice& device) { return writeCsv(table, device); });
    if (!written)
        return ctx.fail(QStringLiteral("Cannot create the CSV file %1.").arg(native(path)));
    if (isStandardOutput(path))
        return ExitOk;
    ctx.out << "Wrote " << native(path) << " (" << table.count()
            << (table.count() == 1 ? " record)\n" : " records)\n");
    return ExitOk;
}

int importPad(Context& ctx) {
    QStringList args = ctx.args;
    const bool yes = args.removeAll(QStringLiteral("--yes")) > 0;
    int code = ExitOk;
    if (!plainArguments(ctx, args, 1, QStringLiteral("import-pad needs one PAD file"), &code))
        return code;

    const QString padPath = args[0];
    if (!QFileInfo::exists(padPath))
        return ctx.fail(QStringLiteral("File does not exist: %1").arg(native(padPath)));
    QFile padFile(padPath);
    if (!QFileInfo(padPath).isFile() || !padFile.open(QIODevice::ReadOnly))
        return ctx.fail(QStringLiteral("Cannot read the file %1.").arg(native(padPath)));
    const QString fileText = decodePadFile(padFile.readAll());
    const QString name = elementText(fileText, QStringLiteral("Program_Name"));
    if (name.isEmpty())
        return ctx.fail(QStringLiteral("Program name not found in %1.").arg(native(padPath)));
    if (const QString note = productNameStoredNote(name); !note.isEmpty())
        ctx.err << "formhawk: " << note << '\n';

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
    if (!lock->tryLock(0)) {
        if (lock->error() == QLockFile::LockFailedError)
            return ctx.fail(QStringLiteral(
                "A Formhawk window is running. Close it first: it would overwrite the "
                "imported product when it saves."));
        return ctx.fail(QStringLiteral("Cannot tell whether a Formhawk window is running: "
                                       "the lock file %1 cannot be created.")
                            .arg(native(formhawkLockPath(ctx.dataDir))));
    }

    RecordTable table;
    if (QFileInfo::exists(ctx.dataFilePath()) && !loadTable(ctx, table, &code))
        return code;
    ConsoleDialogs dialogs(ctx.err);
    int target = findProductByName(table, name);
    const bool replacing = target > 0;
    if (replacing && !yes)
        return ctx.fail(QStringLiteral("A product with the name \"%1\" already exists (record "
                                       "%2). Run again with --yes to overwrite it.")
                            .arg(name)
                            .arg(target));
    if (!replacing) {
        if (table.isFull())
            return ctx.fail(tableFullMessage());
        const SystemClock clock;
        target = addNewRecord(table, ProductRecord(), clock, dialogs);
        if (target == 0)
            return ExitFailure;
    }
    ProductRecord& record = table.at(target);
    storeEditorTexts(padImportTexts(fileText, recordToEditorTexts(record)), record, dialogs);
    if (!saveRecords(table, ctx.dataFilePath(), dialogs))
        return ExitFailure;
    ctx.out << "Imported \"" << terminalText(record.text(Field::ProductName)) << "\" "
            << (replacing ? "over record " : "as new record ") << target << '\n';
    return ExitOk;
}

int reportCommand(Context& ctx) {
    const QStringList args = ctx.args;
    int code = ExitOk;
    if (!plainArguments(ctx, args, 1, QStringLiteral("report needs one record number"), &code))
        return code;
    RecordTable table;
    const int n = loadRecord(ctx, table, args[0], &code);
    if (n == 0)
        return code;
    const ProductRecord& record = table.at(n);
    QString text = report(record, record.text(Field::LongDesc));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    ctx.out << terminalText(text, TextShape::Lines);
    return ExitOk;
}

const Registration exportPadCommand(
    {QStringLiteral("export-pad"), QStringLiteral("export-pad N [-o FILE] [--padmap-url URL]"),
     QStringLiteral("write record N as a PAD file (default: its proposed name in this folder; "
                    "-o - writes to standard output)"),
     exportPad});
const Registration exportCsvCommand({QStringLiteral("export-csv"),
                                     QStringLiteral("export-csv [-o FILE]"),
                                     QStringLiteral("write every record to one CSV file "
                                                    "(default: products.csv in this folder; "
                                                    "-o - writes to standard output)"),
                                     exportCsv});
const Registration importPadCommand(
    {QStringLiteral("import-pad"), QStringLiteral("import-pad FILE [--yes]"),
     QStringLiteral("import a PAD file into the record of its name (with --yes) or a new one"),
     importPad});
const Registration reportCommandRegistration(
    {QStringLiteral("report"), QStringLiteral("report N"),
     QStringLiteral("print the submission report of record N"), reportCommand});

} // namespace
} // namespace cli
