// The user-facing exchange commands as functions of plain values and the
// platform interfaces: the PAD export and import of the PAD Files dialog and
// the CSV export of the Misc menu, with their questions, file dialogs and
// messages. The main window hands over its editing session and callbacks.
#pragma once

#include "core/records/editingsession.h"
#include "core/records/editortexts.h"
#include "platform/dialogs.h"

#include <QLocale>
#include <QString>
#include <functional>

class QIODevice;

// What the commands need from the main window.
struct ExchangeHost {
    EditingSession& session;
    Dialogs& dialogs;
    // The front end's "save changes?" step before a command: asks when the
    // table has changed and saves on Yes; false stops the command (Cancel,
    // or a save that failed). None: the command goes on.
    std::function<bool()> saveChangesFirst;
    // The folder of the proposed export file names: userDocumentsFolder().
    QString documentsFolder;
};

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

// The "Export PAD file" button: offers to save a changed table, proposes
// the file, asks before overwriting, writes the shown record as it stands
// in the table and reports the result.
ExchangeOutcome exportPadFile(ExchangeHost& host, const QString& padmapUrl,
                              const QLocale& locale = QLocale());

// The "Import PAD file" button: offers to save a changed table, lets the user
// choose a file, finds the record of the same name (asking before it is
// overwritten) or adds a new one, shows it and calls
// `showImported` with the texts the editor must show: the record's own
// texts with the file's values over them. `showImported` puts them into the
// controls, makes the shown record's program-list line the product name
// (appending a line when the table grew) and focuses the product name. Then
// the record counts as edited. Done means the dialog closes with
// OK and the window shows padImportedMessage().
ExchangeOutcome importPadFile(ExchangeHost& host,
                              const std::function<void(const EditorTexts&)>& showImported);

// Misc > "Export all as CSV file": offers to save a changed table, proposes
// products.csv, asks before overwriting, writes every record and reports
// the result.
ExchangeOutcome exportCsvFile(ExchangeHost& host);

// Writes a file through `write`, replacing an existing file only when every
// byte arrived. A FIFO or a device at the path (or at the end of a link) is
// written to directly instead: it is never replaced by a new file. False
// when the file could not be created or written.
bool writeExportFile(const QString& path, const std::function<bool(QIODevice&)>& write);
