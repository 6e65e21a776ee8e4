#include "loopbackhttpserver.h"

#include "testfiles.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMutexLocker>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>
#include <algorithm>
#include <memory>

namespace {

// A status missing from this list still gets a valid status line, with the generic phrase
// "Status".
QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 206:
        return "Partial Content";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    default:
        return "Status";
    }
}

// Matches names case-insensitively, so name must be given in lower case. A missing header gives an
// empty value, and a line that starts with a colon is ignored.
QByteArray headerValue(const QList<QByteArray>& lines, const QByteArray& name) {
    for (const QByteArray& line : lines) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == name)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

// Sends a generated body at its pace: tops the socket's buffer up whenever
// it drains and, with a pace, on a timer.
class BodyPump final : public QObject {
public:
    // Parented to the socket, so it dies with it. With stallAfter 1000 and generatedBody 5000, it
    // sends 1000 bytes and then leaves the connection open; it closes only when the whole body is
    // sent.
    BodyPump(QTcpSocket* socket, const HttpReply& reply)
        : QObject(socket)
        , m_socket(socket)
        , m_end(reply.stallAfter >= 0 ? std::min(reply.stallAfter, reply.generatedBody)
                                      : reply.generatedBody)
        , m_close(reply.stallAfter < 0 || reply.stallAfter >= reply.generatedBody)
        , m_rate(reply.bytesPerSecond) {
        // The 251 spare bytes let a chunk start at any offset below 251 and still read ChunkSize
        // bytes within the buffer.
        m_pattern.resize(ChunkSize + 251);
        for (qsizetype i = 0; i < m_pattern.size(); ++i)
            m_pattern[i] = generatedByte(i);
        // bytesWritten refills as the buffer drains. A paced body also needs the timer, because
        // when nothing is pending no bytesWritten arrives while it waits for its allowance.
        connect(socket, &QTcpSocket::bytesWritten, this, &BodyPump::pump);
        if (m_rate > 0) {
            auto* timer = new QTimer(this);
            timer->setTimerType(Qt::PreciseTimer);
            connect(timer, &QTimer::timeout, this, &BodyPump::pump);
            timer->start(5);
        }
        m_clock.start();
        pump();
    }

private:
    static constexpr qint64 ChunkSize = 64 * 1024;
    static constexpr qint64 BufferLimit = 512 * 1024;

    void pump() {
        // A client that went away ends the body: the socket may close
        // without a word while the pace timer still runs.
        if (m_socket->state() != QAbstractSocket::ConnectedState || !m_socket->isOpen()) {
            deleteLater();
            return;
        }
        // Keeps at most about BufferLimit queued in the socket, so a slow client does not make the
        // whole body pile up in memory.
        while (m_sent < m_end && m_socket->bytesToWrite() < BufferLimit) {
            qint64 allowed = m_end - m_sent;
            if (m_rate > 0)
                allowed = std::min(allowed, m_rate * m_clock.nsecsElapsed() / 1000000000 - m_sent);
            const qint64 n = std::min(allowed, ChunkSize);
            // Nothing allowed yet; the next timer tick tries again.
            if (n <= 0)
                return;
            // Starting at m_sent % 251 continues the pattern: after 65536 bytes the next chunk
            // starts at offset 25.
            if (m_socket->write(m_pattern.constData() + m_sent % 251, n) != n) {
                deleteLater();
                return;
            }
            m_sent += n;
        }
        // m_closing makes the disconnect happen once, even though pump keeps running on later
        // writes and ticks.
        if (m_sent == m_end && m_close && !m_closing) {
            m_closing = true;
            m_socket->disconnectFromHost();
        }
    }

    QTcpSocket* m_socket;
    qint64 m_end;
    bool m_close;
    qint64 m_rate;
    qint64 m_sent = 0;
    bool m_closing = false;
    QByteArray m_pattern;
    QElapsedTimer m_clock;
};

} // namespace

class LoopbackWorker final : public QTcpServer {
public:
    LoopbackWorker(LoopbackHttpServer& owner, LoopbackHttpServer::RequestHandler handler,
                   std::optional<QSslConfiguration> tls)
        : m_owner(owner)
        , m_handler(std::move(handler))
        , m_tls(std::move(tls)) {}

protected:
    // Runs on the worker's thread, so each socket and its handlers live there too.
    void incomingConnection(qintptr descriptor) override {
        QTcpSocket* socket = nullptr;
        if (m_tls) {
            auto* secure = new QSslSocket(this);
            secure->setSocketDescriptor(descriptor);
            secure->setSslConfiguration(*m_tls);
            secure->startServerEncryption();
            socket = secure;
        } else {
            socket = new QTcpSocket(this);
            socket->setSocketDescriptor(descriptor);
        }
        auto received = std::make_shared<QByteArray>();
        // Bytes after the first blank line are ignored; the head is answered once, with everything
        // received so far.
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received] {
            if (received->contains("\r\n\r\n"))
                return; // one request per connection
            *received += socket->readAll();
            if (received->contains("\r\n\r\n"))
                answer(socket, *received);
        });
        // Sockets are freed only on disconnect, so a neverAnswer reply keeps its socket until the
        // client leaves.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

private:
    void answer(QTcpSocket* socket, const QByteArray& head) {
        // Splits on "\n" and trims, which also accepts bare LF line ends. Missing parts of the
        // request line become empty.
        const QList<QByteArray> lines = head.left(head.indexOf("\r\n\r\n")).split('\n');
        QList<QByteArray> trimmed;
        for (const QByteArray& l : lines)
            trimmed << l.trimmed();
        const QList<QByteArray> requestLine = trimmed.value(0).split(' ');
        HttpRequest request{requestLine.value(0), requestLine.value(1),
                            headerValue(trimmed.mid(1), "user-agent"),
                            headerValue(trimmed.mid(1), "range")};
        // Recorded before the handler runs, so even unanswered requests appear in requests().
        m_owner.record(request);
        const HttpReply reply = m_handler(request);
        if (reply.neverAnswer)
            return;
        QByteArray response = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' +
                              reasonPhrase(reply.status) + "\r\n";
        for (const QByteArray& h : reply.headers)
            response += h + "\r\n";
        response += "Connection: close\r\n\r\n";
        response += reply.body;
        // Using socket as the context drops a pending delayed reply if the socket is deleted
        // first.
        QTimer::singleShot(reply.delayMs, socket, [socket, response, reply] {
            socket->write(response);
            // With a generated body, BodyPump sends it and closes; otherwise the fixed body ends
            // with a disconnect.
            if (reply.generatedBody >= 0)
                new BodyPump(socket, reply);
            else
                socket->disconnectFromHost();
        });
    }

    LoopbackHttpServer& m_owner;
    LoopbackHttpServer::RequestHandler m_handler;
    std::optional<QSslConfiguration> m_tls;
};

// Wraps a path-only handler into a request handler; the handler is called on the server's thread.
LoopbackHttpServer::LoopbackHttpServer(Handler handler, std::optional<QSslConfiguration> tls)
    : LoopbackHttpServer(RequestHandler([handler = std::move(handler)](const HttpRequest& request) {
                             return handler(request.path);
                         }),
                         std::move(tls)) {}

LoopbackHttpServer::LoopbackHttpServer(RequestHandler handler, std::optional<QSslConfiguration> tls)
    : m_tls(tls.has_value()) {
    m_worker = new LoopbackWorker(*this, std::move(handler), std::move(tls));
    // The worker must move to the thread before listening, so that its sockets are created and
    // served there.
    m_worker->moveToThread(&m_thread);
    m_thread.start();
    QMetaObject::invokeMethod(
        m_worker,
        [this] {
            // Port 0 lets the system choose a free port. The blocking call makes m_port set, or
            // left as it was when listening fails, before the constructor returns.
            if (m_worker->listen(QHostAddress::LocalHost, 0))
                m_port = m_worker->serverPort();
        },
        Qt::BlockingQueuedConnection);
}

LoopbackHttpServer::~LoopbackHttpServer() {
    // The worker lives on m_thread, so it is deleted there, and before the event loop stops.
    QMetaObject::invokeMethod(
        m_worker, [this] { delete m_worker; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

QString LoopbackHttpServer::url(const QString& path) const {
    // The host matches the LocalHost address that the worker listens on.
    return QStringLiteral("%1://127.0.0.1:%2%3")
        .arg(m_tls ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(m_port)
        .arg(path);
}

QList<HttpRequest> LoopbackHttpServer::requests() const {
    const QMutexLocker lock(&m_mutex);
    return m_requests;
}

// Called on the server thread while tests read requests() on theirs, hence the mutex.
void LoopbackHttpServer::record(const HttpRequest& request) {
    const QMutexLocker lock(&m_mutex);
    m_requests << request;
}

QSslConfiguration LoopbackHttpServer::testTlsConfiguration() {
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    const QList<QSslCertificate> chain =
        QSslCertificate::fromPath(fixturePath(QStringLiteral("tls/server.pem")));
    config.setLocalCertificateChain(chain);
    config.setPrivateKey(
        QSslKey(readAll(fixturePath(QStringLiteral("tls/server.key"))), QSsl::Rsa, QSsl::Pem));
    // No client certificate is asked for.
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    return config;
}

QSslCertificate LoopbackHttpServer::testAuthority() {
    const QList<QSslCertificate> certificates =
        QSslCertificate::fromPath(fixturePath(QStringLiteral("tls/ca.pem")));
    // A file without certificates gives a null certificate.
    return certificates.value(0);
}

HttpReply httpReply(int status, QList<QByteArray> headers) {
    HttpReply reply;
    reply.status = status;
    reply.headers = std::move(headers);
    return reply;
}

// Sends only a Location header with the given status.
HttpReply redirectTo(const QByteArray& location, int status) {
    return httpReply(status, {"Location: " + location});
}
