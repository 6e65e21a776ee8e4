// The URL checker on QNetworkAccessManager: one HEAD request per address,
// redirects followed by hand so that every hop passes the same checks. A
// server that refuses HEAD (405, 501) is asked for the first byte instead.
#pragma once

#include "platform/urlchecker.h"

#include <QByteArray>
#include <QSslConfiguration>
#include <chrono>
#include <functional>
#include <optional>

class QHostAddress;
class QUrl;

class QtUrlChecker final : public UrlChecker {
public:
    // A server that has not answered a request within this time (the look-up
    // of its name included) counts as not answering.
    static constexpr std::chrono::milliseconds DefaultTimeout{15000};
    // One address with all its redirects is given up after this time, however
    // quickly each single request is answered.
    static constexpr std::chrono::milliseconds DefaultTotalTimeout{30000};
    // Redirects followed for one address; one more means "not found".
    static constexpr int MaxRedirects = 15;

    QtUrlChecker();

    void check(const QStringList& urls, QObject* context, Done done) override;

    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }
    std::chrono::milliseconds timeout() const { return m_timeout; }
    void setTotalTimeout(std::chrono::milliseconds timeout) { m_totalTimeout = timeout; }
    std::chrono::milliseconds totalTimeout() const { return m_totalTimeout; }

    // Whether the server at `address` and `port` is on the public internet.
    // A redirect from a public server to one that is not is never followed.
    // The default asks isPublicAddress() alone; tests, whose servers are all
    // on loopback addresses, declare some of them public by their port.
    using PublicServerTest = std::function<bool(const QHostAddress& address, quint16 port)>;
    void setPublicServerTest(PublicServerTest test);
    // The TLS settings of every request: the system's trusted authorities
    // unless set otherwise (tests add their own authority).
    void setSslConfiguration(const QSslConfiguration& configuration) { m_ssl = configuration; }
    QSslConfiguration sslConfiguration() const;

    // "Formhawk/<version>", sent with every request.
    static QByteArray userAgent();
    // Only http and https addresses with a host are ever requested.
    static bool isRequestable(const QUrl& url);
    // A Content-Length value: whole decimal digits that fit 64 bits, or -1.
    static qint64 parseContentLength(const QByteArray& value);
    // The whole length in a Content-Range value ("bytes 0-0/12345"), or -1
    // when it is unknown ("bytes 0-0/*") or the value is not one.
    static qint64 parseContentRangeLength(const QByteArray& value);
    // False for loopback, private, link-local and unspecified addresses
    // (also written as IPv4-mapped IPv6 addresses), true for all others.
    static bool isPublicAddress(const QHostAddress& address);

private:
    std::chrono::milliseconds m_timeout = DefaultTimeout;
    std::chrono::milliseconds m_totalTimeout = DefaultTotalTimeout;
    PublicServerTest m_isPublicServer;
    // Unset until a check needs it: the system's settings load the TLS
    // library, which nothing needs before the first check.
    std::optional<QSslConfiguration> m_ssl;
};
