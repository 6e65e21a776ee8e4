// One WebSocket connection to a Firefox WebDriver BiDi endpoint: commands go
// out as JSON with a fresh id, replies are matched by id, messages of type
// "event" are events. Every command has a time-out, every pending command
// fails when the connection drops, and the commands aimed at a browsing
// context fail as soon as that context is destroyed.
#pragma once

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QUrl>
#include <QWebSocket>
#include <functional>

class QTimer;

namespace bidi {

struct Reply {
    bool ok = false;
    QJsonObject result; // when ok
    QString error;      // the protocol's error code ("no such frame"), when not ok
    QString message;    // the browser's words on the error, when not ok
};

using ReplyHandler = std::function<void(const Reply&)>;

class Connection : public QObject {
    Q_OBJECT
public:
    explicit Connection(QObject* parent = nullptr);
    ~Connection() override;

    // Opens the connection; `opened` or `closed` follows. The handshake
    // sends no Origin header.
    void open(const QUrl& url, int handshakeTimeoutMs);
    // Closes the connection once what was sent has left.
    void close();
    bool isOpen() const { return m_open; }

    // Sends one command; `done` runs exactly once: with the reply, an error
    // reply, a time-out or the loss of the connection. A command aimed at
    // `context` also fails when that browsing context is destroyed.
    void send(const QString& method, const QJsonObject& params, ReplyHandler done,
              const QString& context = {}, int timeoutMs = DefaultTimeoutMs);

    static constexpr int DefaultTimeoutMs = 10000;
    // The error code of commands whose browsing context went away.
    static QString contextGoneError() { return QStringLiteral("no such frame"); }

signals:
    void opened();
    // The connection ended or could not be made; `wasOpen` tells the two
    // apart, `nobodyListening` is set when nothing listened on the address.
    void closed(const QString& reason, bool wasOpen, bool nobodyListening);
    void eventReceived(const QString& method, const QJsonObject& params);

private:
    struct Pending {
        ReplyHandler done;
        QTimer* timer = nullptr;
        QString context;
    };
    void onText(const QString& message);
    void onDisconnected();
    void finish(int id, const Reply& reply);
    void failAll(const QString& reason);
    void failContext(const QString& context);

    QWebSocket m_socket;
    QHash<int, Pending> m_pending;
    QTimer* m_handshakeTimer = nullptr;
    int m_nextId = 1;
    bool m_open = false;
    bool m_attempting = false;
    bool m_nobodyListening = false;
    QString m_closeReason;
};

} // namespace bidi
