// The downloader interface: fetches one file completely and keeps only what
// a release check needs of it (length, SHA-256, first and last bytes), so
// that memory stays the same whatever the file's size.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <functional>

class QObject;

struct DownloadProgress {
    qint64 received = 0;
    qint64 total = -1; // the announced length; -1 when the server gave none
    double bytesPerSecond = 0;
};

struct DownloadResult {
    enum class Outcome { Complete, Failed, Cancelled };
    static constexpr qsizetype HeadSize = 4096;
    static constexpr qsizetype TailSize = 512;

    Outcome outcome = Outcome::Failed;
    // Why the file was not received whole, in plain words.
    QString error;
    // The final answer's status; 0 when there was none.
    int status = 0;
    qint64 size = 0; // bytes received
    QByteArray sha256;
    QByteArray head; // the first HeadSize bytes (fewer in a shorter file)
    QByteArray tail; // the last TailSize bytes
    // The whole body, kept only by fetch().
    QByteArray body;
    QString finalUrl;
    double seconds = 0;

    bool complete() const { return outcome == Outcome::Complete; }
};

class Downloader {
public:
    using Progress = std::function<void(const DownloadProgress& progress)>;
    using Done = std::function<void(const DownloadResult& result)>;

    virtual ~Downloader() = default;

    // Starts downloading `url` and returns at once. `progress` runs now and
    // then while data arrives, `done` once at the end, both on the calling
    // thread; neither runs once `context` is destroyed. One download at a
    // time per downloader.
    virtual void download(const QString& url, QObject* context, Progress progress, Done done) = 0;
    // Downloads a small file such as a PAD file whole into the result's
    // body; a file of more than `maxBytes` fails.
    virtual void fetch(const QString& url, qint64 maxBytes, QObject* context, Done done) = 0;
    // Stops the download in flight; its `done` reports Cancelled.
    virtual void cancel() = 0;
};
