#include "core/formfill/fillsettings.h"

#include "core/settings.h"

namespace formfill {

FillSettings readFillSettings(const SettingsStore& store) {
    Settings s;
    readSettingValues(store, s);
    return {s.skipAfterPadFile, s.padWarnings, s.showFillProgress};
}

BrowserChoice browserChoice(const QString& value) {
    if (value == QLatin1String("Chromium"))
        return BrowserChoice::Chromium;
    if (value == QLatin1String("Firefox"))
        return BrowserChoice::Firefox;
    return BrowserChoice::Automatic;
}

QString readBrowserEndpoint(const SettingsStore& store) {
    Settings s;
    readSettingValues(store, s);
    return s.browserEndpoint;
}

} // namespace formfill
