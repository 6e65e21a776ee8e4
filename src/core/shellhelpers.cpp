/*
 * Turns shell-open results into messages for the user and gathers small helpers for native paths,
 * user folders, removable-drive detection and grouped numbers. openWithMessages calls Shell::open
 * and passes the result through openFailedMessage, showing a dialog only when that text is not
 * empty. isRemovableDrive works from the Linux block-device tree under /sys and answers false
 * whenever the path is not backed by a /dev device.
 */
#include "core/shellhelpers.h"

#include "core/messages.h"
#include "platform/dialogs.h"
#include "platform/shell.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>
#include <cmath>

QString openFailedMessage(ShellResult result, const QString& fileName) {
    switch (result) {
    case ShellResult::Ok:
        return {};
    case ShellResult::FileNotFound:
        return fileName + QStringLiteral(" not found");
    case ShellResult::PathNotFound:
        return QStringLiteral("Path not found");
    case ShellResult::NotEnoughMemory:
        return QStringLiteral("Not enough memory");
    case ShellResult::BadFormat:
        return QStringLiteral(".EXE is of wrong format");
    case ShellResult::AssociationIncomplete:
        return QStringLiteral("Filename association is incomplete or invalid");
    case ShellResult::NoAssociation:
        return QStringLiteral("There is no application associated with this filename");
    case ShellResult::Failed:
        break;
    }
    // Failed, and any value outside the listed cases, falls through to this generic text; only
    // FileNotFound names the file.
    return QStringLiteral("Cannot execute program");
}

ShellResult openWithMessages(Dialogs& dialogs, Shell& shell, const QString& fileName) {
    const ShellResult result = shell.open(fileName);
    const QString message = openFailedMessage(result, fileName);
    if (!message.isEmpty())
        showMessage(dialogs, message);
    return result;
}

void openSilently(Shell& shell, const QString& target) {
    (void)shell.open(target);
}

QChar pathSeparator() {
    return QDir::separator();
}

QString runningProgramFolder() {
    return withTrailingSeparator(QDir::toNativeSeparators(QCoreApplication::applicationDirPath()));
}

QString withTrailingSeparator(const QString& path) {
    // Empty text stays empty, so joinPath with an empty folder gives the bare name.
    if (path.isEmpty() || path.endsWith(pathSeparator()))
        return path;
    return path + pathSeparator();
}

QString joinPath(const QString& folder, const QString& name) {
    return withTrailingSeparator(folder) + name;
}

namespace {
// Reads a one-line sysfs attribute; empty when absent.
QByteArray sysfsValue(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll().trimmed();
}
} // namespace

bool isRemovableDrive(const QString& path) {
    const QStorageInfo storage(path);
    if (!storage.isValid())
        return false;
    const QString device = QString::fromLocal8Bit(storage.device());
    if (!device.startsWith(QStringLiteral("/dev/")))
        return false;
    // Resolving the device link gives the kernel's name, for example "sda1" for a link under
    // /dev/disk/by-uuid, which is the name /sys/class/block lists.
    const QString name = QFileInfo(device).canonicalFilePath().section(QLatin1Char('/'), -1);
    const QString block = QStringLiteral("/sys/class/block/") + name;
    if (!QFileInfo::exists(block))
        return false;
    // A partition carries no "removable" flag of its own; its disk does.
    QByteArray removable = sysfsValue(block + QStringLiteral("/removable"));
    if (removable.isEmpty())
        removable = sysfsValue(block + QStringLiteral("/../removable"));
    if (removable == "1")
        return true;
    // USB disks often report themselves as fixed; their bus tells the truth.
    return QFileInfo(block).canonicalFilePath().contains(QStringLiteral("/usb"));
}

QString userAppDataFolder() {
    return QDir::toNativeSeparators(
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
}

QString userDocumentsFolder() {
    return QDir::toNativeSeparators(
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

bool folderExists(const QString& path) {
    if (path.isEmpty())
        return false;
    QString p = path;
    // The size test keeps a lone root separator whole.
    if (p.size() > 1 && p.endsWith(pathSeparator()))
        p.chop(1);
    const QFileInfo info(p);
    return info.exists() && info.isDir();
}

QString formatThousands(double value, int decimals, const QLocale& locale) {
    // Zero gives "0" whatever `decimals` asks for.
    if (value == 0.0)
        return QStringLiteral("0");
    QLocale l = locale;
    // Clearing OmitGroupSeparator groups the digits even when the given locale omits them: 1234567
    // with no decimals reads "1,234,567" in an English locale.
    l.setNumberOptions(l.numberOptions() & ~QLocale::OmitGroupSeparator);
    return l.toString(value, 'f', decimals);
}
