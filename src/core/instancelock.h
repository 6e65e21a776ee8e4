// The lock file a running Formhawk window holds in its data folder, and the
// test whether one is held. The window takes the lock at start; commands
// that rewrite programs.dat behind its back check it first. Every process
// that uses the same programs.dat finds the same lock, whatever its
// environment says.
#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

// <data folder>/programs.dat.lock
QString formhawkLockPath(const QString& dataFolder);

// A lock on formhawkLockPath() that is never taken for stale because of its
// age: only a lock whose process has ended is stale, so a window that runs
// for days keeps its lock.
std::unique_ptr<QLockFile> formhawkLock(const QString& dataFolder);

// True while a live process holds the lock of the data folder. A lock left
// behind by a process that has ended does not count (it is removed).
bool formhawkWindowRunning(const QString& dataFolder);

// The message for a data folder whose lock another live process holds: a
// window or a command, which this process cannot tell apart.
QString dataFolderInUseMessage(const QString& dataFolder);

// Why the lock of `dataFolder` could not be taken, after `lock` failed with
// an error other than LockFailedError: the folder is read-only or full, or
// the system's reason.
QString lockNotCreatedMessage(const QString& dataFolder);
