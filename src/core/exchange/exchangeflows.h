// The exchange operations both front ends run: PAD export and import and the
// CSV export, as functions of plain values that ask nothing, with the names,
// texts and messages the front ends use around them.
#pragma once

#include "core/exchange/padwriter.h"
#include "core/records/editingsession.h"
#include "core/records/editortexts.h"
#include "core/records/recordtable.h"

#include <QLocale>
#include <QString>
#include <functional>

class Clock;
class QFileDevice;
class QIODevice;

// How an exchange command of a front end ended.
enum class ExchangeOutcome {
    Cancelled, // the user stopped it; nothing was written or changed
    Failed,    // a message told the user why it could not be done
    Done,      // the file was written, or the product imported
};

// The texts of the file dialogs and messages.
QString saveChangesQuestion();   // "Data has been changed.  Save changes?"
QString overwriteFileQuestion(); // "File already exists. Are you sure ..."
QString padWrittenMessage();     // "PAD file has been successfully written."
QString padNotWrittenMessage();  // "A problem has been encountered.  Cannot create the PAD file."
QString padImportedMessage();    // "PAD file has been successfully imported."
QString csvWrittenMessage();
QString csvNotWrittenMessage();
QString padFileFilter();
QString csvFileFilter();

// The proposed PAD file name: the product name and ".xml", ASCII capitals
// lowered, blanks and apostrophes removed.
QString padProposedName(const QString& productName);

// The default PAD file name of the command line: padProposedName() made a
// plain file name for the current folder. Folder separators, the characters
// Windows refuses in names and control characters are dropped, and leading
// dots too (no ".", "..", or hidden file); the name is shortened to the 255
// bytes a file name may hold. A name with nothing left is "product.xml".
QString padExportFileName(const QString& productName);

// The first record (counted from 1) whose product name equals `name`, as a
// record stores it (see storedText), when both are upper-cased for ASCII
// letters; 0 when there is none.
int findProductByName(const RecordTable& table, const QString& name);

// When a record cannot store the product name `name` as it is (too long,
// or characters outside the code page): the one message that says so and
// gives the stored name. Empty otherwise.
QString productNameStoredNote(const QString& name);

// "A product with the name "N" already exists." CR "Are you sure ...".
QString productExistsQuestion(const QString& name);
// "Cannot add any more products.  The maximum has been reached."
QString tableFullMessage();

// Writes `record` as a PAD file at `path` (see writeExportFile); false when
// the file could not be created or written.
bool writePadFile(const ProductRecord& record, const QString& padmapUrl, const QString& path,
                  const QLocale& locale = QLocale(), PadVersion version = PadVersion::V311,
                  const PadIdentity& identity = {});

// Writes every record of `table` as one CSV file at `path`.
bool writeCsvFile(const RecordTable& table, const QString& path);

// The same two exports into a device already open for writing (standard
// output): the bytes go out as they are made, nothing is replaced.
bool writePadFile(const ProductRecord& record, const QString& padmapUrl, QFileDevice& device,
                  const QLocale& locale = QLocale(), PadVersion version = PadVersion::V311,
                  const PadIdentity& identity = {});
bool writeCsvFile(const RecordTable& table, QFileDevice& device);

// A PAD file read for import.
struct PadFileContent {
    enum class Status {
        Read,          // the file was read and names its product
        Missing,       // there is no file at the path
        Unreadable,    // it is no plain file, or cannot be opened
        NoProgramName, // it names no product
    };
    Status status = Status::Missing;
    QString text;     // the file's text, decoded
    QString fileName; // the product name as the file spells it
    QString name;     // the product name as a record stores it
    // When the record cannot store the name as it is: the sentence that
    // says so (see productNameStoredNote); empty otherwise.
    QString nameNote;

    bool ok() const { return status == Status::Read; }
};

PadFileContent readPadFile(const QString& path);

// What an import did.
struct PadImport {
    bool imported = false; // false only when a new record was due and the table is full
    int record = 0;        // the record it went into, counted from 1
    bool replaced = false; // into the existing record of the same name
    // The texts the record must take: its own texts with the file's values
    // over them. The record itself is left as it was: a front end shows
    // these in its editor, or stores them.
    EditorTexts texts;
};

// Imports `file` (read) into the record of the same name (see
// findProductByName), or into a new record made with the new-record
// defaults when there is none; the record becomes the shown one. Asks
// nothing: a front end asks before replacing.
PadImport importPad(EditingSession& session, const PadFileContent& file);

// Writes a file through `write`, replacing an existing file only when every
// byte arrived. A FIFO or a device at the path (or at the end of a link) is
// written to directly instead: it is never replaced by a new file. False
// when the file could not be created or written.
bool writeExportFile(const QString& path, const std::function<bool(QIODevice&)>& write);
