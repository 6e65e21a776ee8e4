// One WebSocket connection to a browser's DevTools endpoint: commands go out
// as JSON with a fresh id, replies are matched by id, everything else is an
// event. Every command has a time-out, every pending command fails when the
// connection drops, and the commands sent to a page fail as soon as the page
// closes or its renderer crashes.
#pragma once

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QUrl>
#include <QWebSocket>
#include <functional>

class QTimer;

namespace cdp {

struct Reply {
    bool ok = false;
    QJsonObject result; // when ok
    QString error;      // when not ok, in plain words
};

using ReplyHandler = std::function<void(const Reply&)>;

class Connection : public QObject {
    Q_OBJECT
public:
    explicit Connection(QObject* parent = nullptr);
    ~Connection() override;

    // Opens the connection; `opened` or `closed` follows. The handshake
    // sends no Origin header. `handshakeTimeoutMs` bounds the wait, which
    // may include the browser asking its user to allow the connection.
    void open(const QUrl& url, int handshakeTimeoutMs);
    void close();
    bool isOpen() const { return m_open; }

    // Sends one command; `done` runs exactly once: with the reply, an error
    // reply, a time-out or the loss of the connection. An empty `sessionId`
    // addresses the browser itself.
    void send(const QString& method, const QJsonObject& params, const QString& sessionId,
              ReplyHandler done, int timeoutMs = DefaultTimeoutMs);

    static constexpr int DefaultTimeoutMs = 10000;
    // The error of every command sent to a page whose renderer crashed,
    // until the page is loaded again.
    static QString pageCrashedError();

signals:
    void opened();
    // The connection ended or could not be made. `wasOpen` tells the two
    // apart; `nobodyListening` is set when nothing listened on the address
    // (as opposed to a browser that declined or did not answer).
    void closed(const QString& reason, bool wasOpen, bool nobodyListening);
    void eventReceived(const QString& method, const QJsonObject& params, const QString& sessionId);

private:
    struct Pending {
        ReplyHandler done;
        QTimer* timer = nullptr;
        QString sessionId;
    };
    void onText(const QString& message);
    void onDisconnected();
    void finish(int id, const Reply& reply);
    void failAll(const QString& reason);
    void failSession(const QString& sessionId, const QString& reason);

    QWebSocket& socket();

    QWebSocket* m_socket = nullptr; // a child, made by socket()
    QHash<int, Pending> m_pending;
    QSet<QString> m_crashedSessions;
    QTimer* m_handshakeTimer = nullptr;
    int m_nextId = 1;
    bool m_open = false;
    QString m_closeReason;
    bool m_nobodyListening = false;
    bool m_attempting = false;
};

} // namespace cdp
