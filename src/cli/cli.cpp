#include "cli/cli.h"

#include "cli/consoledialogs.h"
#include "core/paths/sharedfiles.h"
#include "core/records/datafile.h"
#include "core/records/datafolder.h"
#include "core/shellhelpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>

namespace cli {

std::vector<Command>& commands() {
    static std::vector<Command> all;
    return all;
}

int Context::usage(const QString& message) {
    err << "formhawk: " << terminalText(message, TextShape::Column)
        << "\nTry 'formhawk --help' for more information.\n";
    err.flush();
    return ExitUsage;
}

int Context::fail(const QString& message) {
    err << "formhawk: " << terminalText(message, TextShape::Column) << '\n';
    err.flush();
    return ExitFailure;
}

QString Context::dataFilePath() const {
    return joinPath(dataDir, QString::fromLatin1(DataFileName));
}

namespace {

const Command* findCommand(const QString& name) {
    for (const Command& c : commands())
        if (c.name == name)
            return &c;
    return nullptr;
}

// The help is laid out for an 80-column terminal.
constexpr qsizetype HelpWidth = 80;

// `text` broken at blanks into lines of at most HelpWidth columns, each
// line after `indent` blanks. A single word longer than a line keeps its
// own line.
QString wrapped(const QString& text, qsizetype indent) {
    const QString margin(indent, QLatin1Char(' '));
    QString out;
    QString line;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (!line.isEmpty() && indent + line.size() + 1 + word.size() > HelpWidth) {
            out += margin + line + QLatin1Char('\n');
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    if (!line.isEmpty())
        out += margin + line + QLatin1Char('\n');
    return out;
}

void printHelp(QTextStream& out) {
    out << "Usage: formhawk [--data-dir DIR] [COMMAND [ARGS...]]\n\n"
           "Without a command, Formhawk opens its window.\n\n"
           "Commands:\n";
    std::vector<const Command*> sorted;
    for (const Command& c : commands())
        sorted.push_back(&c);
    std::sort(sorted.begin(), sorted.end(),
              [](const Command* a, const Command* b) { return a->name < b->name; });
    for (const Command* c : sorted)
        out << wrapped(c->synopsis, 2) << wrapped(c->summary, 6);
    out << "\nOptions:\n"
           "  --data-dir DIR   folder that holds programs.dat, for the window too\n"
        << wrapped(
               QStringLiteral("(default: %1)")
                   .arg(QDir::toNativeSeparators(defaultDataFolder(runningProgramFolder(), false))),
               19)
        << "  --help           show this help\n"
           "  --version        show the version\n\n"
           "Exit codes: 0 success, 1 failure, 2 usage error.\n\n"
           "Help page: "
        << helpFilePath(withTrailingSeparator(
               QDir::toNativeSeparators(QCoreApplication::applicationDirPath())))
        << '\n';
}

// Qt's own window options, which the window's application object takes:
// the number of values that follow each, or -1 for any other argument.
// Written with one or two dashes; "-option=value" carries its value.
int qtWindowOptionValues(const QString& argument) {
    static const QStringList withValue{
        QStringLiteral("platform"),        QStringLiteral("platformpluginpath"),
        QStringLiteral("platformtheme"),   QStringLiteral("plugin"),
        QStringLiteral("qwindowgeometry"), QStringLiteral("qwindowicon"),
        QStringLiteral("qwindowtitle"),    QStringLiteral("session"),
        QStringLiteral("display"),         QStringLiteral("geometry"),
        QStringLiteral("style"),           QStringLiteral("stylesheet")};
    static const QStringList alone{QStringLiteral("reverse"), QStringLiteral("widgetcount")};
    if (!argument.startsWith(QLatin1Char('-')))
        return -1;
    QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
    if (const qsizetype equals = name.indexOf(QLatin1Char('=')); equals > 0) {
        name.truncate(equals);
        return withValue.contains(name) || name == QLatin1String("qmljsdebugger") ? 0 : -1;
    }
    if (withValue.contains(name))
        return 1;
    return alone.contains(name) ? 0 : -1;
}

} // namespace

std::optional<WindowRequest> windowRequest(int argc, char** argv) {
    WindowRequest request;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        QString folder;
        if (a == QLatin1String("--data-dir")) {
            if (i + 1 >= argc)
                return std::nullopt; // run() reports the missing folder
            folder = QString::fromLocal8Bit(argv[++i]);
        } else if (a.startsWith(QLatin1String("--data-dir="))) {
            folder = a.mid(11);
        } else {
            const int values = qtWindowOptionValues(a);
            if (values < 0 || i + values >= argc)
                return std::nullopt;
            i += values;
            continue;
        }
        if (folder.isEmpty())
            return std::nullopt;
        request.dataDir = QDir::toNativeSeparators(folder);
    }
    return request;
}

QString terminalText(QStringView text, TextShape shape) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\\' && shape == TextShape::Line) {
            out += QStringLiteral("\\\\");
            continue;
        }
        const bool control = u < 0x20 || (u >= 0x7f && u <= 0x9f);
        if (!control) {
            out += c;
            continue;
        }
        const bool blank = u == u'\t' || u == u'\r' || u == u'\n';
        if (shape == TextShape::Column && blank) {
            out += QLatin1Char(' ');
            continue;
        }
        if (shape == TextShape::Lines && (u == u'\t' || u == u'\n')) {
            out += c;
            continue;
        }
        switch (u) {
        case u'\t':
            out += QStringLiteral("\\t");
            break;
        case u'\r':
            out += QStringLiteral("\\r");
            break;
        case u'\n':
            out += QStringLiteral("\\n");
            break;
        default:
            out += QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'));
        }
    }
    return out;
}

bool isOption(QStringView argument) {
    if (argument.size() < 2 || argument[0] != QLatin1Char('-'))
        return false;
    for (const QChar c : argument.mid(1))
        if (!c.isDigit())
            return true;
    return false;
}

int run(int argc, char** argv) {
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);

    Context ctx{{}, {}, out, err};
    QString commandName;
    bool dataDirGiven = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--data-dir") || a.startsWith(QLatin1String("--data-dir="))) {
            QString value;
            if (a.contains(QLatin1Char('=')))
                value = a.section(QLatin1Char('='), 1);
            else if (i + 1 < args.size())
                value = args[++i];
            else
                return ctx.usage(QStringLiteral("--data-dir needs a folder"));
            if (value.isEmpty())
                return ctx.usage(QStringLiteral("--data-dir needs a folder"));
            ctx.dataDir = QDir::toNativeSeparators(value);
            dataDirGiven = true;
            continue;
        }
        if (commandName.isEmpty()) {
            if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
                printHelp(out);
                return ExitOk;
            }
            if (a == QLatin1String("--version")) {
                out << "formhawk " << FORMHAWK_VERSION << '\n';
                return ExitOk;
            }
            if (const int values = qtWindowOptionValues(a); values >= 0) {
                // A window option beside a command is of no use to it.
                if (i + values >= args.size())
                    return ctx.usage(QStringLiteral("%1 needs a value").arg(a));
                i += values;
                continue;
            }
            if (a.startsWith(QLatin1Char('-')))
                return ctx.usage(QStringLiteral("unknown option '%1'").arg(a));
            commandName = a;
            continue;
        }
        ctx.args << a;
    }
    if (commandName.isEmpty())
        return ctx.usage(QStringLiteral("no command given"));
    const Command* command = findCommand(commandName);
    if (!command)
        return ctx.usage(QStringLiteral("unknown command '%1'").arg(commandName));
    if (ctx.args.contains(QStringLiteral("--help"))) {
        out << "Usage: formhawk " << command->synopsis << "\n" << command->summary << '\n';
        return ExitOk;
    }
    if (!dataDirGiven)
        ctx.dataDir = defaultDataFolder(runningProgramFolder(), false);
    return command->run(ctx);
}

bool loadTable(Context& ctx, RecordTable& table, int* exitCode) {
    const QString path = QDir::toNativeSeparators(ctx.dataFilePath());
    if (!QFileInfo::exists(ctx.dataFilePath())) {
        *exitCode = ctx.fail(QStringLiteral("There is no data file %1.").arg(path));
        return false;
    }
    ConsoleDialogs dialogs(ctx.err);
    const LoadResult loaded = loadRecords(table, ctx.dataFilePath(), dialogs);
    if (loaded.refused) {
        *exitCode = ExitFailure; // the dialogs printed why
        return false;
    }
    if (!loaded.opened) {
        *exitCode = ctx.fail(QStringLiteral("Cannot read the data file %1.").arg(path));
        return false;
    }
    return true;
}

int loadRecord(Context& ctx, RecordTable& table, const QString& text, int* exitCode) {
    if (!loadTable(ctx, table, exitCode))
        return 0;
    return parseRecordNumber(ctx, text, table.count(), exitCode);
}

int parseRecordNumber(Context& ctx, const QString& text, int recordCount, int* exitCode) {
    // Any whole number is a record number, however large or negative;
    // those that name no record are out of range.
    static const QRegularExpression wholeNumber(QStringLiteral("^[-+]?[0-9]+$"));
    if (!wholeNumber.match(text).hasMatch()) {
        *exitCode = ctx.usage(QStringLiteral("'%1' is not a record number").arg(text));
        return 0;
    }
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || n < 1 || n > recordCount) {
        QString message;
        if (recordCount == 0)
            message = QStringLiteral("There are no records in %1.")
                          .arg(QDir::toNativeSeparators(ctx.dataFilePath()));
        else if (recordCount == 1)
            message = QStringLiteral("Record %1 is out of range: there is 1 record.").arg(text);
        else
            message = QStringLiteral("Record %1 is out of range: there are %2 records.")
                          .arg(text)
                          .arg(recordCount);
        *exitCode = ctx.fail(message);
        return 0;
    }
    return n;
}

} // namespace cli
