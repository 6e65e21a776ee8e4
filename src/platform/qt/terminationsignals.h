// The signals that ask a program to end (SIGINT from Ctrl+C, SIGTERM,
// SIGHUP), delivered on the event loop: the handler itself only writes the
// signal's number into a socket pair, and a socket notifier reads it there,
// so whatever ends the program (a browser session to close first) runs as
// ordinary code. While an object of this class lives, it takes these
// signals; one at a time may live.
#pragma once

#include <QObject>

class QSocketNotifier;

class TerminationSignals final : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    // Gives the signals back to what handled them before. One that came
    // and was not yet read is raised again, so it is not lost.
    ~TerminationSignals() override;

    // Whether the signals are taken (false on a system without them, or
    // while another object takes them).
    bool isWatching() const { return m_notifier != nullptr; }

    // The exit code a program ends with after `signalNumber`: 128 plus the
    // number, as a shell reports it (130 for SIGINT, 143 for SIGTERM, 129
    // for SIGHUP).
    static int exitCode(int signalNumber) { return 128 + signalNumber; }

signals:
    // One of the signals came; it is emitted once for each that came.
    void received(int signalNumber);

private:
    void readPending();

    QSocketNotifier* m_notifier = nullptr;
};
