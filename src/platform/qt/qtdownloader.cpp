/*
 * Downloads an http or https address through Qt networking, hashing the body with SHA-256 as it
 * streams in. It keeps the first and last bytes, plus the whole body for fetch(). QtDownloader
 * builds a self-deleting DownloadRun from a snapshot of its settings and keeps a weak pointer to
 * the latest run for cancel(). Each hop resolves its host before sending, follows redirects by
 * hand, and refuses a hop from a public server to a non-public address. Every outcome passes
 * through finish(), which stops the reply, schedules deletion and calls done at most once.
 */
#include "platform/qt/qtdownloader.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslError>
#include <QTimer>
#include <QUrl>
#include <algorithm>

namespace {

// Only these statuses count as redirects. Others such as 300 or 304 end in the "server answered"
// failure.
bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Filled by value in QtDownloader::start(), so later setter calls do not reach a run already in
// flight.
struct RunSettings {
    std::chrono::milliseconds stallTimeout;
    qint64 sizeLimit;
    bool keepBody;
    QSslConfiguration ssl;
    QtUrlChecker::PublicServerTest isPublicServer;
};

// One download: each hop looks up its server first, so that a redirect is
// judged by where it really leads, then sends its GET. Deletes itself once
// the result is handed over or its context is gone.
class DownloadRun final : public QObject {
public:
    DownloadRun(const QString& url, RunSettings settings, QObject* context,
                Downloader::Progress progress, Downloader::Done done)
        : m_settings(std::move(settings))
        , m_url(url)
        , m_context(context)
        , m_hasContext(context != nullptr)
        , m_progress(std::move(progress))
        , m_done(std::move(done))
        , m_hash(QCryptographicHash::Sha256) {
        // If the context dies, the run stops without calling done.
        if (context)
            connect(context, &QObject::destroyed, this, [this] {
                m_finished = true;
                stopReply();
                deleteLater();
            });
        m_stallTimer.setSingleShot(true);
        // Precise, so that the stall limit is not stretched by a coarse timer's slack.
        m_stallTimer.setTimerType(Qt::PreciseTimer);
        // Restarted on every hop and every batch of data, so it fires only after stallTimeout of
        // silence. For example, 30000 ms gives "no data for 30 s".
        connect(&m_stallTimer, &QTimer::timeout, this, [this] {
            fail(QStringLiteral("no data for %1 s")
                     .arg(double(m_settings.stallTimeout.count()) / 1000.0));
        });
    }

    void start() {
        m_clock.start();
        // A refused address fails on the next event-loop turn, so done never runs before
        // download() or fetch() has returned.
        if (!QtUrlChecker::isRequestable(m_url)) {
            QTimer::singleShot(0, this, [this] {
                fail(QStringLiteral("not an http or https address with a host"));
            });
            return;
        }
        beginHop();
    }

    void cancel() {
        if (m_finished)
            return;
        DownloadResult result = partialResult();
        result.outcome = DownloadResult::Outcome::Cancelled;
        result.error = QStringLiteral("cancelled");
        finish(result);
    }

private:
    void beginHop() {
        // Each hop gets a new number, so a look-up answer from an earlier hop compares unequal and
        // is dropped.
        const int hop = ++m_hop;
        // The stall limit also covers the name look-up.
        m_stallTimer.start(m_settings.stallTimeout);
        const QString host = m_url.host();
        // A host that is already an IP literal needs no look-up.
        if (const QHostAddress literal(host); !literal.isNull()) {
            serverFound(hop, {literal});
            return;
        }
        QHostInfo::lookupHost(host, this, [this, hop](const QHostInfo& info) {
            if (hop != m_hop || m_finished)
                return;
            if (info.error() == QHostInfo::NoError && !info.addresses().isEmpty())
                serverFound(hop, info.addresses());
            else
                fail(info.errorString());
        });
    }

    void serverFound(int hop, const QList<QHostAddress>& addresses) {
        if (hop != m_hop || m_finished)
            return;
        const bool https = isHttps();
        // The port seen by the public-server test is the URL's own, or else 443 or 80 by scheme.
        const auto port = static_cast<quint16>(m_url.port(https ? 443 : 80));
        // The server counts as public only if every resolved address passes the test, because the
        // connection may use any of them. `local` marks the first address that fails.
        const auto local =
            std::find_if(addresses.begin(), addresses.end(), [&](const QHostAddress& address) {
                return !m_settings.isPublicServer(address, port);
            });
        const bool serverIsPublic = local == addresses.end();
        // Only a hop that a public server redirected to is barred from non-public addresses. A
        // first request to a local server is allowed.
        if (m_redirectedByPublic && !serverIsPublic) {
            fail(QStringLiteral("redirected from a public server to %1, a local or private address")
                     .arg(local->toString()));
            return;
        }
        // Remembered so that a redirect from this server is judged at the next hop.
        m_serverIsPublic = serverIsPublic;
        send();
    }

    bool isHttps() const {
        return m_url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    }

    void send() {
        // Created on the first hop and reused for each later hop. The run owns it as its Qt
        // parent.
        if (!m_manager)
            m_manager = new QNetworkAccessManager(this);
        QNetworkRequest request(m_url);
        // Redirects are followed by hand so that each new target passes through beginHop's checks.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::ManualRedirectPolicy);
        request.setHeader(QNetworkRequest::UserAgentHeader, QtUrlChecker::userAgent());
        // The file's own bytes are hashed, never a compressed transfer.
        request.setRawHeader("Accept-Encoding", "identity");
        // The cache is bypassed both for loading and for saving, so every hashed byte comes from
        // the server.
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                             QNetworkRequest::AlwaysNetwork);
        request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        if (isHttps())
            request.setSslConfiguration(m_settings.ssl);
        // Reset for each hop so that headersArrived judges the new reply's status.
        m_status = 0;
        m_sslErrors.clear();
        m_reply = m_manager->get(request);
        // Qt reads no further ahead than this: the rest waits in the socket.
        m_reply->setReadBufferSize(QtDownloader::ReadBufferSize);
        connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] { headersArrived(); });
        connect(m_reply, &QNetworkReply::readyRead, this, [this] { dataArrived(); });
        connect(m_reply, &QNetworkReply::finished, this, [this] { replyFinished(); });
        // SSL errors are only recorded and not ignored, so the reply ends in error and
        // replyFinished reports these reasons.
        connect(m_reply, &QNetworkReply::sslErrors, this, [this](const QList<QSslError>& errors) {
            for (const QSslError& e : errors)
                m_sslErrors << e.errorString();
        });
    }

    void headersArrived() {
        // A non-zero m_status means this reply's headers have already been judged.
        if (m_finished || m_status != 0)
            return;
        m_status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Status 0 means no HTTP status has arrived yet. Redirects are left to replyFinished.
        if (m_status == 0 || isRedirect(m_status))
            return;
        if (m_status != 200) {
            fail(
                QStringLiteral("the server answered %1 %2")
                    .arg(m_status)
                    .arg(
                        m_reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString()));
            return;
        }
        // Becomes -1 when the header is missing or not plain digits. A declared size over the
        // limit fails before any body is read.
        m_total = QtUrlChecker::parseContentLength(m_reply->rawHeader("Content-Length"));
        if (m_total > m_settings.sizeLimit)
            fail(tooLarge(m_total));
    }

    // " so far" marks a received count when no Content-Length was given. With a limit of 100 and
    // 150 bytes received, the message ends "(150 bytes so far)".
    QString tooLarge(qint64 size) const {
        return QStringLiteral("the file is larger than the limit of %1 bytes (%2 bytes%3)")
            .arg(m_settings.sizeLimit)
            .arg(size)
            .arg(m_total >= 0 ? QString() : QStringLiteral(" so far"));
    }

    void dataArrived() {
        if (m_finished)
            return;
        m_stallTimer.start(m_settings.stallTimeout);
        // While the status is not 200, as on a redirect, the bytes are skipped without being
        // hashed.
        if (m_status != 200) {
            m_reply->skip(m_reply->bytesAvailable()); // a redirect's page
            return;
        }
        // Drains everything Qt has buffered, 64 KiB at a time.
        char buffer[64 * 1024];
        for (;;) {
            const qint64 n = m_reply->read(buffer, sizeof buffer);
            if (n <= 0)
                break;
            take(buffer, n);
            // The cap is checked after each chunk, so a body without Content-Length stops at most
            // one chunk past the limit.
            if (m_received > m_settings.sizeLimit) {
                fail(tooLarge(m_received));
                return;
            }
        }
        // Progress is reported at most about every 100 ms. The first batch reports at once because
        // the timer is not valid yet.
        if (m_progress && (m_sinceProgress.hasExpired(100) || !m_sinceProgress.isValid())) {
            m_sinceProgress.start();
            m_progress(progress());
        }
    }

    // The head grows until it holds HeadSize bytes and then stays fixed. The tail always holds the
    // last TailSize bytes seen across chunks: a chunk at least that long replaces it outright, and
    // a shorter one is appended and trimmed from the left.
    void take(const char* data, qint64 n) {
        const QByteArrayView bytes(data, n);
        m_hash.addData(bytes);
        if (m_head.size() < DownloadResult::HeadSize)
            m_head += bytes.first(std::min<qint64>(n, DownloadResult::HeadSize - m_head.size()));
        if (n >= DownloadResult::TailSize) {
            m_tail = bytes.last(DownloadResult::TailSize).toByteArray();
        } else {
            m_tail += bytes;
            m_tail = m_tail.right(DownloadResult::TailSize);
        }
        if (m_settings.keepBody)
            m_body += bytes;
        m_received += n;
    }

    DownloadProgress progress() const {
        DownloadProgress p;
        p.received = m_received;
        p.total = m_total;
        const double seconds = double(m_clock.nsecsElapsed()) / 1e9;
        // The rate is averaged over the whole run since start(), look-ups and redirects included.
        // It is zero when no time has passed.
        p.bytesPerSecond = seconds > 0 ? double(m_received) / seconds : 0;
        return p;
    }

    void replyFinished() {
        if (m_finished)
            return;
        // m_reply is cleared first so that stopReply will not abort a reply that has already
        // finished. deleteLater keeps the reply usable until this method returns.
        QNetworkReply* reply = m_reply;
        reply->deleteLater();
        m_reply = nullptr;
        // Recorded certificate errors take precedence over Qt's generic error text.
        if (reply->error() != QNetworkReply::NoError) {
            if (!m_sslErrors.isEmpty())
                fail(QStringLiteral("the server's certificate was refused: %1")
                         .arg(m_sslErrors.join(QStringLiteral("; "))));
            else
                fail(reply->errorString());
            return;
        }
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QUrl location = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
        if (isRedirect(status)) {
            if (location.isEmpty()) {
                fail(QStringLiteral("the server answered %1 without a new address").arg(status));
                return;
            }
            // m_redirects counts redirects already followed, so with MaxRedirects of N the (N+1)th
            // redirect fails.
            if (m_redirects == QtUrlChecker::MaxRedirects) {
                fail(QStringLiteral("more than %1 redirects").arg(QtUrlChecker::MaxRedirects));
                return;
            }
            // A relative Location is resolved against the current URL.
            const QUrl next = m_url.resolved(location);
            if (!QtUrlChecker::isRequestable(next)) {
                fail(QStringLiteral("redirected to %1, not an http or https address")
                         .arg(next.toDisplayString()));
                return;
            }
            ++m_redirects;
            m_redirectedByPublic = m_serverIsPublic;
            m_url = next;
            beginHop();
            return;
        }
        m_status = status;
        // The finished reply is restored for a moment so that dataArrived can take bytes still
        // buffered, then cleared again.
        m_reply = reply; // the last bytes
        dataArrived();
        m_reply = nullptr;
        if (m_finished)
            return;
        // With a Content-Length, any other byte count is an error. Without one, whatever arrived
        // counts as complete.
        if (m_total >= 0 && m_received != m_total) {
            fail(QStringLiteral("the connection ended after %1 of %2 bytes")
                     .arg(m_received)
                     .arg(m_total));
            return;
        }
        DownloadResult result = partialResult();
        result.outcome = DownloadResult::Outcome::Complete;
        // The hash is set only for a Complete outcome.
        result.sha256 = m_hash.result();
        if (m_progress)
            m_progress(progress());
        finish(result);
    }

    // The fields shared by every outcome. Failures and cancellations also get the head, tail and
    // body gathered so far.
    DownloadResult partialResult() const {
        DownloadResult result;
        result.status = m_status;
        result.size = m_received;
        result.head = m_head;
        result.tail = m_tail;
        result.body = m_body;
        result.finalUrl = m_url.toString();
        result.seconds = double(m_clock.nsecsElapsed()) / 1e9;
        return result;
    }

    // Only the first of fail, cancel or a completed finish counts. Later calls return at once.
    void fail(const QString& error) {
        if (m_finished)
            return;
        DownloadResult result = partialResult();
        result.error = error;
        finish(result);
    }

    // Signals are disconnected before abort, so the aborted reply's finished signal cannot
    // re-enter replyFinished.
    void stopReply() {
        m_stallTimer.stop();
        if (QNetworkReply* reply = m_reply) {
            m_reply = nullptr;
            disconnect(reply, nullptr, this, nullptr);
            reply->abort();
            reply->deleteLater();
        }
    }

    void finish(const DownloadResult& result) {
        m_finished = true;
        stopReply();
        deleteLater();
        // A caller whose context has been destroyed gets no callback.
        if (m_hasContext && !m_context)
            return;
        // Moved out so that done can only ever run once.
        const Downloader::Done done = std::move(m_done);
        done(result);
    }

    RunSettings m_settings;
    QUrl m_url;
    QPointer<QObject> m_context;
    bool m_hasContext;
    Downloader::Progress m_progress;
    Downloader::Done m_done;
    QNetworkAccessManager* m_manager = nullptr;
    QNetworkReply* m_reply = nullptr;
    QTimer m_stallTimer;
    QElapsedTimer m_clock;
    QElapsedTimer m_sinceProgress;
    QCryptographicHash m_hash;
    QByteArray m_head;
    QByteArray m_tail;
    QByteArray m_body;
    QStringList m_sslErrors;
    qint64 m_received = 0;
    // -1 means that no usable Content-Length was given.
    qint64 m_total = -1;
    // 0 until the current hop's headers carry a status.
    int m_status = 0;
    int m_hop = 0;
    int m_redirects = 0;
    bool m_serverIsPublic = false;
    bool m_redirectedByPublic = false;
    bool m_finished = false;
};

} // namespace

QtDownloader::QtDownloader() = default;

QtDownloader::~QtDownloader() {
    // Only the run that m_run still points to is cancelled.
    cancel();
}

void QtDownloader::download(const QString& url, QObject* context, Progress progress, Done done) {
    // No body is kept, and the cap is the downloader's own size limit.
    start(url, m_sizeLimit, false, context, std::move(progress), std::move(done));
}

void QtDownloader::fetch(const QString& url, qint64 maxBytes, QObject* context, Done done) {
    // The cap is the smaller of the two limits. For example, a maxBytes of 4096 with the default
    // limit gives 4096.
    start(url, std::min(maxBytes, m_sizeLimit), true, context, {}, std::move(done));
}

void QtDownloader::start(const QString& url, qint64 sizeLimit, bool keepBody, QObject* context,
                         Progress progress, Done done) {
    // By default the port is ignored and only isPublicAddress decides.
    QtUrlChecker::PublicServerTest isPublicServer = m_isPublicServer;
    if (!isPublicServer)
        isPublicServer = [](const QHostAddress& address, quint16) {
            return QtUrlChecker::isPublicAddress(address);
        };
    auto* run =
        new DownloadRun(url,
                        RunSettings{m_stallTimeout, sizeLimit, keepBody,
                                    m_ssl ? *m_ssl : QSslConfiguration::defaultConfiguration(),
                                    std::move(isPublicServer)},
                        context, std::move(progress), std::move(done));
    // A QPointer, so it turns null once the run deletes itself, and cancel() then does nothing.
    m_run = run;
    run->start();
}

void QtDownloader::cancel() {
    if (auto* run = static_cast<DownloadRun*>(m_run.data()))
        run->cancel();
}
