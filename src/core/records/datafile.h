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
    bool refused = false; // what is at the path is not read (see loadRecords)
};

// Reads the data file into the table, appending after its last record. A
// missing or unreadable file loads nothing. Refused, with the user told and
// nothing loaded: a FIFO, device or folder at the path (reading could wait
// for ever or never end), a file that is not a whole number of records
// (someone else's file: a text, a link to notes) and a link whose target
// does not exist. Records beyond the capacity are not loaded; the user is
// told once.
LoadResult loadRecords(RecordTable& table, const QString& path, Dialogs& dialogs);

// The message shown when the data file is not a regular file.
QString notRegularDataFileMessage(const QString& path);

// The message shown for a file of `size` bytes that is not a whole number of
// records.
QString notOurDataFileMessage(const QString& path, qint64 size);

// The message shown when the data file is a link to a file that does not
// exist.
QString brokenLinkMessage(const QString& path, const QString& target);

// The message shown when a file holds more records than the table.
QString tooManyRecordsMessage(int notLoaded);

// Writes every record to `device`; false at the first failed write.
bool writeRecordImages(const RecordTable& table, QIODevice& device);

// How writing the data file ended.
enum class [[nodiscard]] SaveResult{
    Saved,
    Unchanged,        // nothing had changed, so nothing was written
    CannotCreate,     // the file could not be created
    WriteFailed,      // not every record reached the disk
    FileReadOnly,     // the data file may not be written
    FolderReadOnly,   // nothing may be created in the data folder
    FolderFull,       // the data folder has no room for the file
    NotOurs,          // the file there is not a whole number of records
    BrokenLink,       // the data file is a link to a file that does not exist
    WouldDropRecords, // the file holds records the table could not load
};

// The message that tells the user why saving to `path` failed; empty for
// success.
QString saveFailureMessage(SaveResult result, const QString& path);

// Replaces the data file atomically with the table's records; asks and shows
// nothing. On failure the previous file is untouched. Never replaced: something
// at the path that is not a regular file (a failure to create the file), a
// file that is not a whole number of records, and a link whose target does
// not exist (nothing is created through it).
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
