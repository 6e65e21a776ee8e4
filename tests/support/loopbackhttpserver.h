// A small HTTP/1.1 server on 127.0.0.1 for tests and benchmarks. It runs in
// a thread of its own, so it answers while the test's thread waits, and
// answers each request from a handler that maps the request's path to a
// reply. With a TLS configuration it speaks https.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QSslConfiguration>
#include <QString>
#include <QThread>
#include <functional>
#include <optional>

struct HttpReply {
    int status = 200;
    QList<QByteArray> headers; // whole lines without line end, e.g. "Content-Length: 10"
    int delayMs = 0;           // before the answer is sent
    bool neverAnswer = false;  // keep the connection open and say nothing
    QByteArray body{};         // sent after the headers as it is
    // A body of generatedBody bytes made on the fly (generatedByte()), so
    // that gigabytes need no memory and no file; -1 for no body.
    qint64 generatedBody{-1};
    // The body's pace in bytes per second; 0 for as fast as the socket takes it.
    qint64 bytesPerSecond{0};
    // After this many body bytes the server falls silent with the connection
    // open; -1 sends the whole body.
    qint64 stallAfter{-1};
};

struct HttpRequest {
    QByteArray method;
    QByteArray path;
    QByteArray userAgent;
    QByteArray range; // the Range header's value
};

class LoopbackHttpServer {
public:
    using Handler = std::function<HttpReply(const QByteArray& path)>;
    // For answers that depend on the method or the headers.
    using RequestHandler = std::function<HttpReply(const HttpRequest& request)>;

    // `handler` runs on the server's thread.
    explicit LoopbackHttpServer(Handler handler, std::optional<QSslConfiguration> tls = {});
    explicit LoopbackHttpServer(RequestHandler handler, std::optional<QSslConfiguration> tls = {});
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    // False when no port could be taken.
    bool isListening() const { return m_port != 0; }
    quint16 port() const { return m_port; }
    // "http://127.0.0.1:PORT" + path (https with TLS).
    QString url(const QString& path) const;

    // Every request received so far, in order.
    QList<HttpRequest> requests() const;

    // A server configuration with tests/fixtures/tls/server.pem and its key.
    static QSslConfiguration testTlsConfiguration();
    // The test authority that signed that certificate.
    static QSslCertificate testAuthority();

private:
    friend class LoopbackWorker;
    void record(const HttpRequest& request);

    QThread m_thread;
    class LoopbackWorker* m_worker = nullptr;
    quint16 m_port = 0;
    bool m_tls = false;
    mutable QMutex m_mutex;
    QList<HttpRequest> m_requests;
};

// The byte at `offset` of every generated body.
inline char generatedByte(qint64 offset) {
    return static_cast<char>(offset % 251);
}

// A reply with the given status and optional header lines.
HttpReply httpReply(int status, QList<QByteArray> headers = {});
// A redirect with the given status to `location`.
HttpReply redirectTo(const QByteArray& location, int status = 302);
