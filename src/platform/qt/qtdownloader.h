// The downloader on QNetworkAccessManager: a GET whose body is hashed as it
// arrives and never kept, redirects followed by hand under the URL
// checker's rules (its limit, its schemes, no hop from a public server to
// a private one), a limit on the silence between data, a size cap and
// certificate errors that end the download with their reason.
#pragma once

#include "platform/downloader.h"
#include "platform/qt/qturlchecker.h"

#include <QPointer>
#include <QSslConfiguration>
#include <chrono>
#include <optional>

class QtDownloader final : public Downloader {
public:
    // A download that receives nothing for this long is given up.
    static constexpr std::chrono::milliseconds DefaultStallTimeout{30000};
    // 4 GB.
    static constexpr qint64 DefaultSizeLimit = qint64(4) * 1024 * 1024 * 1024;
    // What is read from the network at most before it is hashed.
    static constexpr qint64 ReadBufferSize = 1024 * 1024;

    QtDownloader();
    ~QtDownloader() override;

    void download(const QString& url, QObject* context, Progress progress, Done done) override;
    void fetch(const QString& url, qint64 maxBytes, QObject* context, Done done) override;
    void cancel() override;

    void setStallTimeout(std::chrono::milliseconds timeout) { m_stallTimeout = timeout; }
    std::chrono::milliseconds stallTimeout() const { return m_stallTimeout; }
    void setSizeLimit(qint64 bytes) { m_sizeLimit = bytes; }
    qint64 sizeLimit() const { return m_sizeLimit; }
    void setPublicServerTest(QtUrlChecker::PublicServerTest test) {
        m_isPublicServer = std::move(test);
    }
    void setSslConfiguration(const QSslConfiguration& configuration) { m_ssl = configuration; }

private:
    void start(const QString& url, qint64 sizeLimit, bool keepBody, QObject* context,
               Progress progress, Done done);

    std::chrono::milliseconds m_stallTimeout = DefaultStallTimeout;
    qint64 m_sizeLimit = DefaultSizeLimit;
    QtUrlChecker::PublicServerTest m_isPublicServer;
    std::optional<QSslConfiguration> m_ssl;
    QPointer<QObject> m_run;
};
