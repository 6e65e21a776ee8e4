// Settings in an INI file in the user's config folder (organisation
// "Tarnwick", application "Formhawk"); every value a string.
#pragma once

#include "platform/settingsstore.h"

#include <QSettings>

class QtSettingsStore final : public SettingsStore {
public:
    QtSettingsStore();
    explicit QtSettingsStore(const QString& iniPath);

    std::optional<QString> read(const QString& name) const override;
    void write(const QString& name, const QString& value) override;
    bool flush() override;

private:
    QSettings m_settings;
};
