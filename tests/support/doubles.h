// Test doubles for the shell and the clipboard, and a guard that limits the
// size of files this process may write (a disk that fills up).
#pragma once

#include "platform/clipboard.h"
#include "platform/shell.h"

#include <QStringList>
#include <sys/resource.h>

class ScriptedShell final : public Shell {
public:
    int open(const QString& target) override {
        opened << target;
        return result;
    }
    int result = ShellResult::Ok;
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
