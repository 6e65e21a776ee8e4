#include "core/records/datafolder.h"

#include "core/records/datafile.h"
#include "core/shellhelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <unistd.h>
#endif

QString chooseDataFolder(const QString& programFolder, bool removable, const QString& appData,
                         bool createFolders) {
    QString dataFolder = programFolder;
    if (removable || appData.isEmpty())
        return dataFolder;

    const QString tarnwick = joinPath(appData, QStringLiteral("Tarnwick"));
    const QString formhawk = joinPath(tarnwick, QStringLiteral("Formhawk"));
    if (QFileInfo(joinPath(formhawk, QString::fromLatin1(DataFileName))).isFile())
        return formhawk;
    if (!createFolders)
        return formhawk;
    if (!folderExists(tarnwick))
        QDir().mkpath(tarnwick); // a new account may have no data folder yet
    if (folderExists(formhawk) || QDir().mkdir(formhawk))
        dataFolder = formhawk;
    return dataFolder;
}

QString defaultDataFolder(const QString& programFolder, bool createFolders) {
    return chooseDataFolder(withTrailingSeparator(programFolder), isRemovableDrive(programFolder),
                            userAppDataFolder(), createFolders);
}

#ifdef Q_OS_UNIX
namespace {
FolderProblem problemOf(int error) {
    switch (error) {
    case EACCES:
    case EPERM: // an immutable folder
    case EROFS:
        return FolderProblem::ReadOnly;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: // a file size limit leaves no room either
        return FolderProblem::Full;
    default:
        return FolderProblem::Other;
    }
}
} // namespace
#endif

FolderWriteCheck checkFolderWritable(const QString& folder) {
    FolderWriteCheck check;
#ifdef Q_OS_UNIX
    QByteArray name = QFile::encodeName(QDir(folder).filePath(QStringLiteral(".formhawk-XXXXXX")));
    const int fd = ::mkstemp(name.data());
    int error = fd < 0 ? errno : 0;
    if (fd >= 0) {
        // As much as a lock file holds: a full disk may still take an empty file.
        const char probe[64] = {};
        if (::write(fd, probe, sizeof probe) != ssize_t(sizeof probe))
            error = errno != 0 ? errno : ENOSPC;
        ::close(fd);
        ::unlink(name.constData());
    }
    if (error != 0) {
        check.problem = problemOf(error);
        check.reason = QString::fromLocal8Bit(std::strerror(error));
    }
#else
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".formhawk-XXXXXX")));
    if (!probe.open()) {
        check.problem =
            QFileInfo(folder).isWritable() ? FolderProblem::Other : FolderProblem::ReadOnly;
        check.reason = probe.errorString();
    } else if (probe.write(QByteArray(64, '\0')) != 64 || !probe.flush()) {
        check.problem = FolderProblem::Full;
        check.reason = probe.errorString();
    }
#endif
    return check;
}
