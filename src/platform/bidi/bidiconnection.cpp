#include "platform/bidi/bidiconnection.h"

namespace bidi {

QJsonObject Connection::commandMessage(int id, const QString& method, const QJsonObject& params,
                                       const QString&) const {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("method"), method},
            {QStringLiteral("params"), params}};
}

void Connection::readMessage(const QJsonObject& message) {
    const QString type = message.value(QStringLiteral("type")).toString();
    const QJsonValue id = message.value(QStringLiteral("id"));
    if (type == QLatin1String("success") && id.isDouble()) {
        finish(id.toInt(), {true, message.value(QStringLiteral("result")).toObject(), {}, {}});
        return;
    }
    if (type == QLatin1String("error")) {
        // An error without an id answers a message the browser could not
        // read at all; nothing waits for it.
        const QString code = message.value(QStringLiteral("error")).toString();
        const QString words = message.value(QStringLiteral("message")).toString();
        if (id.isDouble())
            finish(id.toInt(), {false, {}, words.isEmpty() ? code : words, code});
        return;
    }
    if (type != QLatin1String("event"))
        return;
    const QString method = message.value(QStringLiteral("method")).toString();
    const QJsonObject params = message.value(QStringLiteral("params")).toObject();
    // A closed tab never answers what was sent to it: those calls end now
    // rather than at their time-out.
    if (method == QLatin1String("browsingContext.contextDestroyed"))
        failScope(params.value(QStringLiteral("context")).toString(),
                  {false, {}, QStringLiteral("the page was closed"), contextGoneError()});
    emit eventReceived(method, params);
}

} // namespace bidi
