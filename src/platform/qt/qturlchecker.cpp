#include "platform/qt/qturlchecker.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <limits>
#include <memory>
#include <vector>

namespace {

bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// One call of check(): every address in flight at once, each with its own
// manager, so that addresses on one host are not queued behind Qt's limit
// of six connections per host. Deletes itself once the answers are handed
// over or its context is gone.
class CheckRun final : public QObject {
public:
    CheckRun(const QStringList& urls, std::chrono::milliseconds timeout,
             const QSslConfiguration& ssl, QObject* context, UrlChecker::Done done)
        : m_timeout(timeout)
        , m_ssl(ssl)
        , m_context(context)
        , m_hasContext(context != nullptr)
        , m_done(std::move(done))
        , m_results(urls.size())
        , m_probes(static_cast<size_t>(urls.size())) {
        if (context)
            connect(context, &QObject::destroyed, this, [this] { abandon(); });
        for (qsizetype i = 0; i < urls.size(); ++i)
            m_probes[static_cast<size_t>(i)].url = QUrl(urls[i]);
    }

    void start() {
        m_starting = true;
        m_remaining = static_cast<int>(m_probes.size());
        for (size_t i = 0; i < m_probes.size(); ++i) {
            if (!QtUrlChecker::isRequestable(m_probes[i].url)) {
                UrlCheck refused;
                refused.error = QStringLiteral("not an http or https address with a host");
                finish(i, refused);
                continue;
            }
            m_probes[i].manager = new QNetworkAccessManager(this);
            send(i);
        }
        m_starting = false;
        // Answers are never handed over before check() has returned.
        if (m_remaining == 0)
            QTimer::singleShot(0, this, [this] { deliver(); });
    }

private:
    struct Probe {
        QUrl url;
        int redirects = 0;
        QNetworkAccessManager* manager = nullptr;
        QTimer* timer = nullptr;
        bool timedOut = false;
    };

    void send(size_t i) {
        Probe& p = m_probes[i];
        QNetworkRequest request(p.url);
        // Redirects are followed here, so that every hop is checked alike.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::ManualRedirectPolicy);
        request.setHeader(QNetworkRequest::UserAgentHeader, QtUrlChecker::userAgent());
        // The length wanted is the file's own, never that of a compressed
        // transfer.
        request.setRawHeader("Accept-Encoding", "identity");
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                             QNetworkRequest::AlwaysNetwork);
        if (p.url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0)
            request.setSslConfiguration(m_ssl);
        QNetworkReply* reply = p.manager->head(request);
        if (!p.timer) {
            p.timer = new QTimer(this);
            p.timer->setSingleShot(true);
        }
        p.timedOut = false;
        p.timer->disconnect();
        connect(p.timer, &QTimer::timeout, reply, [&p, reply] {
            p.timedOut = true;
            reply->abort();
        });
        p.timer->start(m_timeout);
        connect(reply, &QNetworkReply::finished, this, [this, i, reply] { answered(i, reply); });
    }

    void answered(size_t i, QNetworkReply* reply) {
        reply->deleteLater();
        Probe& p = m_probes[i];
        p.timer->stop();
        if (m_abandoned)
            return;
        UrlCheck result;
        if (p.timedOut) {
            result.error = QStringLiteral("no answer within %1 s").arg(m_timeout.count() / 1000.0);
            finish(i, result);
            return;
        }
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status == 0) {
            result.error = reply->errorString();
            finish(i, result);
            return;
        }
        const QUrl location = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
        if (isRedirect(status) && !location.isEmpty()) {
            if (p.redirects == QtUrlChecker::MaxRedirects) {
                result.error =
                    QStringLiteral("more than %1 redirects").arg(QtUrlChecker::MaxRedirects);
                finish(i, result);
                return;
            }
            const QUrl next = p.url.resolved(location);
            if (!QtUrlChecker::isRequestable(next)) {
                result.error = QStringLiteral("redirected to %1, not an http or https address")
                                   .arg(next.toDisplayString());
                finish(i, result);
                return;
            }
            ++p.redirects;
            p.url = next;
            send(i);
            return;
        }
        result.status = status;
        result.contentLength = QtUrlChecker::parseContentLength(reply->rawHeader("Content-Length"));
        finish(i, result);
    }

    void finish(size_t i, const UrlCheck& result) {
        m_results[static_cast<qsizetype>(i)] = result;
        // The manager of a finished address is not needed any more.
        if (QNetworkAccessManager* manager = m_probes[i].manager) {
            m_probes[i].manager = nullptr;
            manager->deleteLater();
        }
        if (--m_remaining == 0 && !m_starting)
            deliver();
    }

    void deliver() {
        if (m_abandoned)
            return;
        m_abandoned = true; // nothing more happens in this run
        deleteLater();
        if (m_hasContext && !m_context)
            return;
        // Copies: `done` may run a nested event loop (a modal window).
        const UrlChecker::Done done = std::move(m_done);
        const QList<UrlCheck> results = m_results;
        done(results);
    }

    void abandon() {
        m_abandoned = true;
        deleteLater();
    }

    std::chrono::milliseconds m_timeout;
    QSslConfiguration m_ssl;
    QPointer<QObject> m_context;
    bool m_hasContext;
    UrlChecker::Done m_done;
    QList<UrlCheck> m_results;
    std::vector<Probe> m_probes;
    int m_remaining = 0;
    bool m_starting = false; // refused addresses finish inside start()
    bool m_abandoned = false;
};

} // namespace

QtUrlChecker::QtUrlChecker() = default;

QSslConfiguration QtUrlChecker::sslConfiguration() const {
    return m_ssl ? *m_ssl : QSslConfiguration::defaultConfiguration();
}

void QtUrlChecker::check(const QStringList& urls, QObject* context, Done done) {
    auto* run = new CheckRun(urls, m_timeout, sslConfiguration(), context, std::move(done));
    run->start();
}

QByteArray QtUrlChecker::userAgent() {
    return QByteArrayLiteral("Formhawk/" FORMHAWK_VERSION);
}

bool QtUrlChecker::isRequestable(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

qint64 QtUrlChecker::parseContentLength(const QByteArray& value) {
    const QByteArray digits = value.trimmed();
    if (digits.isEmpty())
        return -1;
    for (char c : digits)
        if (c < '0' || c > '9')
            return -1;
    bool ok = false;
    const qlonglong length = digits.toLongLong(&ok);
    return ok ? length : -1;
}
