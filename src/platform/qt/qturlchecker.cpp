#include "platform/qt/qturlchecker.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

namespace {

bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// What every address of one run is checked with.
struct CheckSettings {
    std::chrono::milliseconds timeout;
    std::chrono::milliseconds totalTimeout;
    QSslConfiguration ssl;
    QtUrlChecker::PublicServerTest isPublicServer;
};

double inSeconds(std::chrono::milliseconds time) {
    return static_cast<double>(time.count()) / 1000.0;
}

// One call of check(): every address in flight at once, each with its own
// manager, so that addresses on one host are not queued behind Qt's limit
// of six connections per host. Deletes itself once the answers are handed
// over or its context is gone.
//
// Each hop of an address first looks up its server's name, so that a
// redirect can be judged by where it really leads: Qt keeps that answer in
// its host cache, where the request's own connection finds it.
class CheckRun final : public QObject {
public:
    CheckRun(const QStringList& urls, CheckSettings settings, QObject* context,
             UrlChecker::Done done)
        : m_settings(std::move(settings))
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
            Probe& p = m_probes[i];
            p.manager = new QNetworkAccessManager(this);
            p.hopTimer = makeTimer([this, i] { giveUp(i, Limit::Hop); });
            p.totalTimer = makeTimer([this, i] { giveUp(i, Limit::Total); });
            p.totalTimer->start(m_settings.totalTimeout);
            beginHop(i);
        }
        m_starting = false;
        // Answers are never handed over before check() has returned.
        if (m_remaining == 0)
            QTimer::singleShot(0, this, [this] { deliver(); });
    }

private:
    enum class Limit { None, Hop, Total };

    struct Probe {
        QUrl url;
        int redirects = 0;
        // Counts the hops, so that a late name look-up of an earlier hop is
        // dropped.
        int hop = 0;
        // Whether the server of `url` is public, and whether the one that
        // redirected here was.
        bool serverIsPublic = false;
        bool redirectedByPublic = false;
        bool done = false;
        // The server refused HEAD: this address is asked with a GET of its
        // first byte from then on, redirects included.
        bool useRangedGet = false;
        Limit ranOut = Limit::None;
        QNetworkAccessManager* manager = nullptr;
        QPointer<QNetworkReply> reply;
        QTimer* hopTimer = nullptr;   // one request, name look-up included
        QTimer* totalTimer = nullptr; // the address with all its redirects
    };

    template <typename Slot> QTimer* makeTimer(Slot slot) {
        auto* timer = new QTimer(this);
        timer->setSingleShot(true);
        // A coarse timer may run 5 % over: the limits are promises.
        timer->setTimerType(Qt::PreciseTimer);
        connect(timer, &QTimer::timeout, this, slot);
        return timer;
    }

    void beginHop(size_t i) {
        Probe& p = m_probes[i];
        const int hop = ++p.hop;
        p.hopTimer->start(m_settings.timeout);
        const QString host = p.url.host();
        if (const QHostAddress literal(host); !literal.isNull()) {
            serverFound(i, hop, {literal});
            return;
        }
        QHostInfo::lookupHost(host, this, [this, i, hop](const QHostInfo& info) {
            if (info.error() == QHostInfo::NoError && !info.addresses().isEmpty())
                serverFound(i, hop, info.addresses());
            else
                serverNotFound(i, hop, info.errorString());
        });
    }

    void serverNotFound(size_t i, int hop, const QString& error) {
        const Probe& p = m_probes[i];
        if (p.done || hop != p.hop || m_abandoned)
            return;
        UrlCheck result;
        result.error = error;
        finish(i, result);
    }

    void serverFound(size_t i, int hop, const QList<QHostAddress>& addresses) {
        Probe& p = m_probes[i];
        if (p.done || hop != p.hop || m_abandoned)
            return;
        const bool https = p.url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
        const auto port = static_cast<quint16>(p.url.port(https ? 443 : 80));
        // A name with several addresses is public only when all of them are:
        // the connection may take any one.
        const auto local =
            std::find_if(addresses.begin(), addresses.end(), [&](const QHostAddress& address) {
                return !m_settings.isPublicServer(address, port);
            });
        p.serverIsPublic = local == addresses.end();
        if (p.redirectedByPublic && !p.serverIsPublic) {
            const QString address = local->toString();
            const QString server = p.url.host() == address
                                       ? address
                                       : QStringLiteral("%1 (%2)").arg(p.url.host(), address);
            UrlCheck result;
            result.error =
                QStringLiteral("redirected from a public server to %1, a local or private address")
                    .arg(server);
            finish(i, result);
            return;
        }
        send(i);
    }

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
            request.setSslConfiguration(m_settings.ssl);
        if (!p.useRangedGet) {
            QNetworkReply* reply = p.manager->head(request);
            p.reply = reply;
            connect(reply, &QNetworkReply::finished, this,
                    [this, i, reply] { answered(i, reply); });
            return;
        }
        request.setRawHeader("Range", "bytes=0-0");
        QNetworkReply* reply = p.manager->get(request);
        p.reply = reply;
        // The answer is judged by its headers alone: a server that ignores
        // the range sends the whole file, which is never read.
        connect(reply, &QNetworkReply::metaDataChanged, this, [this, i, reply] {
            if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 0)
                return;
            disconnect(reply, nullptr, this, nullptr);
            answered(i, reply);
            reply->abort();
        });
        connect(reply, &QNetworkReply::finished, this, [this, i, reply] {
            disconnect(reply, nullptr, this, nullptr);
            answered(i, reply);
        });
    }

    // A time limit ran out: the request in flight is aborted and reports it,
    // or the name look-up is left to come to nothing.
    void giveUp(size_t i, Limit limit) {
        Probe& p = m_probes[i];
        if (p.done || m_abandoned)
            return;
        p.ranOut = limit;
        if (p.reply) {
            p.reply->abort();
            return;
        }
        finish(i, timedOut(p));
    }

    UrlCheck timedOut(const Probe& p) const {
        UrlCheck result;
        if (p.ranOut == Limit::Total)
            result.error = QStringLiteral("no final answer within %1 s in all (%2 redirects)")
                               .arg(inSeconds(m_settings.totalTimeout))
                               .arg(p.redirects);
        else
            result.error =
                QStringLiteral("no answer within %1 s").arg(inSeconds(m_settings.timeout));
        return result;
    }

    void answered(size_t i, QNetworkReply* reply) {
        reply->deleteLater();
        Probe& p = m_probes[i];
        p.reply = nullptr;
        if (m_abandoned || p.done)
            return;
        p.hopTimer->stop();
        UrlCheck result;
        if (p.ranOut != Limit::None) {
            finish(i, timedOut(p));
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
            p.redirectedByPublic = p.serverIsPublic;
            p.url = next;
            beginHop(i);
            return;
        }
        if ((status == 405 || status == 501) && !p.useRangedGet) {
            p.useRangedGet = true;
            p.hopTimer->start(m_settings.timeout);
            send(i);
            return;
        }
        result.status = status;
        result.contentLength = QtUrlChecker::parseContentLength(reply->rawHeader("Content-Length"));
        if (p.useRangedGet && status == 206) {
            // The first byte of a file that is there: the file's own length
            // follows the slash of Content-Range.
            result.status = 200;
            result.contentLength =
                QtUrlChecker::parseContentRangeLength(reply->rawHeader("Content-Range"));
        }
        finish(i, result);
    }

    void finish(size_t i, const UrlCheck& result) {
        m_results[static_cast<qsizetype>(i)] = result;
        Probe& p = m_probes[i];
        p.done = true;
        for (QTimer* timer : {p.hopTimer, p.totalTimer})
            if (timer)
                timer->stop();
        // The manager of a finished address is not needed any more.
        if (QNetworkAccessManager* manager = p.manager) {
            p.manager = nullptr;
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

    CheckSettings m_settings;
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

void QtUrlChecker::setPublicServerTest(PublicServerTest test) {
    m_isPublicServer = std::move(test);
}

void QtUrlChecker::check(const QStringList& urls, QObject* context, Done done) {
    PublicServerTest isPublicServer = m_isPublicServer;
    if (!isPublicServer)
        isPublicServer = [](const QHostAddress& address, quint16) {
            return isPublicAddress(address);
        };
    auto* run = new CheckRun(
        urls,
        CheckSettings{m_timeout, m_totalTimeout, sslConfiguration(), std::move(isPublicServer)},
        context, std::move(done));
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

bool QtUrlChecker::isPublicAddress(const QHostAddress& address) {
    // Loopback, "this network" (which reaches this machine), private and
    // link-local ranges, and the unique-local and old site-local ones of
    // IPv6.
    static const QList<QPair<QHostAddress, int>> notPublic = [] {
        QList<QPair<QHostAddress, int>> subnets;
        for (const char* subnet :
             {"0.0.0.0/8", "10.0.0.0/8", "127.0.0.0/8", "169.254.0.0/16", "172.16.0.0/12",
              "192.168.0.0/16", "::/128", "::1/128", "fc00::/7", "fe80::/10", "fec0::/10"})
            subnets << QHostAddress::parseSubnet(QLatin1String(subnet));
        return subnets;
    }();
    if (address.isNull())
        return false;
    QHostAddress plain = address;
    // ::ffff:10.0.0.1 is 10.0.0.1.
    bool isIpv4 = false;
    if (const quint32 ipv4 = address.toIPv4Address(&isIpv4);
        isIpv4 && address.protocol() == QAbstractSocket::IPv6Protocol)
        plain = QHostAddress(ipv4);
    return std::none_of(
        notPublic.begin(), notPublic.end(),
        [&](const QPair<QHostAddress, int>& subnet) { return plain.isInSubnet(subnet); });
}

qint64 QtUrlChecker::parseContentRangeLength(const QByteArray& value) {
    const QByteArray trimmed = value.trimmed();
    if (!trimmed.startsWith("bytes "))
        return -1;
    const qsizetype slash = trimmed.indexOf('/');
    return slash < 0 ? -1 : parseContentLength(trimmed.mid(slash + 1));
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
