// The DevTools Protocol's messages on the shared browser connection:
// commands are {id, method, params, sessionId?}, a message with an id is a
// reply, every other one an event. The commands sent to a page session fail
// as soon as the page closes or its renderer crashes.
#pragma once

#include "platform/browsers/websocketconnection.h"

#include <QSet>

namespace cdp {

using Reply = browsers::Reply;
using ReplyHandler = browsers::ReplyHandler;

class Connection final : public browsers::WebSocketConnection {
    Q_OBJECT
public:
    using browsers::WebSocketConnection::WebSocketConnection;

    // Sends one command (see sendCommand). An empty `sessionId` addresses
    // the browser itself.
    void send(const QString& method, const QJsonObject& params, const QString& sessionId,
              ReplyHandler done, int timeoutMs = DefaultTimeoutMs) {
        sendCommand(method, params, sessionId, std::move(done), timeoutMs);
    }

    // The error of every command sent to a page whose renderer crashed,
    // until the page is loaded again.
    static QString pageCrashedError();

signals:
    void eventReceived(const QString& method, const QJsonObject& params, const QString& sessionId);

protected:
    QJsonObject commandMessage(int id, const QString& method, const QJsonObject& params,
                               const QString& sessionId) const override;
    void readMessage(const QJsonObject& message) override;
    std::optional<Reply> refusal(const QString& sessionId) const override;
    void connectionEnded() override { m_crashedSessions.clear(); }

private:
    QSet<QString> m_crashedSessions;
};

} // namespace cdp
