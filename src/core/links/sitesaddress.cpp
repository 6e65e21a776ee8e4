#include "core/links/sitesaddress.h"

#include "core/messages.h"
#include "core/paths/sharedfiles.h"
#include "core/records/codepage.h"
#include "core/records/editorcommands.h"
#include "core/settings.h"
#include "core/shellhelpers.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <array>

QString sitesPreset(int number) {
    static const std::array<const char*, SitesPresetCount> presets{{
        // PAD submission sites, kept by Roedy Green's Java glossary.
        PresetSitesUrl,
        // Download sites with an article of their own in Wikipedia.
        "https://en.wikipedia.org/wiki/Category:Download_websites",
        // Directories and launch sites that accept new programs.
        "https://github.com/mmccaff/PlacesToPostYourStartup",
        // Download sites that users name as alternatives to one another.
        "https://alternativeto.net/software/softpedia/",
    }};
    if (number < 1 || number > SitesPresetCount)
        return {};
    return QString::fromLatin1(presets[size_t(number - 1)]);
}

QString onDiskSitesAddress(const QString& programFolder) {
    return QUrl::fromLocalFile(QDir::fromNativeSeparators(sitesFilePath(programFolder))).toString();
}

SitesTarget sitesOpenTarget(const QString& address) {
    const QString text = address.trimmed();
    if (text.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        QUrl url(text, QUrl::TolerantMode);
        const bool local = url.isValid() && url.isLocalFile() &&
                           (url.host().isEmpty() || url.host() == QLatin1String("localhost"));
        if (!local)
            return {};
        url.setHost(QString()); // file://localhost/x is the local /x
        const QString path = url.toLocalFile();
        const QString suffix = QFileInfo(path).suffix().toLower();
        if (suffix != QLatin1String("html") && suffix != QLatin1String("htm"))
            return {};
        return {true, QDir::toNativeSeparators(path)};
    }
    const LinkAction web = linkTarget(text);
    if (web.kind != LinkAction::Open)
        return {};
    return {true, web.url};
}

QString storedSitesURL(const QString& text) {
    return fromAnsi(toAnsi(text).left(SitesUrlLimit));
}

bool goToSitesAddress(const QString& text, QString& sitesURL, Dialogs& dialogs, Shell& shell) {
    sitesURL = storedSitesURL(text);
    const SitesTarget target = sitesOpenTarget(sitesURL);
    if (!target.allowed) {
        showMessage(dialogs, notWebAddressMessage(sitesURL));
        return false;
    }
    return openWithMessages(dialogs, shell, target.target) == ShellResult::Ok;
}
