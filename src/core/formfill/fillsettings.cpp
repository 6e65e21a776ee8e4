#include "core/formfill/fillsettings.h"

#include "core/settings.h"

namespace formfill {

FillSettings readFillSettings(const SettingsStore& store) {
    Settings s;
    readSettingValues(store, s);
    FillSettings out;
    out.skipAfterPadFile = s.skipAfterPadFile;
    out.padWarnings = s.padWarnings;
    out.showFillProgress = s.showFillProgress;
    out.useTaughtFields = s.useTaughtFields;
    out.recognition = recognitionFromSetting(
        store.read(QString::fromLatin1(FieldRecognitionKey)).value_or(QString()));
    return out;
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
