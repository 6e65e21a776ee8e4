#include "platform/qt/terminationsignals.h"

#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_UNIX
constexpr int Watched[] = {SIGINT, SIGTERM, SIGHUP};

// The write and read ends of the socket pair; -1 while nobody watches.
volatile sig_atomic_t writeEnd = -1;
int readEnd = -1;
struct sigaction previous[std::size(Watched)];

// Only async-signal-safe calls: one byte written, errno kept.
extern "C" void onSignal(int signalNumber) {
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    if (writeEnd >= 0 && ::write(writeEnd, &byte, 1) < 0) {
        // A pair too full to take the byte already holds signals to read.
    }
    errno = saved;
}
#endif

} // namespace

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent) {
#ifdef Q_OS_UNIX
    if (readEnd >= 0)
        return;
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        return;
    // A handler never blocks on a full pair; the reader never waits.
    ::fcntl(pair[0], F_SETFL, ::fcntl(pair[0], F_GETFL) | O_NONBLOCK);
    ::fcntl(pair[1], F_SETFL, ::fcntl(pair[1], F_GETFL) | O_NONBLOCK);
    readEnd = pair[0];
    writeEnd = pair[1];
    m_notifier = new QSocketNotifier(readEnd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPending);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls go on, so that no read or write elsewhere
    // fails with EINTR because of the signal.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(Watched); ++i)
        ::sigaction(Watched[i], &action, &previous[i]);
#endif
}

TerminationSignals::~TerminationSignals() {
#ifdef Q_OS_UNIX
    if (!m_notifier)
        return;
    for (std::size_t i = 0; i < std::size(Watched); ++i)
        ::sigaction(Watched[i], &previous[i], nullptr);
    delete m_notifier;
    m_notifier = nullptr;
    const int pendingWrite = writeEnd;
    writeEnd = -1;
    unsigned char byte = 0;
    const bool pending = ::read(readEnd, &byte, 1) == 1;
    ::close(readEnd);
    ::close(pendingWrite);
    readEnd = -1;
    if (pending)
        ::raise(byte);
#endif
}

void TerminationSignals::readPending() {
#ifdef Q_OS_UNIX
    unsigned char bytes[16];
    const ssize_t count = ::read(readEnd, bytes, sizeof bytes);
    for (ssize_t i = 0; i < count; ++i)
        emit received(bytes[i]);
#endif
}
