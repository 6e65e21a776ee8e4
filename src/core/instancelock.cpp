#include "core/instancelock.h"

#include "core/records/datafile.h"
#include "core/records/datafolder.h"

#include <QDir>

QString formhawkLockPath(const QString& dataFolder) {
    return QDir(dataFolder).filePath(QString::fromLatin1(DataFileName) + QStringLiteral(".lock"));
}

std::unique_ptr<QLockFile> formhawkLock(const QString& dataFolder) {
    auto lock = std::make_unique<QLockFile>(formhawkLockPath(dataFolder));
    lock->setStaleLockTime(0);
    return lock;
}

bool formhawkWindowRunning(const QString& dataFolder) {
    const auto lock = formhawkLock(dataFolder);
    // tryLock removes a lock whose process has ended and then succeeds.
    if (lock->tryLock(0)) {
        lock->unlock();
        return false;
    }
    return lock->error() == QLockFile::LockFailedError;
}

QString dataFolderInUseMessage(const QString& dataFolder) {
    return QStringLiteral("Another Formhawk program is using this data folder (%1). Try again "
                          "when it has ended or its window is closed.")
        .arg(QDir::toNativeSeparators(dataFolder));
}

QString lockNotCreatedMessage(const QString& dataFolder) {
    const QString folder = QDir::toNativeSeparators(dataFolder);
    const FolderWriteCheck check = checkFolderWritable(dataFolder);
    switch (check.problem) {
    case FolderProblem::ReadOnly:
        return QStringLiteral("The data folder %1 is read-only: nothing can be saved in it.")
            .arg(folder);
    case FolderProblem::Full:
        return QStringLiteral("The data folder %1 is full: nothing can be saved in it.")
            .arg(folder);
    case FolderProblem::Other:
        return QStringLiteral("The lock file %1 cannot be created: %2.")
            .arg(QDir::toNativeSeparators(formhawkLockPath(dataFolder)), check.reason);
    case FolderProblem::None:
        break;
    }
    return QStringLiteral("The lock file %1 cannot be created.")
        .arg(QDir::toNativeSeparators(formhawkLockPath(dataFolder)));
}
