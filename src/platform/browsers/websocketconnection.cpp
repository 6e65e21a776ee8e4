/*
 * Sends commands over one QWebSocket that is made lazily and answers each command exactly once.
 * sendCommand gives each command a fresh id, a single-shot timer and an entry in m_pending. finish
 * removes that entry and runs its handler, whether a reply, a time-out, a scope failure or a lost
 * connection ends it. The subclass's readMessage turns replies into finish calls. The handshake
 * timer, the error handler and onDisconnected share m_attempting, m_open and m_closeReason, which
 * decide what closed reports.
 */
#include "platform/browsers/websocketconnection.h"

#include <QJsonDocument>
#include <QTimer>
#include <QWebSocket>

namespace browsers {

WebSocketConnection::WebSocketConnection(QObject* parent)
    : QObject(parent)
    , m_handshakeTimer(new QTimer(this)) {
    m_handshakeTimer->setSingleShot(true);
    // The reason is set before the abort, so the error handler, which only fills an empty reason,
    // keeps this one and closed reports the time-out.
    connect(m_handshakeTimer, &QTimer::timeout, this, [this] {
        m_closeReason = QStringLiteral("the browser did not accept the connection in time");
        if (m_socket)
            m_socket->abort();
    });
}

WebSocketConnection::~WebSocketConnection() {
    // The socket outlives this object's other members while it is torn
    // down; it must not call back into them.
    if (m_socket) {
        // Disconnecting first keeps abort's signals from reaching onDisconnected and emitting
        // closed on an object that is being destroyed.
        disconnect(m_socket, nullptr, this, nullptr);
        m_socket->abort();
    }
    // Handlers still waiting get a connection-lost reply, so each done still runs once.
    failAll({false, {}, QStringLiteral("the connection was closed"), connectionLostCode()});
}

// The socket is made when the first connection is opened: making one loads
// the network and TLS libraries, which a window should not wait for before
// it shows.
QWebSocket& WebSocketConnection::socket() {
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
    connect(m_socket, &QWebSocket::disconnected, this, &WebSocketConnection::onDisconnected);
    connect(m_socket, &QWebSocket::textMessageReceived, this, &WebSocketConnection::onText);
    connect(m_socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this,
            [this](QAbstractSocket::SocketError error) {
                // Refused or unresolved means nothing listens there; closed passes this on only
                // for a connection that never opened.
                if (error == QAbstractSocket::ConnectionRefusedError ||
                    error == QAbstractSocket::HostNotFoundError)
                    m_nobodyListening = true;
                if (m_closeReason.isEmpty())
                    m_closeReason = m_socket->errorString();
                // A connection that never opened may end without a
                // disconnected signal.
                QTimer::singleShot(0, this, [this] {
                    // This runs one event-loop turn later. If a disconnected signal came
                    // meanwhile, m_attempting is already false and nothing runs twice.
                    if (m_attempting && m_socket->state() == QAbstractSocket::UnconnectedState)
                        onDisconnected();
                });
            });
    return *m_socket;
}

void WebSocketConnection::open(const QUrl& url, int handshakeTimeoutMs) {
    m_closeReason.clear();
    m_nobodyListening = false;
    m_attempting = true;
    // The timer starts before the open; the connected handler and onDisconnected stop it.
    m_handshakeTimer->start(handshakeTimeoutMs);
    // A default request carries no Origin header.
    socket().open(QNetworkRequest(url));
}

void WebSocketConnection::close() {
    // This is set before closing so that onDisconnected reports it instead of "the browser closed
    // the connection".
    m_closeReason = QStringLiteral("the connection was closed");
    if (!m_socket)
        return;
    // What was sent last (a session's end) reaches the browser before the
    // close.
    m_socket->flush();
    m_socket->close();
}

std::optional<Reply> WebSocketConnection::refusal(const QString&) const {
    return std::nullopt;
}

void WebSocketConnection::sendCommand(const QString& method, const QJsonObject& params,
                                      const QString& scope, ReplyHandler done, int timeoutMs) {
    std::optional<Reply> refused;
    if (!m_open)
        refused =
            Reply{false, {}, QStringLiteral("not connected to the browser"), notConnectedCode()};
    else
        refused = refusal(scope);
    if (refused) {
        // Answer later, never from inside the caller.
        QTimer::singleShot(0, this, [done = std::move(done), reply = *refused] { done(reply); });
        return;
    }
    // Ids start at 1 and only grow, so a late reply to a timed-out id finds no entry and is
    // ignored.
    const int id = m_nextId++;
    Pending p{std::move(done), new QTimer(this), scope};
    p.timer->setSingleShot(true);
    connect(p.timer, &QTimer::timeout, this, [this, id, method] {
        finish(id, {false,
                    {},
                    QStringLiteral("the browser did not answer %1 in time").arg(method),
                    timeoutCode()});
    });
    p.timer->start(timeoutMs);
    m_pending.insert(id, std::move(p));
    m_socket->sendTextMessage(QString::fromUtf8(
        QJsonDocument(commandMessage(id, method, params, scope)).toJson(QJsonDocument::Compact)));
}

void WebSocketConnection::onText(const QString& text) {
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (doc.isObject())
        readMessage(doc.object());
}

void WebSocketConnection::finish(int id, const Reply& reply) {
    auto it = m_pending.find(id);
    if (it == m_pending.end())
        return;
    // The entry is taken out before done runs, so a handler that sends again or triggers another
    // finish never sees it.
    Pending p = std::move(*it);
    m_pending.erase(it);
    p.timer->deleteLater();
    p.done(reply);
}

void WebSocketConnection::failAll(const Reply& reply) {
    // The keys are copied because finish erases entries while the loop runs.
    const QList<int> ids = m_pending.keys();
    for (int id : ids)
        finish(id, reply);
}

void WebSocketConnection::failScope(const QString& scope, const Reply& reply) {
    // An empty scope is the browser itself, which failScope never ends.
    if (scope.isEmpty())
        return;
    QList<int> ids;
    for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it)
        if (it->scope == scope)
            ids << it.key();
    for (int id : ids)
        finish(id, reply);
}

void WebSocketConnection::onDisconnected() {
    // This guard makes a second call for the same end, such as a disconnected signal after the
    // deferred check, do nothing.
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
    // Pending commands fail before connectionEnded and closed, so listeners to closed see an empty
    // table.
    failAll({false,
             {},
             QStringLiteral("the connection to the browser was lost"),
             connectionLostCode()});
    connectionEnded();
    // Example: a refused open gives closed(reason, false, true); a browser that drops an open link
    // gives closed(reason, true, false).
    emit closed(reason, wasOpen, m_nobodyListening && !wasOpen);
}

} // namespace browsers
