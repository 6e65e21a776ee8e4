// programs.dat: a headerless run of 11041-byte records. Loading, saving and
// the creation of new records.
#pragma once

#include "core/records/recordtable.h"

#include <QString>

class Clock;
class Dialogs;
class QIODevice;

inline constexpr const char* DataFileName = "programs.dat";

struct LoadResult {
    int loaded = 0;       // records put into the table
    int notLoaded = 0;    // whole records beyond the table's capacity
    bool opened = false;  // whether the file could be opened at all
    bool refused = false; // something that is not a regular file is at the path
};

// Reads the data file into the table, appending after its last record. A
// missing or unreadable file loads nothing. A FIFO, device or folder at the path is not read
// (reading could wait for ever or never end): the user is told, and nothing is loaded. Records
// beyond the capacity are not loaded; the user is told once.
LoadResult loadRecords(RecordTable& table, const QString& path, Dialogs& dialogs);

// The message shown when the data file is not a regular file.
QString notRegularDataFileMessage(const QString& path);

// The message shown when a file holds more records than the table.
QString tooManyRecordsMessage(int notLoaded);

// Writes every record to `device`; false at the first failed write.
bool writeRecordImages(const RecordTable& table, QIODevice& device);

// How writing the data file ended.
enum class [[nodiscard]] SaveResult{
    Saved,
    Unchanged,    // nothing had changed, so nothing was written
    CannotCreate, // the file could not be created
    WriteFailed,  // not every record reached the disk
};

// The message that tells the user why a save failed; empty for success.
QString saveFailureMessage(SaveResult result);

// Replaces the data file atomically with the table's records; asks and shows
// nothing. On failure the previous file is untouched. Something at the path
// that is not a regular file is never replaced: that is a failure to create
// the file.
SaveResult writeDataFile(const RecordTable& table, const QString& path);

// writeDataFile, telling the user why when it fails; true when written.
bool saveRecords(const RecordTable& table, const QString& path, Dialogs& dialogs);

// A new record: the company fields from `companyDefaults`, today's date and
// the usual starting values.
ProductRecord newRecord(const ProductRecord& companyDefaults, const Clock& clock);

// Appends newRecord(); at capacity the user is told and nothing changes.
// Answers the new record's number, 0 when none was added.
int addNewRecord(RecordTable& table, const ProductRecord& companyDefaults, const Clock& clock,
                 Dialogs& dialogs);

// The message shown when the table is full.
QString cannotAddMessage();
