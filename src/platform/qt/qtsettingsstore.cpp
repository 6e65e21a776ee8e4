/*
 * Keeps every setting as a string in an INI file, either in the user-scope location for a fixed
 * organisation and application or at a given path.
 */
#include "platform/qt/qtsettingsstore.h"

QtSettingsStore::QtSettingsStore()
    : m_settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Tarnwick"),
                 QStringLiteral("Formhawk")) {}

QtSettingsStore::QtSettingsStore(const QString& iniPath)
    : m_settings(iniPath, QSettings::IniFormat) {}

std::optional<QString> QtSettingsStore::read(const QString& name) const {
    const QVariant v = m_settings.value(name);
    // A missing key gives nullopt, which is distinct from a stored empty string.
    if (!v.isValid())
        return std::nullopt;
    return v.toString();
}

void QtSettingsStore::write(const QString& name, const QString& value) {
    m_settings.setValue(name, value);
}

bool QtSettingsStore::flush() {
    // Writes pending changes and reports false on any access or format error.
    m_settings.sync();
    return m_settings.status() == QSettings::NoError;
}
