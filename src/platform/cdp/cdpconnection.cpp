#include "platform/cdp/cdpconnection.h"

#include <QJsonDocument>
#include <QTimer>

namespace cdp {

Connection::Connection(QObject* parent)
    : QObject(parent)
    , m_handshakeTimer(new QTimer(this)) {
    m_handshakeTimer->setSingleShot(true);
    connect(m_handshakeTimer, &QTimer::timeout, this, [this] {
        m_closeReason = QStringLiteral("the browser did not accept the connection in time");
        if (m_socket)
            m_socket->abort();
    });
}

// The socket is made when the first connection is opened: making one loads
// the network and TLS libraries, which a window should not wait for before
// it shows.
QWebSocket& Connection::socket() {
    if (m_socket)
        return *m_socket;
    m_socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    // Large snapshots arrive as one text frame.
    m_socket->setMaxAllowedIncomingMessageSize(256 * 1024 * 1024);
    connect(m_socket, &QWebSocket::connected, this, [this] {
        m_handshakeTimer->stop();
        m_attempting = false;
        m_open = true;
        emit opened();
    });
    connect(m_socket, &QWebSocket::disconnected, this, &Connection::onDisconnected);
    connect(m_socket, &QWebSocket::textMessageReceived, this, &Connection::onText);
    connect(m_socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this,
            [this](QAbstractSocket::SocketError error) {
                if (error == QAbstractSocket::ConnectionRefusedError ||
                    error == QAbstractSocket::HostNotFoundError)
                    m_nobodyListening = true;
                if (m_closeReason.isEmpty())
                    m_closeReason = m_socket->errorString();
                // A connection that never opened may end without a
                // disconnected signal.
                QTimer::singleShot(0, this, [this] {
                    if (m_attempting && m_socket->state() == QAbstractSocket::UnconnectedState)
                        onDisconnected();
                });
            });
    return *m_socket;
}

Connection::~Connection() {
    // The socket outlives this object's other members while it is torn
    // down; it must not call back into them.
    if (m_socket) {
        disconnect(m_socket, nullptr, this, nullptr);
        m_socket->abort();
    }
    failAll(QStringLiteral("the connection was closed"));
}

void Connection::open(const QUrl& url, int handshakeTimeoutMs) {
    m_closeReason.clear();
    m_nobodyListening = false;
    m_attempting = true;
    m_handshakeTimer->start(handshakeTimeoutMs);
    // A default request carries no Origin header, which the browser requires
    // of clients that are not web pages.
    socket().open(QNetworkRequest(url));
}

void Connection::close() {
    m_closeReason = QStringLiteral("the connection was closed");
    if (m_socket)
        m_socket->close();
}

QString Connection::pageCrashedError() {
    return QStringLiteral("the page crashed");
}

void Connection::send(const QString& method, const QJsonObject& params, const QString& sessionId,
                      ReplyHandler done, int timeoutMs) {
    // A crashed page never answers what is sent to it.
    const QString refusal = !m_open ? QStringLiteral("not connected to the browser")
                            : m_crashedSessions.contains(sessionId) ? pageCrashedError()
                                                                    : QString();
    if (!refusal.isEmpty()) {
        // Answer later, never from inside the caller.
        QTimer::singleShot(0, this, [done = std::move(done), refusal] {
            done({false, {}, refusal});
        });
        return;
    }
    const int id = m_nextId++;
    QJsonObject message{{QStringLiteral("id"), id},
                        {QStringLiteral("method"), method},
                        {QStringLiteral("params"), params}};
    if (!sessionId.isEmpty())
        message.insert(QStringLiteral("sessionId"), sessionId);
    Pending p{std::move(done), new QTimer(this), sessionId};
    p.timer->setSingleShot(true);
    connect(p.timer, &QTimer::timeout, this, [this, id, method] {
        finish(id,
               {false, {}, QStringLiteral("the browser did not answer %1 in time").arg(method)});
    });
    p.timer->start(timeoutMs);
    m_pending.insert(id, std::move(p));
    m_socket->sendTextMessage(
        QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}

void Connection::onText(const QString& text) {
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &parseError);
    if (!doc.isObject())
        return;
    const QJsonObject message = doc.object();
    const QJsonValue id = message.value(QStringLiteral("id"));
    if (id.isDouble()) {
        const QJsonValue error = message.value(QStringLiteral("error"));
        if (error.isObject())
            finish(id.toInt(),
                   {false, {}, error.toObject().value(QStringLiteral("message")).toString()});
        else
            finish(id.toInt(), {true, message.value(QStringLiteral("result")).toObject(), {}});
        return;
    }
    const QString method = message.value(QStringLiteral("method")).toString();
    const QString eventSession = message.value(QStringLiteral("sessionId")).toString();
    // A page that closes or crashes never answers what was sent to it: those
    // calls end now rather than at their time-out. A session learns of a
    // crash when it happens, and when it enables the Inspector domain on a
    // page that had crashed before.
    if (method == QLatin1String("Target.detachedFromTarget")) {
        const QString detached = message.value(QStringLiteral("params"))
                                     .toObject()
                                     .value(QStringLiteral("sessionId"))
                                     .toString();
        m_crashedSessions.remove(detached);
        failSession(detached, QStringLiteral("No session with given id: the page went away"));
    } else if (method == QLatin1String("Inspector.targetCrashed") && !eventSession.isEmpty()) {
        m_crashedSessions.insert(eventSession);
        failSession(eventSession, pageCrashedError());
    } else if (method == QLatin1String("Inspector.targetReloadedAfterCrash")) {
        m_crashedSessions.remove(eventSession);
    }
    if (!method.isEmpty())
        emit eventReceived(method, message.value(QStringLiteral("params")).toObject(),
                           eventSession);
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
        finish(id, {false, {}, reason});
}

void Connection::failSession(const QString& sessionId, const QString& reason) {
    if (sessionId.isEmpty())
        return;
    QList<int> ids;
    for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it)
        if (it->sessionId == sessionId)
            ids << it.key();
    for (int id : ids)
        finish(id, {false, {}, reason});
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
    m_crashedSessions.clear();
    emit closed(reason, wasOpen, m_nobodyListening && !wasOpen);
}

} // namespace cdp
