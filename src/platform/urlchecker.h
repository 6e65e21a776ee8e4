// The URL checker interface: asks web servers whether addresses exist, with
// one HEAD request per address, all of one call at the same time.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>

class QObject;

// What one address answered, after any redirects.
struct UrlCheck {
    // The status of the final answer; 0 when there was none (refused
    // address, unknown host, no connection, time-out, too many redirects).
    int status = 0;
    // The final answer's Content-Length; -1 when absent or not a number.
    qint64 contentLength = -1;
    // Why there is no usable answer, in plain words; empty when the server
    // answered.
    QString error;

    // The address counts as found only when the final answer is 200 and
    // announces its length.
    bool found() const { return status == 200 && contentLength >= 0; }
};

class UrlChecker {
public:
    using Done = std::function<void(const QList<UrlCheck>& results)>;

    virtual ~UrlChecker() = default;

    // Starts checking every address of `urls` at once, each exactly as
    // given, and returns before any answer. `done` runs later on the
    // calling thread, once, with one result per address in the order of
    // `urls`. When `context` is destroyed first, the checks are abandoned
    // and `done` never runs.
    virtual void check(const QStringList& urls, QObject* context, Done done) = 0;
};
