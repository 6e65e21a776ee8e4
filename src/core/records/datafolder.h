// Where programs.dat lives: beside the program when it runs from a removable
// device, otherwise in Tarnwick/Formhawk under the user's data folder.
#pragma once

#include <QString>

// Chooses the data folder, creating Tarnwick/Formhawk under `appData` when
// needed; falls back to `programFolder` when that folder cannot be made.
// With `createFolders` false nothing is created and the folder that would be
// used is answered.
QString chooseDataFolder(const QString& programFolder, bool removable, const QString& appData,
                         bool createFolders = true);

// The folder the program in `programFolder` uses on this machine.
QString defaultDataFolder(const QString& programFolder, bool createFolders = true);

// Why nothing can be written into a folder, as far as the system tells.
enum class FolderProblem {
    None,     // a file could be written
    ReadOnly, // no permission, or a read-only file system
    Full,     // no room left for a file
    Other,
};

struct FolderWriteCheck {
    FolderProblem problem = FolderProblem::None;
    QString reason; // the system's words for the failure; empty for None
};

// Writes a small file into `folder` and removes it again, telling why that
// failed. Used after a write there failed, to tell the user the cause.
FolderWriteCheck checkFolderWritable(const QString& folder);
