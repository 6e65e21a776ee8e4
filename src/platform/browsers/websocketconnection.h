// One WebSocket connection to a browser's remote-control endpoint, whatever
// protocol it speaks. Commands go out with a fresh id and wait in one table
// of pending commands until the reply with their id comes back. Every
// command has a time-out, every pending command fails when the connection
// drops, and the commands aimed at one page can be failed at once when that
// page goes. A protocol's connection only writes its commands and reads its
// messages (see cdp::Connection and bidi::Connection).
#pragma once

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QUrl>
#include <functional>
#include <optional>

class QTimer;
class QWebSocket;

namespace browsers {

struct Reply {
    bool ok = false;
    QJsonObject result; // when ok
    QString error;      // when not ok, in plain words
    QString code;       // when not ok: the protocol's error code, where it has one
};

using ReplyHandler = std::function<void(const Reply&)>;

class WebSocketConnection : public QObject {
    Q_OBJECT
public:
    explicit WebSocketConnection(QObject* parent = nullptr);
    ~WebSocketConnection() override;

    // Opens the connection; `opened` or `closed` follows. The handshake
    // sends no Origin header (browsers refuse upgrades from web pages).
    // `handshakeTimeoutMs` bounds the wait, which may include the browser
    // asking its user to allow the connection.
    void open(const QUrl& url, int handshakeTimeoutMs);
    // Closes the connection once what was sent has left.
    void close();
    bool isOpen() const { return m_open; }
    // How many commands wait for their reply.
    int pendingCount() const { return int(m_pending.size()); }

    static constexpr int DefaultTimeoutMs = 10000;
    // The codes of the failures this side makes up.
    static QString notConnectedCode() { return QStringLiteral("not connected"); }
    static QString timeoutCode() { return QStringLiteral("timeout"); }
    static QString connectionLostCode() { return QStringLiteral("connection lost"); }

signals:
    void opened();
    // The connection ended or could not be made. `wasOpen` tells the two
    // apart; `nobodyListening` is set when nothing listened on the address
    // (as opposed to a browser that declined or did not answer).
    void closed(const QString& reason, bool wasOpen, bool nobodyListening);

protected:
    // Sends one command; `done` runs exactly once, never from inside this
    // call: with the reply, an error reply, a time-out or the loss of the
    // connection. `scope` names the page the command is aimed at (empty:
    // the browser itself), for failScope.
    void sendCommand(const QString& method, const QJsonObject& params, const QString& scope,
                     ReplyHandler done, int timeoutMs);
    // Ends the pending command `id` with `reply`; an unknown id is ignored.
    void finish(int id, const Reply& reply);
    // Ends every pending command aimed at `scope` with `reply`.
    void failScope(const QString& scope, const Reply& reply);

    // The message that carries command `id`.
    virtual QJsonObject commandMessage(int id, const QString& method, const QJsonObject& params,
                                       const QString& scope) const = 0;
    // One message from the browser: a reply (hand it to finish) or an event.
    virtual void readMessage(const QJsonObject& message) = 0;
    // Why a command aimed at `scope` is failed without being sent, if it is.
    virtual std::optional<Reply> refusal(const QString& scope) const;
    // The connection ended; every pending command has failed.
    virtual void connectionEnded() {}

private:
    struct Pending {
        ReplyHandler done;
        QTimer* timer = nullptr;
        QString scope;
    };
    QWebSocket& socket();
    void onText(const QString& text);
    void onDisconnected();
    void failAll(const Reply& reply);

    QWebSocket* m_socket = nullptr; // a child, made by socket()
    QHash<int, Pending> m_pending;
    QTimer* m_handshakeTimer = nullptr;
    int m_nextId = 1;
    bool m_open = false;
    bool m_attempting = false;
    bool m_nobodyListening = false;
    QString m_closeReason;
};

} // namespace browsers
