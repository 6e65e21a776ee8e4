// The signals that end a program reach the event loop as a Qt signal with
// their number, the exit code follows the shell's rule, and the signals go
// back to their earlier handler afterwards, a pending one included.
#include "platform/qt/terminationsignals.h"

#include <QSignalSpy>
#include <QTest>
#include <csignal>

namespace {

volatile sig_atomic_t earlierHandlerGot = 0;

extern "C" void earlierHandler(int signalNumber) {
    earlierHandlerGot = signalNumber;
}

// Installs earlierHandler for `signalNumber` while it lives.
class EarlierHandler {
public:
    explicit EarlierHandler(int signalNumber)
        : m_signal(signalNumber) {
        earlierHandlerGot = 0;
        m_old = std::signal(signalNumber, earlierHandler);
    }
    ~EarlierHandler() { std::signal(m_signal, m_old); }

private:
    int m_signal;
    void (*m_old)(int);
};

} // namespace

class TestTerminationSignals : public QObject {
    Q_OBJECT

private slots:
    void deliveredOnEventLoop_data();
    void deliveredOnEventLoop();
    void givenBackAfterwards();
    void oneWatcherAtATime();
};

void TestTerminationSignals::deliveredOnEventLoop_data() {
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("Ctrl+C") << int(SIGINT) << 130;
    QTest::newRow("terminate") << int(SIGTERM) << 143;
    QTest::newRow("hang-up") << int(SIGHUP) << 129;
}

void TestTerminationSignals::deliveredOnEventLoop() {
    QFETCH(int, signalNumber);
    QFETCH(int, exitCode);
    EarlierHandler earlier(signalNumber);
    TerminationSignals watcher;
    QVERIFY(watcher.isWatching());
    QSignalSpy received(&watcher, &TerminationSignals::received);
    QCOMPARE(std::raise(signalNumber), 0);
    // Nothing is delivered from inside the handler.
    QCOMPARE(received.count(), 0);
    QVERIFY(received.wait(5000));
    QCOMPARE(received.count(), 1);
    QCOMPARE(received.at(0).at(0).toInt(), signalNumber);
    QCOMPARE(TerminationSignals::exitCode(signalNumber), exitCode);
    QCOMPARE(int(earlierHandlerGot), 0);
}

void TestTerminationSignals::givenBackAfterwards() {
    EarlierHandler earlier(SIGHUP);
    {
        TerminationSignals watcher;
        QSignalSpy received(&watcher, &TerminationSignals::received);
        QCOMPARE(std::raise(SIGHUP), 0);
        // Not read before the watcher goes: handed on, not lost.
    }
    QCOMPARE(int(earlierHandlerGot), int(SIGHUP));
    earlierHandlerGot = 0;
    QCOMPARE(std::raise(SIGHUP), 0);
    QCOMPARE(int(earlierHandlerGot), int(SIGHUP));
}

void TestTerminationSignals::oneWatcherAtATime() {
    EarlierHandler earlier(SIGTERM);
    TerminationSignals first;
    TerminationSignals second;
    QVERIFY(first.isWatching());
    QVERIFY(!second.isWatching());
    QSignalSpy received(&first, &TerminationSignals::received);
    QCOMPARE(std::raise(SIGTERM), 0);
    QVERIFY(received.wait(5000));
}

QTEST_GUILESS_MAIN(TestTerminationSignals)
#include "tst_terminationsignals.moc"
