// The command-line front end: `formhawk <command> ...` runs one command
// without a window and ends with an exit code.
#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>
#include <functional>
#include <vector>

class RecordTable;

namespace cli {

inline constexpr int ExitOk = 0;
inline constexpr int ExitFailure = 1;
inline constexpr int ExitUsage = 2;

struct Context {
    QStringList args; // the command's own arguments
    QString dataDir;  // folder of programs.dat
    QTextStream& out;
    QTextStream& err;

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
    std::function<int(Context&)> run;
};

// Commands register themselves with a static Registration in their file.
std::vector<Command>& commands();
struct Registration {
    explicit Registration(Command command) { commands().push_back(std::move(command)); }
};

// True when argv asks for a command or for --help / --version rather than
// for the window.
bool isCliInvocation(int argc, char** argv);

// Runs the command line; returns the process exit code.
int run(int argc, char** argv);

// Loads programs.dat of the context's data folder; false (with the exit code
// set and the reason printed) when there is none or it cannot be read.
bool loadTable(Context& ctx, RecordTable& table, int* exitCode);

// Loads programs.dat and reads record number `text` against it; the record
// number, or 0 with the exit code set and the reason printed.
int loadRecord(Context& ctx, RecordTable& table, const QString& text, int* exitCode);

// Parses a record number argument against the table's record count.
// Returns 0 and prints the reason when it is not a valid number.
int parseRecordNumber(Context& ctx, const QString& text, int recordCount, int* exitCode);

} // namespace cli
