#include "platform/cdp/cdpconnection.h"

namespace cdp {

QString Connection::pageCrashedError() {
    return QStringLiteral("the page crashed");
}

QJsonObject Connection::commandMessage(int id, const QString& method, const QJsonObject& params,
                                       const QString& sessionId) const {
    QJsonObject message{{QStringLiteral("id"), id},
                        {QStringLiteral("method"), method},
                        {QStringLiteral("params"), params}};
    if (!sessionId.isEmpty())
        message.insert(QStringLiteral("sessionId"), sessionId);
    return message;
}

// A crashed page never answers what is sent to it.
std::optional<Reply> Connection::refusal(const QString& sessionId) const {
    if (m_crashedSessions.contains(sessionId))
        return Reply{false, {}, pageCrashedError(), {}};
    return std::nullopt;
}

void Connection::readMessage(const QJsonObject& message) {
    const QJsonValue id = message.value(QStringLiteral("id"));
    if (id.isDouble()) {
        const QJsonValue error = message.value(QStringLiteral("error"));
        if (error.isObject())
            finish(id.toInt(),
                   {false, {}, error.toObject().value(QStringLiteral("message")).toString(), {}});
        else
            finish(id.toInt(), {true, message.value(QStringLiteral("result")).toObject(), {}, {}});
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
        failScope(detached,
                  {false, {}, QStringLiteral("No session with given id: the page went away"), {}});
    } else if (method == QLatin1String("Inspector.targetCrashed") && !eventSession.isEmpty()) {
        m_crashedSessions.insert(eventSession);
        failScope(eventSession, {false, {}, pageCrashedError(), {}});
    } else if (method == QLatin1String("Inspector.targetReloadedAfterCrash")) {
        m_crashedSessions.remove(eventSession);
    }
    if (!method.isEmpty())
        emit eventReceived(method, message.value(QStringLiteral("params")).toObject(),
                           eventSession);
}

} // namespace cdp
