#include "core/records/datafolder.h"

#include "core/records/datafile.h"
#include "core/shellhelpers.h"

#include <QDir>
#include <QFileInfo>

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
