// The settings store: named string values, read at start-up and written at
// the end. On Linux an INI file, on Windows the registry.
#pragma once

#include <QHash>
#include <QString>
#include <optional>

class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    // The value of `name`, or nothing when it is absent or unreadable.
    virtual std::optional<QString> read(const QString& name) const = 0;
    virtual void write(const QString& name, const QString& value) = 0;
    // Makes the written values durable; false when that failed.
    virtual bool flush() = 0;
};

// An in-memory store, for tests and for runs that must not touch the user's
// settings.
class MemorySettingsStore final : public SettingsStore {
public:
    std::optional<QString> read(const QString& name) const override {
        auto it = values.constFind(name);
        if (it == values.constEnd())
            return std::nullopt;
        return *it;
    }
    void write(const QString& name, const QString& value) override { values.insert(name, value); }
    bool flush() override { return true; }

    QHash<QString, QString> values;
};
