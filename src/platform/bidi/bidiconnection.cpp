#include "platform/bidi/bidiconnection.h"

#include <QJsonDocument>
#include <QTimer>

namespace bidi {

Connection::Connection(QObject* parent)
    : QObject(parent)
    , m_socket(QString(), QWebSocketProtocol::VersionLatest, this)
    , m_handshakeTimer(new QTimer(this)) {
    // Large snapshots arrive as one text frame.
    m_socket.setMaxAllowedIncomingMessageSize(256 * 1024 * 1024);
    m_handshakeTimer->setSingleShot(true);
    connect(m_handshakeTimer, &QTimer::timeout, this, [this] {
        m_closeReason = QStringLiteral("the browser did not accept the connection in time");
        m_socket.abort();
    });
    connect(&m_socket, &QWebSocket::connected, this, [this] {
        m_handshakeTimer->stop();
        m_attempting = false;
        m_open = true;
        emit opened();
    });
    connect(&m_socket, &QWebSocket::disconnected, this, &Connection::onDisconnected);
    connect(&m_socket, &QWebSocket::textMessageReceived, this, &Connection::onText);
    connect(&m_socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this,
            [this](QAbstractSocket::SocketError error) {
                if (error == QAbstractSocket::ConnectionRefusedError ||
                    error == QAbstractSocket::HostNotFoundError)
                    m_nobodyListening = true;
                if (m_closeReason.isEmpty())
                    m_closeReason = m_socket.errorString();
                // A connection that never opened may end without a
                // disconnected signal.
                QTimer::singleShot(0, this, [this] {
                    if (m_attempting && m_socket.state() == QAbstractSocket::UnconnectedState)
                        onDisconnected();
                });
            });
}

Connection::~Connection() {
    disconnect(&m_socket, nullptr, this, nullptr);
    m_socket.abort();
    failAll(QStringLiteral("the connection was closed"));
}

void Connection::open(const QUrl& url, int handshakeTimeoutMs) {
    m_closeReason.clear();
    m_nobodyListening = false;
    m_attempting = true;
    m_handshakeTimer->start(handshakeTimeoutMs);
    m_socket.open(QNetworkRequest(url));
}

void Connection::close() {
    m_closeReason = QStringLiteral("the connection was closed");
    // What was sent last (session.end) reaches the browser before the close.
    m_socket.flush();
    m_socket.close();
}

void Connection::send(const QString& method, const QJsonObject& params, ReplyHandler done,
                      const QString& context, int timeoutMs) {
    if (!m_open) {
        // Answer later, never from inside the caller.
        QTimer::singleShot(0, this, [done = std::move(done)] {
            done({false,
                  {},
                  QStringLiteral("not connected"),
                  QStringLiteral("not connected to the browser")});
        });
        return;
    }
    const int id = m_nextId++;
    const QJsonObject message{{QStringLiteral("id"), id},
                              {QStringLiteral("method"), method},
                              {QStringLiteral("params"), params}};
    Pending p{std::move(done), new QTimer(this), context};
    p.timer->setSingleShot(true);
    connect(p.timer, &QTimer::timeout, this, [this, id, method] {
        finish(id, {false,
                    {},
                    QStringLiteral("timeout"),
                    QStringLiteral("the browser did not answer %1 in time").arg(method)});
    });
    p.timer->start(timeoutMs);
    m_pending.insert(id, std::move(p));
    m_socket.sendTextMessage(
        QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}

void Connection::onText(const QString& text) {
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isObject())
        return;
    const QJsonObject message = doc.object();
    const QString type = message.value(QStringLiteral("type")).toString();
    const QJsonValue id = message.value(QStringLiteral("id"));
    if (type == QLatin1String("success") && id.isDouble()) {
        finish(id.toInt(), {true, message.value(QStringLiteral("result")).toObject(), {}, {}});
        return;
    }
    if (type == QLatin1String("error")) {
        // An error without an id answers a message the browser could not
        // read at all; nothing waits for it.
        if (id.isDouble())
            finish(id.toInt(), {false,
                                {},
                                message.value(QStringLiteral("error")).toString(),
                                message.value(QStringLiteral("message")).toString()});
        return;
    }
    if (type != QLatin1String("event"))
        return;
    const QString method = message.value(QStringLiteral("method")).toString();
    const QJsonObject params = message.value(QStringLiteral("params")).toObject();
    // A closed tab never answers what was sent to it: those calls end now
    // rather than at their time-out.
    if (method == QLatin1String("browsingContext.contextDestroyed"))
        failContext(params.value(QStringLiteral("context")).toString());
    emit eventReceived(method, params);
}

void Connection::finish(int id, const Reply& reply) {
    auto it = m_pending.find(id);
    if (it == m_pending.end())
        return;
    Pending p = std::move(*it);
    m_pending.erase(it);
    p.timer->deleteLater();
    p.done(reply);
}

void Connection::failAll(const QString& reason) {
    const QList<int> ids = m_pending.keys();
    for (int id : ids)
        finish(id, {false, {}, QStringLiteral("connection lost"), reason});
}

void Connection::failContext(const QString& context) {
    if (context.isEmpty())
        return;
    QList<int> ids;
    for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it)
        if (it->context == context)
            ids << it.key();
    for (int id : ids)
        finish(id, {false, {}, contextGoneError(), QStringLiteral("the page was closed")});
}

void Connection::onDisconnected() {
    if (!m_open && !m_attempting)
        return;
    m_attempting = false;
    m_handshakeTimer->stop();
    const bool wasOpen = m_open;
    m_open = false;
    QString reason = m_closeReason;
    if (reason.isEmpty())
        reason = wasOpen ? QStringLiteral("the browser closed the connection")
                         : QStringLiteral("the browser refused the connection");
    failAll(QStringLiteral("the connection to the browser was lost"));
    emit closed(reason, wasOpen, m_nobodyListening && !wasOpen);
}

} // namespace bidi
