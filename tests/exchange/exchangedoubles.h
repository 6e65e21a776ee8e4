// Doubles for the exchange tests: a clipboard and a shell that record what
// they were given, and a device whose writes fail after a number of bytes.
#pragma once

#include "platform/clipboard.h"
#include "platform/shell.h"

#include <QIODevice>
#include <QStringList>

class RecordingClipboard final : public Clipboard {
public:
    void setText(const QString& text) override {
        m_text = text;
        ++sets;
    }
    QString text() const override { return m_text; }
    int sets = 0;

private:
    QString m_text;
};

class RecordingShell final : public Shell {
public:
    int open(const QString& target) override {
        opened << target;
        return result;
    }
    int result = ShellResult::Ok;
    QStringList opened;
};

class FailingDevice final : public QIODevice {
public:
    explicit FailingDevice(qint64 limit)
        : m_limit(limit) {
        open(QIODevice::WriteOnly);
    }
    QByteArray written;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 len) override {
        if (written.size() + len > m_limit)
            return -1;
        written.append(data, len);
        return len;
    }

private:
    qint64 m_limit;
};
