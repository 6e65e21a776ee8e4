#include "platform/cdp/cdpdocument.h"

#include "platform/cdp/cdpconnection.h"
#include "platform/pagescripts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <utility>

namespace cdp {
namespace {

// What an error says of the page: still there, showing another document,
// closed, or crashed.
enum class PageLoss { None, Navigated, Closed, Crashed };

PageLoss pageLoss(const QString& error) {
    if (error == Connection::pageCrashedError() || error.contains(QLatin1String("Target crashed")))
        return PageLoss::Crashed;
    if (error.contains(QLatin1String("No target with given id")) ||
        error.contains(QLatin1String("No session with given id")) ||
        error.contains(QLatin1String("Session with given id not found")))
        return PageLoss::Closed;
    if (error.contains(QLatin1String("Cannot find context with specified id")) ||
        error.contains(QLatin1String("Execution context was destroyed")))
        return PageLoss::Navigated;
    return PageLoss::None;
}

using formfill::pageCrashedMessage;

formfill::Snapshot failedSnapshot(const QString& error) {
    using formfill::Snapshot;
    Snapshot s;
    switch (pageLoss(error)) {
    case PageLoss::Navigated:
        s.status = Snapshot::Status::NoDocument;
        break;
    case PageLoss::Closed:
        s.status = Snapshot::Status::Closed;
        break;
    case PageLoss::Crashed:
        s.status = Snapshot::Status::Failed;
        s.error = pageCrashedMessage();
        return s;
    case PageLoss::None:
        s.status = Snapshot::Status::Failed;
        break;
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
    switch (pageLoss(error)) {
    case PageLoss::Closed:
        // The page went away since it was read: nothing of the batch
        // belongs to it any more.
        result.closed = true;
        result.outcomes = QList<WriteOutcome>(count, WriteOutcome::Moved);
        return result;
    case PageLoss::Navigated:
        // The page went elsewhere while the batch was written: where is
        // asked next (see Document::write).
        result.leftFor = QStringLiteral("another page");
        result.outcomes = QList<WriteOutcome>(count, WriteOutcome::Left);
        return result;
    case PageLoss::Crashed:
        return {false, false, pageCrashedMessage(), {}};
    case PageLoss::None:
        break;
    }
    return {false,
            false,
            QStringLiteral("The page could not be filled: %1.")
                .arg(error.isEmpty() ? QStringLiteral("the browser did not run the "
                                                      "script that writes its fields")
                                     : error),
            {}};
}

QJsonObject callParams(const QString& function, int contextId, const QJsonArray& arguments) {
    return {{QStringLiteral("functionDeclaration"), function},
            {QStringLiteral("executionContextId"), contextId},
            {QStringLiteral("arguments"), arguments},
            {QStringLiteral("returnByValue"), true},
            {QStringLiteral("awaitPromise"), false}};
}

} // namespace

bool callResult(const Reply& reply, QString* value, QString* error) {
    if (!reply.ok) {
        *error = reply.error;
        return false;
    }
    if (reply.result.contains(QStringLiteral("exceptionDetails"))) {
        const QJsonObject details =
            reply.result.value(QStringLiteral("exceptionDetails")).toObject();
        *error = details.value(QStringLiteral("exception"))
                     .toObject()
                     .value(QStringLiteral("description"))
                     .toString(details.value(QStringLiteral("text")).toString());
        return false;
    }
    *value = reply.result.value(QStringLiteral("result"))
                 .toObject()
                 .value(QStringLiteral("value"))
                 .toString();
    return true;
}

Document::Document(Connection& connection, QString targetId, std::shared_ptr<PageAttachment> kept)
    : m_connection(&connection)
    , m_targetId(std::move(targetId))
    , m_attachment(kept ? kept : std::make_shared<PageAttachment>())
    , m_ownsAttachment(!kept) {
    m_dialogWatch = QObject::connect(
        &connection, &Connection::eventReceived, &connection,
        [this](const QString& method, const QJsonObject& params, const QString& sessionId) {
            if (method == QLatin1String("Page.javascriptDialogOpening") && !sessionId.isEmpty() &&
                sessionId == m_attachment->sessionId)
                dismissDialog(params);
        });
}

Document::~Document() {
    QObject::disconnect(m_dialogWatch);
    close();
}

void Document::dismissDialog(const QJsonObject& params) {
    m_pageMessages.append(params.value(QStringLiteral("message")).toString());
    m_connection->send(QStringLiteral("Page.handleJavaScriptDialog"),
                       {{QStringLiteral("accept"), false}}, m_attachment->sessionId,
                       [](const Reply&) {});
}

void Document::prepare(std::function<void(bool ok, QString error, bool reused)> done) {
    if (!m_connection) {
        done(false, QStringLiteral("not connected to the browser"), false);
        return;
    }
    if (m_attachment->contextId != 0) {
        done(true, {}, true);
        return;
    }
    auto made = [done](bool ok, QString error) { done(ok, error, false); };
    if (!m_attachment->sessionId.isEmpty())
        return createWorld(m_targetId, true, made);
    QPointer<Connection> connection = m_connection;
    connection->send(QStringLiteral("Target.attachToTarget"),
                     {{QStringLiteral("targetId"), m_targetId}, {QStringLiteral("flatten"), true}},
                     {}, [this, alive = weak_from_this(), connection, made](const Reply& r) {
                         if (alive.expired())
                             return;
                         if (!r.ok || !connection)
                             return made(false, r.error);
                         m_attachment->sessionId =
                             r.result.value(QStringLiteral("sessionId")).toString();
                         // A page whose renderer crashed before says so when the Inspector
                         // domain is enabled (and would never answer the calls below).
                         connection->send(QStringLiteral("Inspector.enable"), {},
                                          m_attachment->sessionId, [](const Reply&) {});
                         // The messages a page opens are announced only with the Page
                         // domain enabled.
                         connection->send(QStringLiteral("Page.enable"), {},
                                          m_attachment->sessionId, [](const Reply&) {});
                         // A page's target id is the id of its top frame, so the world is
                         // asked for at once, without waiting for the answer above.
                         createWorld(m_targetId, true, made);
                     });
}

void Document::createWorld(const QString& frameId, bool askFrameTreeOnFailure,
                           std::function<void(bool ok, QString error)> done) {
    if (!m_connection)
        return done(false, QStringLiteral("not connected to the browser"));
    m_connection->send(
        QStringLiteral("Page.createIsolatedWorld"),
        {{QStringLiteral("frameId"), frameId},
         {QStringLiteral("worldName"), pagescripts::isolatedWorldName()},
         {QStringLiteral("grantUniveralAccess"), false}},
        m_attachment->sessionId,
        [this, alive = weak_from_this(), askFrameTreeOnFailure, done](const Reply& world) {
            if (alive.expired())
                return;
            if (!world.ok) {
                // A browser that numbers its top frame apart from the page
                // names it in the frame tree.
                if (askFrameTreeOnFailure && pageLoss(world.error) == PageLoss::None)
                    return createWorldInTopFrame(done);
                return done(false, world.error);
            }
            m_attachment->contextId =
                world.result.value(QStringLiteral("executionContextId")).toInt();
            done(true, {});
        });
}

void Document::createWorldInTopFrame(std::function<void(bool ok, QString error)> done) {
    if (!m_connection)
        return done(false, QStringLiteral("not connected to the browser"));
    m_connection->send(QStringLiteral("Page.getFrameTree"), {}, m_attachment->sessionId,
                       [this, alive = weak_from_this(), done](const Reply& tree) {
                           if (alive.expired())
                               return;
                           if (!tree.ok)
                               return done(false, tree.error);
                           const QString frameId = tree.result.value(QStringLiteral("frameTree"))
                                                       .toObject()
                                                       .value(QStringLiteral("frame"))
                                                       .toObject()
                                                       .value(QStringLiteral("id"))
                                                       .toString();
                           createWorld(frameId, false, done);
                       });
}

void Document::run(const QString& function, const QJsonArray& arguments, int timeoutMs,
                   std::function<void(const Reply&)> done, bool mayRetry) {
    prepare([this, alive = weak_from_this(), function, arguments, timeoutMs, done,
             mayRetry](bool ok, QString error, bool reused) {
        if (alive.expired())
            return;
        if (!ok || !m_connection)
            return done({false, {}, error, {}});
        m_connection->send(
            QStringLiteral("Runtime.callFunctionOn"),
            callParams(function, m_attachment->contextId, arguments), m_attachment->sessionId,
            [this, alive, function, arguments, timeoutMs, done, mayRetry, reused](const Reply& r) {
                if (alive.expired())
                    return;
                QString value, err;
                const PageLoss loss = callResult(r, &value, &err) ? PageLoss::None : pageLoss(err);
                if (reused && mayRetry &&
                    (loss == PageLoss::Navigated || loss == PageLoss::Closed)) {
                    // The kept world went with the document it was made in;
                    // a kept session may have ended with it.
                    m_attachment->contextId = 0;
                    if (loss == PageLoss::Closed)
                        m_attachment->sessionId.clear();
                    return run(function, arguments, timeoutMs, done, false);
                }
                done(r);
            },
            timeoutMs);
    });
}

void Document::callInWorld(const QString& functionDeclaration, const QString& argument,
                           std::function<void(bool ok, QString result)> done) {
    QJsonArray args;
    if (!argument.isNull())
        args.append(QJsonObject{{QStringLiteral("value"), argument}});
    run(functionDeclaration, args, Connection::DefaultTimeoutMs, [done](const Reply& r) {
        QString value, err;
        if (callResult(r, &value, &err))
            done(true, value);
        else
            done(false, err);
    });
}

void Document::snapshot(std::function<void(formfill::Snapshot)> done) {
    const QJsonArray arguments{
        QJsonObject{{QStringLiteral("value"), pagescripts::snapshotArgument(evidenceWanted())}}};
    run(pagescripts::snapshotFunction(), arguments, 60000,
        [this, alive = weak_from_this(), done](const Reply& r) {
            QString value, err;
            if (!callResult(r, &value, &err))
                return done(failedSnapshot(err));
            formfill::Snapshot s = pagescripts::parseSnapshot(value);
            if (!alive.expired())
                m_documentStamp = s.documentStamp;
            done(std::move(s));
        });
}

void Document::write(const QList<formfill::WriteItem>& items,
                     std::function<void(formfill::WriteResult)> done) {
    using formfill::WriteResult;
    const QString argument = pagescripts::writeArgument(items, m_documentStamp);
    const qsizetype count = items.size();
    run(pagescripts::writeFunction(), QJsonArray{QJsonObject{{QStringLiteral("value"), argument}}},
        60000, [this, alive = weak_from_this(), count, done](const Reply& r) {
            QString value, err;
            if (callResult(r, &value, &err)) {
                WriteResult written = pagescripts::parseWrite(value, count);
                written.pageMessages = std::exchange(m_pageMessages, {});
                return done(written);
            }
            WriteResult result = failedWrite(err, count);
            result.pageMessages = std::exchange(m_pageMessages, {});
            if (result.leftFor.isEmpty() || alive.expired() || !m_connection)
                return done(result);
            // The document went while it was written: the page's address
            // now says where to.
            m_connection->send(
                QStringLiteral("Target.getTargetInfo"), {{QStringLiteral("targetId"), m_targetId}},
                {}, [result, done](const Reply& info) mutable {
                    const QString url = info.result.value(QStringLiteral("targetInfo"))
                                            .toObject()
                                            .value(QStringLiteral("url"))
                                            .toString();
                    if (!url.isEmpty())
                        result.leftFor = url;
                    done(result);
                });
        });
}

void Document::close() {
    // A kept attachment stays for the next fill; its owner ends it.
    if (!m_ownsAttachment)
        return;
    if (m_connection && !m_attachment->sessionId.isEmpty())
        m_connection->send(QStringLiteral("Target.detachFromTarget"),
                           {{QStringLiteral("sessionId"), m_attachment->sessionId}}, {},
                           [](const Reply&) {});
    m_attachment->sessionId.clear();
    m_attachment->contextId = 0;
}

} // namespace cdp
