// What a script.callFunction reply says: the string the function returned,
// or the exception it threw, in plain words. A free function over the
// reply's JSON so that any text the browser sends can be fed to it.
#pragma once

#include <QJsonObject>
#include <QString>

namespace bidi {

struct ScriptResult {
    bool ok = false;
    QString value; // the string returned, when ok
    QString error; // when not ok: the exception's text, or what was wrong with the reply
};

// `result` is the "result" member of a successful reply:
// {type: "success", result: {type: "string", value}} or
// {type: "exception", exceptionDetails: {text, ...}}. A success that is not
// a string counts as a failure: every page function returns JSON text.
ScriptResult scriptResult(const QJsonObject& result);

// The one argument every page function takes: a JSON text, passed as a
// string value and never spliced into the function's text.
QJsonObject stringArgument(const QString& text);

} // namespace bidi
