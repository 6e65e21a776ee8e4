#include "formfill/fillsettings.h"

namespace formfill {
namespace {

void readFlag(const SettingsStore& store, const char* name, bool& flag) {
    const std::optional<QString> value = store.read(QLatin1String(name));
    if (value && !value->isEmpty())
        flag = *value == QLatin1String("1");
}

} // namespace

FillSettings readFillSettings(const SettingsStore& store) {
    FillSettings s;
    readFlag(store, "SkipAfterPadFile", s.SkipAfterPadFile);
    readFlag(store, "PADWarnings", s.PADWarnings);
    readFlag(store, "ShowFillProgress", s.ShowFillProgress);
    return s;
}

QString readBrowserEndpoint(const SettingsStore& store) {
    return store.read(QLatin1String(BrowserEndpointKey)).value_or(QString()).trimmed();
}

} // namespace formfill
