/*
 * Opens a URL or a local path with the desktop's default handler and maps the outcome to a
 * ShellResult.
 */
#include "platform/qt/qtshell.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

bool hasUrlScheme(const QString& target) {
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return scheme.match(target).hasMatch();
}

ShellResult QtShell::open(const QString& target) {
    if (target.isEmpty())
        return ShellResult::FileNotFound;
    if (hasUrlScheme(target)) {
        const QUrl url(target, QUrl::TolerantMode);
        if (!url.isValid())
            return ShellResult::FileNotFound;
        return QDesktopServices::openUrl(url) ? ShellResult::Ok : ShellResult::NoAssociation;
    }
    const QFileInfo info(QDir::fromNativeSeparators(target));
    // A missing file is FileNotFound when its folder exists, and PathNotFound otherwise.
    if (!info.exists())
        return info.absoluteDir().exists() ? ShellResult::FileNotFound : ShellResult::PathNotFound;
    // A false result from openUrl is reported as NoAssociation.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()))
               ? ShellResult::Ok
               : ShellResult::NoAssociation;
}
