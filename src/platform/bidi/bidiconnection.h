// WebDriver BiDi's messages on the shared browser connection: commands are
// {id, method, params}, replies have the type "success" or "error", events
// the type "event". The commands aimed at a browsing context fail as soon
// as that context is destroyed.
#pragma once

#include "platform/browsers/websocketconnection.h"

namespace bidi {

using Reply = browsers::Reply;
using ReplyHandler = browsers::ReplyHandler;

class Connection final : public browsers::WebSocketConnection {
    Q_OBJECT
public:
    using browsers::WebSocketConnection::WebSocketConnection;

    // Sends one command (see sendCommand); one aimed at `context` also
    // fails when that browsing context is destroyed.
    void send(const QString& method, const QJsonObject& params, ReplyHandler done,
              const QString& context = {}, int timeoutMs = DefaultTimeoutMs) {
        sendCommand(method, params, context, std::move(done), timeoutMs);
    }

    // The error code of commands whose browsing context went away.
    static QString contextGoneError() { return QStringLiteral("no such frame"); }

signals:
    void eventReceived(const QString& method, const QJsonObject& params);

protected:
    QJsonObject commandMessage(int id, const QString& method, const QJsonObject& params,
                               const QString& context) const override;
    void readMessage(const QJsonObject& message) override;
};

} // namespace bidi
