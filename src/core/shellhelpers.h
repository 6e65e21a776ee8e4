// Shell-open with readable error messages, and the path, folder and number
// helpers shared by start-up, the exporters and the file-size fetch.
#pragma once

#include "platform/shell.h"

#include <QLocale>
#include <QString>

class Dialogs;

// Opens `fileName` (a path, web address or mailto: link) and returns the
// shell's result; a failure is reported with one message.
ShellResult openWithMessages(Dialogs& dialogs, Shell& shell, const QString& fileName);

// The message openWithMessages shows for a failed result, or empty text for success.
QString openFailedMessage(ShellResult result, const QString& fileName);

// Opens `target` and ignores the result.
void openSilently(Shell& shell, const QString& target);

// The platform's path separator: a backslash on Windows, a slash elsewhere.
QChar pathSeparator();

// The folder of the running executable, ending in a separator; needs the
// application object.
QString runningProgramFolder();

// `path` with one separator appended when it is non-empty and does not end
// in one already.
QString withTrailingSeparator(const QString& path);
QString joinPath(const QString& folder, const QString& name);

// True when `path` lies on a removable device (a USB stick, an SD card).
bool isRemovableDrive(const QString& path);

// The user's data folder (XDG_DATA_HOME, normally ~/.local/share); empty
// when it cannot be told.
QString userAppDataFolder();

// The user's documents folder; empty when it cannot be told.
QString userDocumentsFolder();

// True when `path` names an existing folder; one trailing separator is
// ignored. False for empty text and for files.
bool folderExists(const QString& path);

// `value` with digit groups and `decimals` decimals; "0" for zero.
QString formatThousands(double value, int decimals, const QLocale& locale = QLocale());
