// The command-line front end: `formhawk <command> ...` runs one command
// without a window and ends with an exit code.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Clock;
class Downloader;
class EditingSession;
class RecordTable;
class SettingsStore;
class UrlChecker;

namespace cli {

inline constexpr int ExitOk = 0;
inline constexpr int ExitFailure = 1;
inline constexpr int ExitUsage = 2;

class BrowserLink;

// What the commands use of the system, handed in so that tests run them in
// the test's own process with doubles.
struct Services {
    SettingsStore& settings;
    const Clock& clock;
    // The web checks of `validate`; none: only --no-network works.
    UrlChecker* urlChecker = nullptr;
    // A new connection to a browser, for the form filling commands.
    std::function<std::unique_ptr<BrowserLink>()> browser;
    // The release checks' downloads; none: check-download and check-pad fail.
    Downloader* downloader = nullptr;
};

// One option a command takes, as data: the parser reads every command's
// options the same way ("--name VALUE" and "--name=VALUE"; "-n VALUE" for a
// one-letter name), so an option is spelt and accepted alike by every
// command that lists it.
struct Option {
    QString name;      // without dashes: "window", "o"
    QString valueName; // "K", "FILE"; empty for a flag
    // The usage error when the value is missing or empty; empty for
    // "<option> needs a value".
    QString missingValue = {};
    // Given more than once, every value is kept (see Context::values).
    bool repeatable = false;

    QString spelt() const; // "--window", "-o"
};

// The options several commands share, declared once.
namespace options {
Option browser();
Option window();
Option recognition();
} // namespace options

struct Context {
    Services& services;
    QString dataDir; // folder of programs.dat
    QTextStream& out;
    QTextStream& err;
    // The command's arguments that are no options, in order.
    QStringList arguments = {};
    // The options given, by name: their values in order ("" for a flag).
    QHash<QString, QStringList> given = {};

    bool isSet(const QString& option) const { return given.contains(option); }
    // The last value given, or `fallback`.
    QString value(const QString& option, const QString& fallback = {}) const;
    QStringList values(const QString& option) const { return given.value(option); }

    // Prints a usage error with a hint to --help; returns ExitUsage.
    int usage(const QString& message);
    // Prints one plain sentence; returns ExitFailure.
    int fail(const QString& message);
    QString dataFilePath() const;
};

struct Command {
    QString name;
    QString synopsis; // e.g. "show N [--json]"
    QString summary;  // one line for --help
    QList<Option> options;
    std::function<int(Context&)> run;
};

// Commands register themselves with a static Registration in their file.
std::vector<Command>& commands();
struct Registration {
    explicit Registration(Command command) { commands().push_back(std::move(command)); }
};

// Reads `args` (what follows the command's name) by the command's options
// into `ctx`; false with the usage error printed and `exitCode` set.
bool parseCommandLine(const Command& command, const QStringList& args, Context& ctx, int* exitCode);

// What a command line that opens the window asks for.
struct WindowRequest {
    QString dataDir; // from --data-dir; empty for the usual data folder
};

// The window's request when argv holds nothing but --data-dir and Qt's own
// window options (-platform, -style ...); nothing when it asks for a command,
// for --help or --version, or holds anything else: run() then answers it,
// with a usage error for an unknown option or a missing value.
std::optional<WindowRequest> windowRequest(int argc, char** argv);

// Runs the command line with the program's own services; returns the
// process exit code.
int run(int argc, char** argv);

// Runs the command line `args` (without the program name) with `services`.
int run(const QStringList& args, Services& services, QTextStream& out, QTextStream& err);

// Loads programs.dat of the context's data folder; false (with the exit code
// set and the reason printed) when there is none or it cannot be read.
bool loadTable(Context& ctx, RecordTable& table, int* exitCode);
// The same, into an editing session (which shows record 1).
bool loadSession(Context& ctx, EditingSession& session, int* exitCode);

// Loads programs.dat and reads record number `text` against it; the record
// number, or 0 with the exit code set and the reason printed.
int loadRecord(Context& ctx, RecordTable& table, const QString& text, int* exitCode);

// How record and page text is laid out for the terminal.
enum class TextShape {
    Line,   // one line: backslash doubled, every control character escaped
    Column, // a tab-separated column: tabs and line breaks as blanks
    Lines,  // several lines: line feeds and tabs kept
};

// Text from a record or a web page as it may be printed: no control
// character reaches the terminal as it is (C0, DEL and C1 are written as
// \r, \n, \t or \xNN unless the shape keeps or blanks them), so that no
// escape sequence in the text can act on the terminal.
QString terminalText(QStringView text, TextShape shape = TextShape::Line);

// Parses a record number argument against the table's record count.
// Returns 0 and prints the reason when it is not a number (a usage error)
// or names no record (a failure; negative numbers included).
int parseRecordNumber(Context& ctx, const QString& text, int recordCount, int* exitCode);

} // namespace cli
