// Test doubles for the shell, the clipboard and a failing device, a guard that limits the
// size of files this process may write (a disk that fills up), and one that makes a file
// or folder read-only.
#pragma once

#include "platform/clipboard.h"
#include "platform/shell.h"

#include <QIODevice>
#include <QStringList>
#include <sys/resource.h>

Q_DECLARE_METATYPE(ShellResult)

class ScriptedShell final : public Shell {
public:
    ShellResult open(const QString& target) override {
        opened << target;
        return result;
    }
    ShellResult result = ShellResult::Ok;
    QStringList opened;
};

class MemoryClipboard final : public Clipboard {
public:
    void setText(const QString& text) override {
        m_text = text;
        ++writes;
    }
    QString text() const override { return m_text; }
    int writes = 0;

private:
    QString m_text;
};

// A device whose writes fail once `limit` bytes would be exceeded, as a full
// disk would; what it took is kept.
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

// While alive, writes that would make a file larger than `bytes` fail as on
// a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    struct rlimit m_saved {};
    void (*m_oldHandler)(int) = nullptr;
};

// While alive, `path` (a file or a folder) cannot be written, even by root:
// root gets the immutable attribute, which permission bits do not give, and
// anyone else loses the write permission. isReadOnly() is false when neither
// could be set (a file system without the attribute, no capability for it).
class ReadOnlyNode {
public:
    explicit ReadOnlyNode(const QString& path);
    ~ReadOnlyNode();
    ReadOnlyNode(const ReadOnlyNode&) = delete;
    ReadOnlyNode& operator=(const ReadOnlyNode&) = delete;
    bool isReadOnly() const { return m_readOnly; }

private:
    QByteArray m_path;
    bool m_immutable = false;
    unsigned m_oldMode = 0;
    bool m_readOnly = false;
};
