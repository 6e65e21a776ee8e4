#include "cli/cli.h"

#include "cli/browserlink.h"
#include "cli/consoledialogs.h"
#include "core/paths/sharedfiles.h"
#include "core/records/datafile.h"
#include "core/records/datafolder.h"
#include "core/records/editingsession.h"
#include "core/shellhelpers.h"
#include "core/validation/releasecheck.h"
#include "platform/clock.h"
#include "platform/qt/qtdownloader.h"
#include "platform/qt/qtsettingsstore.h"
#include "platform/qt/qturlchecker.h"

#include <QCommandLineParser>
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

QString Option::spelt() const {
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

namespace options {
Option browser() {
    return {QStringLiteral("browser"), QStringLiteral("ENDPOINT"),
            QStringLiteral("--browser needs an address")};
}
Option window() {
    return {QStringLiteral("window"), QStringLiteral("K"),
            QStringLiteral("--window needs a window number"), true};
}
Option recognition() {
    return {QStringLiteral("recognition"), QStringLiteral("MODE"),
            QStringLiteral("--recognition needs smart or names")};
}
} // namespace options

QString Context::value(const QString& option, const QString& fallback) const {
    const QStringList v = given.value(option);
    return v.isEmpty() ? fallback : v.constLast();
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

// `text` broken at blanks into lines of at most HelpWidth columns, the
// first line after `indent` blanks and the others after `hanging` blanks
// (by default the same). A single word longer than a line keeps its own
// line.
QString wrapped(const QString& text, qsizetype indent, qsizetype hanging = -1) {
    QString margin(indent, QLatin1Char(' '));
    QString out;
    QString line;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (!line.isEmpty() && margin.size() + line.size() + 1 + word.size() > HelpWidth) {
            out += margin + line + QLatin1Char('\n');
            line.clear();
            if (hanging >= 0)
                margin = QString(hanging, QLatin1Char(' '));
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
        // A synopsis that goes on hangs deeper than the command names.
        out << wrapped(c->synopsis, 2, 4) << wrapped(c->summary, 6);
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

namespace {

// QCommandLineParser reads "-5" as an option; a negative number is a plain
// argument here (a record number out of range), so it is marked before
// parsing and the mark is taken off what the parser hands back.
const QChar NumberMark(0xE000);

bool isNegativeNumber(const QString& argument) {
    static const QRegularExpression negative(QStringLiteral("^-[0-9]+$"));
    return negative.match(argument).hasMatch();
}

QString unmarked(QString text) {
    if (text.startsWith(NumberMark))
        text.remove(0, 1);
    return text;
}

} // namespace

bool parseCommandLine(const Command& command, const QStringList& args, Context& ctx,
                      int* exitCode) {
    QCommandLineParser parser;
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    for (const Option& o : command.options)
        parser.addOption(QCommandLineOption(o.name, QString(), o.valueName));
    QStringList marked{QStringLiteral("formhawk")};
    for (const QString& a : args)
        marked << (isNegativeNumber(a) ? NumberMark + a : a);
    const bool parsed = parser.parse(marked);
    if (!parsed && !parser.unknownOptionNames().isEmpty()) {
        const QString name = parser.unknownOptionNames().constFirst();
        *exitCode = ctx.usage(
            QStringLiteral("unknown option '%1'")
                .arg((name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name));
        return false;
    }
    for (const Option& o : command.options) {
        if (!o.valueName.isEmpty()) {
            const QStringList values = parsed ? parser.values(o.name) : QStringList();
            // Without a value the parser fails; "--name=" gives an empty one.
            const bool missing = (!parsed && !args.isEmpty() && args.constLast() == o.spelt()) ||
                                 values.contains(QString());
            if (missing) {
                *exitCode = ctx.usage(o.missingValue.isEmpty()
                                          ? QStringLiteral("%1 needs a value").arg(o.spelt())
                                          : o.missingValue);
                return false;
            }
            if (values.isEmpty())
                continue;
            if (values.size() > 1 && !o.repeatable) {
                *exitCode = ctx.usage(QStringLiteral("%1 is given twice").arg(o.spelt()));
                return false;
            }
            for (const QString& v : values)
                ctx.given[o.name] << unmarked(v);
        } else if (parsed && parser.isSet(o.name)) {
            ctx.given[o.name] << QString();
        }
    }
    if (!parsed) {
        *exitCode = ctx.usage(parser.errorText());
        return false;
    }
    for (const QString& a : parser.positionalArguments())
        ctx.arguments << unmarked(a);
    return true;
}

int run(int argc, char** argv) {
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    QtSettingsStore settings;
    const SystemClock clock;
    QtUrlChecker urlChecker;
    QtDownloader downloader;
    downloader.setSizeLimit(downloadSizeLimit(settings));
    Services services{settings, clock, &urlChecker, [] { return connectableBrowser(); },
                      &downloader};
    return run(args, services, out, err);
}

namespace {

// What comes before a command's own arguments.
struct CommandCall {
    QString name;
    QStringList args; // the command's own arguments
    bool dataDirGiven = false;
};

// Reads --data-dir, --help, --version and Qt's window options up to the
// command's name into `call` and `ctx`. An exit code when the line is
// answered here (help, version, a usage error); nothing when the command
// is to run.
std::optional<int> readCommandCall(const QStringList& args, Context& ctx, CommandCall& call) {
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--data-dir") || a.startsWith(QLatin1String("--data-dir="))) {
            QString value;
            if (a.contains(QLatin1Char('=')))
                value = a.section(QLatin1Char('='), 1);
            else if (i + 1 < args.size())
                value = args[++i];
            if (value.isEmpty())
                return ctx.usage(QStringLiteral("--data-dir needs a folder"));
            ctx.dataDir = QDir::toNativeSeparators(value);
            call.dataDirGiven = true;
        } else if (!call.name.isEmpty()) {
            call.args << a;
        } else if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            printHelp(ctx.out);
            return ExitOk;
        } else if (a == QLatin1String("--version")) {
            ctx.out << "formhawk " << FORMHAWK_VERSION << '\n';
            return ExitOk;
        } else if (const int values = qtWindowOptionValues(a); values >= 0) {
            // A window option beside a command is of no use to it.
            if (i + values >= args.size())
                return ctx.usage(QStringLiteral("%1 needs a value").arg(a));
            i += values;
        } else if (a.startsWith(QLatin1Char('-'))) {
            return ctx.usage(QStringLiteral("unknown option '%1'").arg(a));
        } else {
            call.name = a;
        }
    }
    if (call.name.isEmpty())
        return ctx.usage(QStringLiteral("no command given"));
    return std::nullopt;
}

} // namespace

int run(const QStringList& args, Services& services, QTextStream& out, QTextStream& err) {
    Context ctx{services, {}, out, err};
    CommandCall call;
    if (const std::optional<int> answered = readCommandCall(args, ctx, call))
        return *answered;
    const Command* command = findCommand(call.name);
    if (!command)
        return ctx.usage(QStringLiteral("unknown command '%1'").arg(call.name));
    if (call.args.contains(QStringLiteral("--help"))) {
        out << "Usage: formhawk " << command->synopsis << "\n" << command->summary << '\n';
        out.flush();
        return ExitOk;
    }
    if (!call.dataDirGiven)
        ctx.dataDir = defaultDataFolder(runningProgramFolder(), false);
    int code = ExitOk;
    if (parseCommandLine(*command, call.args, ctx, &code))
        code = command->run(ctx);
    out.flush();
    err.flush();
    return code;
}

namespace {

// Loads programs.dat through `load`; false (with the exit code set and the
// reason printed) when there is none or it cannot be read.
bool loadDataFile(Context& ctx, int* exitCode,
                  const std::function<LoadResult(Dialogs& dialogs)>& load) {
    const QString path = QDir::toNativeSeparators(ctx.dataFilePath());
    const QFileInfo dataFile(ctx.dataFilePath());
    if (!dataFile.exists() && !dataFile.isSymLink()) {
        *exitCode = ctx.fail(QStringLiteral("There is no data file %1.").arg(path));
        return false;
    }
    ConsoleDialogs dialogs(ctx.err);
    const LoadResult loaded = load(dialogs);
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

} // namespace

bool loadTable(Context& ctx, RecordTable& table, int* exitCode) {
    return loadDataFile(ctx, exitCode, [&](Dialogs& dialogs) {
        return loadRecords(table, ctx.dataFilePath(), dialogs);
    });
}

bool loadSession(Context& ctx, EditingSession& session, int* exitCode) {
    return loadDataFile(ctx, exitCode, [&](Dialogs& dialogs) {
        return session.load(ctx.dataFilePath(), 1, dialogs);
    });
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
