/*
 * Maps the result object of a script.callFunction reply to ok with the returned string, or to a
 * readable error, and builds the single string argument that every page function takes.
 */
#include "platform/bidi/scriptresult.h"

namespace bidi {

ScriptResult scriptResult(const QJsonObject& result) {
    const QString type = result.value(QStringLiteral("type")).toString();
    if (type == QLatin1String("exception")) {
        const QJsonObject details = result.value(QStringLiteral("exceptionDetails")).toObject();
        QString text = details.value(QStringLiteral("text")).toString();
        // An exception without text still yields a non-empty error.
        if (text.isEmpty())
            text = QStringLiteral("the page script failed");
        return {false, {}, text};
    }
    if (type != QLatin1String("success"))
        return {false, {}, QStringLiteral("the browser gave no result")};
    const QJsonObject value = result.value(QStringLiteral("result")).toObject();
    // Both checks are needed: the type must say string and the value must really be one, or ok
    // would carry empty text.
    if (value.value(QStringLiteral("type")).toString() != QLatin1String("string") ||
        !value.value(QStringLiteral("value")).isString())
        return {false, {}, QStringLiteral("the page script returned no text")};
    return {true, value.value(QStringLiteral("value")).toString(), {}};
}

QJsonObject stringArgument(const QString& text) {
    return {{QStringLiteral("type"), QStringLiteral("string")}, {QStringLiteral("value"), text}};
}

} // namespace bidi
