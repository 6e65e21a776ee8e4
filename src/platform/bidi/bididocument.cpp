#include "platform/bidi/bididocument.h"

#include "platform/bidi/bidiconnection.h"
#include "platform/bidi/scriptresult.h"
#include "platform/pagescripts.h"

#include <QJsonArray>
#include <utility>

namespace bidi {
namespace {

// A failure's own marker at the start of its text, so that the snapshot and
// write can tell a closed or navigated page from other failures.
const QLatin1String ClosedMark("closed:");
const QLatin1String NavigatedMark("navigated:");

// What a failed command says of the page: gone, showing another document,
// or neither.
QString failureText(const Reply& reply) {
    if (reply.code == Connection::contextGoneError())
        return ClosedMark + reply.error;
    // The realm went with the document it belonged to.
    if (reply.error.contains(QLatin1String("destroyed")) ||
        reply.error.contains(QLatin1String("discarded")) ||
        reply.error.contains(QLatin1String("no such realm")) ||
        reply.code == QLatin1String("no such handle"))
        return NavigatedMark + reply.error;
    return reply.error;
}

formfill::Snapshot failedSnapshot(QString error) {
    using formfill::Snapshot;
    Snapshot s;
    s.status = Snapshot::Status::Failed;
    if (error.startsWith(ClosedMark)) {
        s.status = Snapshot::Status::Closed;
        error = error.mid(ClosedMark.size());
    } else if (error.startsWith(NavigatedMark)) {
        s.status = Snapshot::Status::NoDocument;
        error = error.mid(NavigatedMark.size());
    }
    s.error = QStringLiteral("The page could not be read: %1.")
                  .arg(error.isEmpty() ? QStringLiteral("the browser did not run the script "
                                                        "that reads it")
                                       : error);
    return s;
}

formfill::WriteResult failedWrite(const QString& error, qsizetype count) {
    using formfill::WriteOutcome;
    formfill::WriteResult result;
    const bool closed = error.startsWith(ClosedMark);
    if (closed || error.startsWith(NavigatedMark)) {
        // The page went away or elsewhere since it was read: nothing of the
        // batch belongs to it any more.
        result.closed = closed;
        result.outcomes = QList<WriteOutcome>(count, WriteOutcome::Moved);
        return result;
    }
    return {false,
            false,
            QStringLiteral("The page could not be filled: %1.")
                .arg(error.isEmpty() ? QStringLiteral("the browser did not run the "
                                                      "script that writes its fields")
                                     : error),
            {}};
}

} // namespace

Document::Document(Connection& connection, QString context)
    : m_connection(&connection)
    , m_context(std::move(context)) {
    m_promptWatch =
        QObject::connect(&connection, &Connection::eventReceived, &connection,
                         [this](const QString& method, const QJsonObject& params) {
                             if (method == QLatin1String("browsingContext.userPromptOpened") &&
                                 params.value(QStringLiteral("context")).toString() == m_context)
                                 notePrompt(params);
                         });
}

Document::~Document() {
    QObject::disconnect(m_promptWatch);
}

void Document::notePrompt(const QJsonObject& params) {
    m_pageMessages.append(params.value(QStringLiteral("message")).toString());
    if (params.value(QStringLiteral("handler")).toString() != QLatin1String("ignore"))
        return;
    m_connection->send(QStringLiteral("browsingContext.handleUserPrompt"),
                       {{QStringLiteral("context"), m_context}, {QStringLiteral("accept"), false}},
                       [](const Reply&) {});
}

void Document::callInWorld(const QString& functionDeclaration, const QString& argument,
                           std::function<void(bool ok, QString result)> done, int timeoutMs) {
    call(
        functionDeclaration, argument,
        [done](bool ok, QString text) {
            if (!ok) {
                if (text.startsWith(ClosedMark))
                    text = text.mid(ClosedMark.size());
                else if (text.startsWith(NavigatedMark))
                    text = text.mid(NavigatedMark.size());
            }
            done(ok, text);
        },
        timeoutMs);
}

void Document::call(const QString& functionDeclaration, const QString& argument,
                    std::function<void(bool ok, QString result)> done, int timeoutMs) {
    if (!m_connection) {
        done(false, QStringLiteral("not connected to the browser"));
        return;
    }
    QJsonArray arguments;
    if (!argument.isNull())
        arguments.append(stringArgument(argument));
    const QJsonObject params{
        {QStringLiteral("functionDeclaration"), functionDeclaration},
        {QStringLiteral("awaitPromise"), false},
        {QStringLiteral("target"),
         QJsonObject{{QStringLiteral("context"), m_context},
                     {QStringLiteral("sandbox"), pagescripts::isolatedWorldName()}}},
        {QStringLiteral("arguments"), arguments},
        {QStringLiteral("resultOwnership"), QStringLiteral("none")}};
    m_connection->send(
        QStringLiteral("script.callFunction"), params,
        [done](const Reply& r) {
            if (!r.ok)
                return done(false, failureText(r));
            const ScriptResult result = scriptResult(r.result);
            done(result.ok, result.ok ? result.value : result.error);
        },
        m_context, timeoutMs);
}

void Document::snapshot(std::function<void(formfill::Snapshot)> done) {
    call(
        pagescripts::snapshotFunction(), pagescripts::snapshotArgument(evidenceWanted()),
        [done](bool ok, QString text) {
            done(ok ? pagescripts::parseSnapshot(text) : failedSnapshot(text));
        },
        60000);
}

void Document::write(const QList<formfill::WriteItem>& items,
                     std::function<void(formfill::WriteResult)> done) {
    const qsizetype count = items.size();
    call(
        pagescripts::writeFunction(), pagescripts::writeArgument(items),
        [this, alive = weak_from_this(), done, count](bool ok, QString text) {
            formfill::WriteResult result;
            if (!ok)
                result = failedWrite(text, count);
            else
                result.outcomes = pagescripts::parseWriteCodes(text, count);
            if (!alive.expired())
                result.pageMessages = std::exchange(m_pageMessages, {});
            done(result);
        },
        60000);
}

} // namespace bidi
