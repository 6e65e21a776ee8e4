#include "testfiles.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <sys/sysmacros.h>

QByteArray readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QString fixturePath(const QString& relative) {
    return qEnvironmentVariable("FORMHAWK_FIXTURES") + QLatin1Char('/') + relative;
}

bool writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

#include "doubles.h"

#include <csignal>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &m_saved);
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = m_saved;
    small.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &small);
}

FileSizeLimit::~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &m_saved);
    std::signal(SIGXFSZ, m_oldHandler);
}

unsigned makeSpecialNode(const QString& path, const QString& kind) {
    const QByteArray native = QFile::encodeName(path);
    if (kind == QLatin1String("fifo"))
        return ::mkfifo(native.constData(), 0600) == 0 ? S_IFIFO : 0;
    if (kind == QLatin1String("device"))
        return ::mknod(native.constData(), S_IFCHR | 0600, makedev(1, 3)) == 0 ? S_IFCHR : 0;
    return QDir().mkdir(path) ? S_IFDIR : 0;
}

namespace {
// Sets or clears the immutable attribute; false when that is not possible.
bool setImmutable(const QByteArray& path, bool on) {
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}
} // namespace

ReadOnlyNode::ReadOnlyNode(const QString& path)
    : m_path(QFile::encodeName(path)) {
    if (::geteuid() == 0) {
        m_immutable = m_readOnly = setImmutable(m_path, true);
        return;
    }
    struct stat status {};
    if (::stat(m_path.constData(), &status) != 0)
        return;
    m_oldMode = status.st_mode & 07777;
    m_readOnly = ::chmod(m_path.constData(), m_oldMode & ~mode_t(0222)) == 0;
}

ReadOnlyNode::~ReadOnlyNode() {
    if (m_immutable)
        setImmutable(m_path, false);
    else if (m_readOnly)
        ::chmod(m_path.constData(), m_oldMode);
}
