/*
 * Reads and writes a browser page's form fields over the DevTools Protocol, running page scripts
 * in isolated worlds rather than in the page's own script context. A snapshot attaches a flat
 * session and tells every session to auto-attach its out-of-process frames. It then asks each
 * session for its frame tree, reads every frame in a world of its own and merges the reads in
 * `m_frames`. A write splits its items by frame through that merge and sends each batch into the
 * matching world. Session, world and frame data live in a `PageAttachment` that documents of one
 * tracked page can share. Every asynchronous reply checks `weak_from_this()`, so a Document must
 * be owned by a `std::shared_ptr`.
 */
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

// Sorts a command's error text into what it says about the page, by substring. The crash check
// runs first, so a text that also matches a later phrase still counts as a crash. Any unmatched
// text, the empty one included, gives `None`.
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

// Turns a failed read into a Snapshot: a navigation gives `NoDocument`, a closed page `Closed`,
// and a crash or any other error `Failed`. Every status but a crash gets the same "could not be
// read" message, which embeds the error or, when it is empty, a fixed explanation.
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
        // Returns here so the crash message is not replaced by the generic text below.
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

// Turns a failed write of `count` items into a WriteResult. Closed and navigated pages get one
// outcome per item, so a batch of 3 gets three `Moved` or three `Left` outcomes. A crash or an
// unknown error is built positionally: two false flags, the message and an empty outcome list.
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

// Parameters for Runtime.callFunctionOn in the world `contextId`. With `returnByValue` the result
// comes back as a JSON value in `result.value`, where callResult reads it. With `awaitPromise`
// false a returned promise is not waited for.
QJsonObject callParams(const QString& function, int contextId, const QJsonArray& arguments) {
    return {{QStringLiteral("functionDeclaration"), function},
            {QStringLiteral("executionContextId"), contextId},
            {QStringLiteral("arguments"), arguments},
            {QStringLiteral("returnByValue"), true},
            {QStringLiteral("awaitPromise"), false}};
}

} // namespace

// Checks the three shapes a reply can take, in order. A failed command copies `reply.error`. A
// thrown exception gives its description, or the details' `text` when it has none. Otherwise
// `value` gets the returned value as text; a non-string value reads as an empty string, so page
// functions must return JSON text. On failure `value` is left untouched, and on success `error`
// is.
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

namespace {

using Caller =
    std::function<void(const QString& declaration, std::function<void(const Reply&)> done)>;

// Runs a function the world keeps once sent: its short call first, its
// whole text only when the world does not hold it yet.
void callKept(const Caller& call, const pagescripts::KeptFunction& kept,
              std::function<void(const Reply&)> done) {
    // Sends the short call first. Only a successful reply whose value is exactly the not-kept mark
    // leads to sending the install text, and that second reply goes straight to `done` without
    // being checked again. Any other reply, errors included, goes to `done` as it is. `call` is
    // captured by value, so it stays alive for the second send.
    call(kept.call, [call, install = kept.install, done](const Reply& r) {
        QString value, error;
        if (callResult(r, &value, &error) && value == pagescripts::notKeptMark())
            return call(install, done);
        done(r);
    });
}

} // namespace

// Without `kept`, the document makes its own attachment and marks itself its owner, so that
// close() detaches the session. With `kept`, close() leaves the shared attachment alone.
Document::Document(Connection& connection, QString targetId, std::shared_ptr<PageAttachment> kept)
    : m_connection(&connection)
    , m_targetId(std::move(targetId))
    , m_attachment(kept ? kept : std::make_shared<PageAttachment>())
    , m_ownsAttachment(!kept) {
    // Listens to every event on the connection and keeps only dialogs opened on this page's
    // session or on one of its frame sessions. The lambda holds a raw `this`, so the destructor
    // must disconnect it.
    m_dialogWatch = QObject::connect(
        &connection, &Connection::eventReceived, &connection,
        [this](const QString& method, const QJsonObject& params, const QString& sessionId) {
            if (method == QLatin1String("Page.javascriptDialogOpening") && !sessionId.isEmpty() &&
                (sessionId == m_attachment->sessionId || m_attachment->hasFrameSession(sessionId)))
                dismissDialog(params, sessionId);
        });
}

// The disconnect comes before close(), so no dialog event can reach the document while it is being
// destroyed.
Document::~Document() {
    QObject::disconnect(m_dialogWatch);
    close();
}

// Records the dialog's text for the next write's `pageMessages`. It then answers the dialog with
// accept false on the session that announced it, which cancels a confirm or prompt. The reply is
// ignored.
void Document::dismissDialog(const QJsonObject& params, const QString& sessionId) {
    m_pageMessages.append(params.value(QStringLiteral("message")).toString());
    m_connection->send(QStringLiteral("Page.handleJavaScriptDialog"),
                       {{QStringLiteral("accept"), false}}, sessionId, [](const Reply&) {});
}

// A nonzero `contextId` means a world made earlier in this attachment: it is reused at once, with
// no call to the browser, and `reused` is true. Otherwise the session is attached (if needed) and
// a world is made, and `reused` is false. run() relies on that flag to decide whether a failure
// may be retried.
void Document::prepare(std::function<void(bool ok, QString error, bool reused)> done) {
    if (!m_connection) {
        done(false, QStringLiteral("not connected to the browser"), false);
        return;
    }
    if (m_attachment->contextId != 0) {
        done(true, {}, true);
        return;
    }
    attachSession([this, alive = weak_from_this(), done](bool ok, QString error) {
        if (alive.expired())
            return;
        if (!ok)
            return done(false, error, false);
        // A page's target id is the id of its top frame, so the world is
        // asked for at once.
        createWorld(m_targetId, true, [done](bool made, QString why) { done(made, why, false); });
    });
}

// Installs the frame watch before the early return, so a kept attachment that already has a
// session still tracks frame sessions. `flatten` makes the session's commands travel on this same
// connection, tagged with the session id.
void Document::attachSession(std::function<void(bool ok, QString error)> done) {
    if (!m_connection)
        return done(false, QStringLiteral("not connected to the browser"));
    watchFrameSessions();
    if (!m_attachment->sessionId.isEmpty())
        return done(true, {});
    QPointer<Connection> connection = m_connection;
    connection->send(QStringLiteral("Target.attachToTarget"),
                     {{QStringLiteral("targetId"), m_targetId}, {QStringLiteral("flatten"), true}},
                     {}, [this, alive = weak_from_this(), connection, done](const Reply& r) {
                         if (alive.expired())
                             return;
                         if (!r.ok || !connection)
                             return done(false, r.error);
                         // Stored in the shared attachment, so other documents of the same tracked
                         // page reuse this session.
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
                         // Called without waiting for either enable reply: both are sent
                         // fire-and-forget.
                         done(true, {});
                     });
}

// Makes the isolated world in `frameId` and stores its context id as the document-level world.
// `askFrameTreeOnFailure` allows one fallback through the frame tree.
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

// Takes the root frame id from the frame tree and calls createWorld with the fallback off, so the
// two methods cannot loop. An empty id reaches createWorld, and the browser's error for it is what
// `done` gets.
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

// Gets a world through prepare() and calls `function` in it. A failure is retried only when the
// world was reused and `mayRetry` is set. For example, a kept world whose page navigated gets
// `contextId` reset to 0, so the retry's prepare() makes a fresh world; that retry runs with
// `mayRetry` false, so there is at most one. Failures in a freshly made world go straight to
// `done`.
void Document::run(const QString& function, const QJsonArray& arguments, int timeoutMs,
                   std::function<void(const Reply&)> done, bool mayRetry) {
    prepare([this, alive = weak_from_this(), function, arguments, timeoutMs, done,
             mayRetry](bool ok, QString error, bool reused) {
        if (alive.expired())
            return;
        // Answers with a failed Reply that carries the preparation error, so callers handle it
        // like any failed command.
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
                    // A closed session cannot be reused, so clearing it makes attachSession attach
                    // again on the retry.
                    if (loss == PageLoss::Closed)
                        m_attachment->sessionId.clear();
                    return run(function, arguments, timeoutMs, done, false);
                }
                done(r);
            },
            timeoutMs);
    });
}

// A null `argument` calls the function with no arguments at all. An empty but non-null string
// still passes one empty string value.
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

bool PageAttachment::hasFrameSession(const QString& id) const {
    for (const FrameSession& f : frameSessions)
        if (f.sessionId == id)
            return true;
    return false;
}

// `framesOf` records which page session the frame data was gathered under. When the page session
// differs, which includes one just cleared by close() or a retry, all frame sessions, auto-attach
// marks, frame worlds and the remembered top frame are dropped together.
void PageAttachment::syncFrames() {
    if (framesOf == sessionId)
        return;
    framesOf = sessionId;
    frameSessions.clear();
    autoAttaching.clear();
    frameWorlds.clear();
    topFrameId.clear();
}

// Installs one watcher per attachment, not per document, so frames keep being tracked between
// fills of a kept page. The lambda holds the attachment's raw pointer; the attachment's destructor
// disconnects `frameWatch`.
void Document::watchFrameSessions() {
    if (m_attachment->frameWatch)
        return;
    PageAttachment* attachment = m_attachment.get();
    QPointer<Connection> connection = m_connection;
    // On the attachment, not the document: a frame that comes or goes
    // between two fills of a kept page is known at the next one.
    m_attachment->frameWatch = QObject::connect(
        m_connection.data(), &Connection::eventReceived, m_connection.data(),
        [attachment, connection](const QString& method, const QJsonObject& params,
                                 const QString& sessionId) {
            if (method == QLatin1String("Target.attachedToTarget")) {
                // Syncs first, so a frame announced under a new page session never joins the frame
                // list of an old one.
                attachment->syncFrames();
                // Accepts only announcements made on the page session or on a known frame session;
                // nested out-of-process frames arrive on their parent frame's session.
                if (sessionId.isEmpty() ||
                    (sessionId != attachment->sessionId && !attachment->hasFrameSession(sessionId)))
                    return;
                const QJsonObject info = params.value(QStringLiteral("targetInfo")).toObject();
                if (info.value(QStringLiteral("type")).toString() != QLatin1String("iframe"))
                    return;
                const QString child = params.value(QStringLiteral("sessionId")).toString();
                // The parent is the session the event came on, not a value read from the event's
                // parameters.
                attachment->frameSessions.append({child, sessionId});
                // The frame's own messages (alert...) are announced on its session.
                if (connection)
                    connection->send(QStringLiteral("Page.enable"), {}, child, [](const Reply&) {});
            } else if (method == QLatin1String("Target.detachedFromTarget")) {
                // A detached session is also unmarked, so a later round may tell a session with
                // the same id to auto-attach again.
                const QString gone = params.value(QStringLiteral("sessionId")).toString();
                attachment->frameSessions.removeIf(
                    [&gone](const FrameSession& f) { return f.sessionId == gone; });
                attachment->autoAttaching.remove(gone);
            }
        });
}

// Tells each session that has not been told yet to auto-attach its iframes, then starts again once
// every reply has arrived. The browser announces the frames already present before it answers, so
// each round may add new sessions. For example, page session P with frames A and B: round one
// tells P, and the events add A and B; round two tells A and B; round three finds nobody left and
// calls `done`.
void Document::attachFrameSessions(std::function<void()> done) {
    m_attachment->syncFrames();
    QStringList untold;
    if (!m_attachment->autoAttaching.contains(m_attachment->sessionId))
        untold << m_attachment->sessionId;
    for (const FrameSession& f : std::as_const(m_attachment->frameSessions))
        if (!m_attachment->autoAttaching.contains(f.sessionId))
            untold << f.sessionId;
    if (untold.isEmpty() || !m_connection)
        return done();
    // Shared countdown of the round's replies; only the last reply starts the next round.
    auto pending = std::make_shared<int>(int(untold.size()));
    for (const QString& session : std::as_const(untold)) {
        // The sessions of frames already there are announced before the
        // answer; frames need no wait for the debugger.
        m_connection->send(
            QStringLiteral("Target.setAutoAttach"),
            {{QStringLiteral("autoAttach"), true},
             {QStringLiteral("waitForDebuggerOnStart"), false},
             {QStringLiteral("flatten"), true},
             {QStringLiteral("filter"),
              QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("iframe")}}}}},
            session, [this, alive = weak_from_this(), session, pending, done](const Reply&) {
                if (alive.expired())
                    return;
                // The mark is set whatever the reply says, so a session that refuses is not asked
                // again and the rounds end. It is skipped when the page session changed during the
                // wait, since the frame data was reset.
                if (m_attachment->framesOf == m_attachment->sessionId)
                    m_attachment->autoAttaching.insert(session);
                if (--*pending == 0)
                    attachFrameSessions(done);
            });
    }
}

// Starts a read that may reattach once if the kept session turns out to have ended.
void Document::snapshot(std::function<void(formfill::Snapshot)> done) {
    snapshotFrames(std::move(done), true);
}

void Document::snapshotFrames(std::function<void(formfill::Snapshot)> done, bool mayRetry) {
    attachSession([this, alive = weak_from_this(), done, mayRetry](bool ok, QString error) {
        if (alive.expired())
            return;
        if (!ok)
            return done(failedSnapshot(error));
        attachFrameSessions([this, alive, done, mayRetry] {
            if (alive.expired() || !m_connection)
                return done(failedSnapshot(QStringLiteral("not connected to the browser")));
            // The page session comes first: readFrames treats index 0 as the top frame's tree.
            QStringList sessions{m_attachment->sessionId};
            for (const FrameSession& f : std::as_const(m_attachment->frameSessions))
                sessions << f.sessionId;
            // A page read before has its top frame read at once, after
            // the question for its frames (the page answers in turn).
            std::shared_ptr<EarlyRead> early;
            const QString topFrame = m_attachment->topFrameId;
            if (!topFrame.isEmpty() && m_attachment->frameWorlds.contains(topFrame)) {
                early = std::make_shared<EarlyRead>();
                early->frameId = topFrame;
            }
            // A frame session whose tree request fails leaves an empty object, which readFrames
            // skips. Only the page session's failure is recorded, as an `error` entry.
            auto trees = std::make_shared<QList<QJsonObject>>(sessions.size());
            auto pending = std::make_shared<int>(int(sessions.size()));
            for (int i = 0; i < sessions.size(); ++i) {
                m_connection->send(
                    QStringLiteral("Page.getFrameTree"), {}, sessions[i],
                    [this, alive, done, mayRetry, sessions, trees, pending, i,
                     early](const Reply& r) {
                        if (alive.expired())
                            return;
                        if (r.ok)
                            (*trees)[i] = r.result.value(QStringLiteral("frameTree")).toObject();
                        else if (i == 0)
                            (*trees)[i] = {{QStringLiteral("error"), r.error}};
                        if (--*pending > 0)
                            return;
                        const QString failure =
                            trees->at(0).value(QStringLiteral("error")).toString();
                        if (!failure.isEmpty()) {
                            // A kept session may have ended with its page's
                            // document: attached again once.
                            if (mayRetry && pageLoss(failure) == PageLoss::Closed) {
                                m_attachment->sessionId.clear();
                                m_attachment->contextId = 0;
                                return snapshotFrames(done, false);
                            }
                            return done(failedSnapshot(failure));
                        }
                        readFrames(sessions, *trees, early, done);
                    });
            }
            // Sent after the frame-tree requests, so its reply comes after theirs on the same
            // session.
            if (early)
                readFrame(m_attachment->sessionId, topFrame, [early](const Reply& r) {
                    // Whichever of this reply and readFrames arrives second completes the read. If
                    // the reply comes first it is stored; if readFrames comes first it leaves
                    // `waiting`.
                    early->answered = true;
                    early->reply = r;
                    if (early->waiting)
                        early->waiting(r);
                });
        });
    });
}

// Reads one frame with the snapshot function through callKept, so the full script text is sent
// only when the frame's world does not hold it yet. The read has a 60-second timeout.
void Document::readFrame(const QString& sessionId, const QString& frameId,
                         std::function<void(const Reply&)> done) {
    const QJsonArray arguments{
        QJsonObject{{QStringLiteral("value"), pagescripts::snapshotArgument(evidenceWanted())}}};
    callKept(
        [this, sessionId, frameId, arguments](const QString& declaration,
                                              std::function<void(const Reply&)> called) {
            callInFrame(sessionId, frameId, declaration, arguments, 60000, called);
        },
        pagescripts::keptSnapshotFunction(), std::move(done));
}

// Flattens the trees into one list of frames with their parents, URLs and sessions, then reads
// each frame and merges the reads. For example, page tree T with child X, plus a frame-session
// tree Y whose parent is X, gives [T, X, Y]. The parents are {"", T, X}, so T and X take two calls
// each and Y one, and the countdown starts at 5.
void Document::readFrames(const QStringList& sessions, const QList<QJsonObject>& trees,
                          std::shared_ptr<EarlyRead> early,
                          std::function<void(formfill::Snapshot)> done) {
    struct Found {
        QString id, parentId, url, sessionId;
    };
    QList<Found> found;
    QString topId;
    // A std::function rather than a plain lambda, so that it can call itself for child frames.
    std::function<void(const QJsonObject&, const QString&, const QString&)> walk =
        [&](const QJsonObject& node, const QString& parentId, const QString& session) {
            const QJsonObject frame = node.value(QStringLiteral("frame")).toObject();
            const QString id = frame.value(QStringLiteral("id")).toString();
            // The fragment is stored apart from the URL in the frame tree, so the two are joined
            // to get the full address.
            found.append({id, parentId,
                          frame.value(QStringLiteral("url")).toString() +
                              frame.value(QStringLiteral("urlFragment")).toString(),
                          session});
            for (const QJsonValue& child : node.value(QStringLiteral("childFrames")).toArray())
                walk(child.toObject(), id, session);
        };
    for (int i = 0; i < sessions.size(); ++i) {
        const QJsonObject& tree = trees[i];
        if (!tree.contains(QStringLiteral("frame")))
            continue;
        QString parentId;
        // Only trees after the page's own are frame sessions; the page's root keeps an empty
        // parent.
        if (i > 0) {
            // An out-of-process frame's tree names its parent frame.
            parentId = tree.value(QStringLiteral("frame"))
                           .toObject()
                           .value(QStringLiteral("parentId"))
                           .toString();
            // A frame tree that names no parent is hung under the top frame.
            if (parentId.isEmpty())
                parentId = topId;
        }
        walk(tree, parentId, sessions[i]);
        // The first frame found from the page session's tree becomes the top; it is stored later
        // for early reads.
        if (i == 0)
            topId = found.isEmpty() ? QString() : found.first().id;
    }
    if (found.isEmpty())
        return done(failedSnapshot(QStringLiteral("the browser named no frame of the page")));
    QSet<QString> parents;
    for (const Found& f : std::as_const(found))
        parents.insert(f.parentId);
    // Rebuilt on every snapshot; writeFrame uses it to reach each frame through the session it was
    // read on.
    m_sessionOfFrame.clear();
    for (const Found& f : std::as_const(found))
        m_sessionOfFrame.insert(f.id, f.sessionId);
    m_attachment->topFrameId = topId;

    auto reads = std::make_shared<QList<pageframes::FrameRead>>();
    // Each frame is read by one call, two for a frame with frames in it.
    auto pending = std::make_shared<int>(0);
    for (const Found& f : std::as_const(found)) {
        reads->append({f.id, f.parentId, f.url, {}, {}});
        *pending += parents.contains(f.id) ? 2 : 1;
    }
    // Runs once per finished call. The last call merges the reads in list order and keeps the
    // merged document stamp for writes. Once the document is gone, `done` is not called.
    auto finish = [this, alive = weak_from_this(), reads, pending, done] {
        if (--*pending > 0 || alive.expired())
            return;
        formfill::Snapshot merged = m_frames.merge(std::move(*reads));
        m_documentStamp = merged.documentStamp;
        done(std::move(merged));
    };
    for (int i = 0; i < found.size(); ++i) {
        const Found& f = found[i];
        const bool top = i == 0;
        auto readDone = [reads, i, top, finish](const Reply& r) {
            QString value, err;
            pageframes::FrameRead& read = (*reads)[i];
            // A top-frame failure or a page loss makes the frame's snapshot failed. Any other
            // error of a child frame is kept as its refusal instead.
            if (callResult(r, &value, &err))
                read.snapshot = pagescripts::parseSnapshot(value);
            else if (top || pageLoss(err) != PageLoss::None)
                read.snapshot = failedSnapshot(err);
            else
                read.refusal = err;
            finish();
        };
        // The early read is used only when it targeted this same top frame on this same session;
        // otherwise the frame is read again.
        if (top && early && early->frameId == f.id && f.sessionId == m_attachment->sessionId) {
            if (early->answered)
                readDone(early->reply);
            else
                early->waiting = readDone;
        } else {
            readFrame(f.sessionId, f.id, readDone);
        }
        // Frames that contain frames also report their owner elements, which the merge needs to
        // place the children. A failed owners call leaves them empty but still counts down.
        if (parents.contains(f.id))
            callInFrame(f.sessionId, f.id, pageframes::frameOwnersFunction(), {},
                        Connection::DefaultTimeoutMs, [reads, i, finish](const Reply& r) {
                            QString value, err;
                            if (callResult(r, &value, &err))
                                (*reads)[i].owners = pageframes::parseFrameOwners(value);
                            finish();
                        });
    }
}

// Calls `function` in the frame's own isolated world, creating one when none is kept. A kept world
// lost to navigation is dropped and the call is made once more, with `mayRetry` false. A failure
// to make the world is handed to `done` as that reply.
void Document::callInFrame(const QString& sessionId, const QString& frameId,
                           const QString& function, const QJsonArray& arguments, int timeoutMs,
                           std::function<void(const Reply&)> done, bool mayRetry) {
    if (!m_connection)
        return done({false, {}, QStringLiteral("not connected to the browser"), {}});
    auto call = [this, alive = weak_from_this(), sessionId, frameId, function, arguments, timeoutMs,
                 done, mayRetry](int context, bool reused) {
        if (alive.expired() || !m_connection)
            return;
        m_connection->send(
            QStringLiteral("Runtime.callFunctionOn"), callParams(function, context, arguments),
            sessionId,
            [this, alive, sessionId, frameId, function, arguments, timeoutMs, done, mayRetry,
             reused](const Reply& r) {
                if (alive.expired())
                    return;
                QString value, err;
                const PageLoss loss = callResult(r, &value, &err) ? PageLoss::None : pageLoss(err);
                if (reused && mayRetry && loss == PageLoss::Navigated) {
                    // The kept world went with the document it was made in.
                    m_attachment->frameWorlds.remove(frameId);
                    return callInFrame(sessionId, frameId, function, arguments, timeoutMs, done,
                                       false);
                }
                done(r);
            },
            timeoutMs);
    };
    // `frameWorlds.value` gives 0 for an unknown frame, and 0 counts as no world.
    if (const int context = m_attachment->frameWorlds.value(frameId))
        return call(context, true);
    m_connection->send(
        QStringLiteral("Page.createIsolatedWorld"),
        {{QStringLiteral("frameId"), frameId},
         {QStringLiteral("worldName"), pagescripts::isolatedWorldName()},
         {QStringLiteral("grantUniveralAccess"), false}},
        sessionId, [this, alive = weak_from_this(), frameId, call, done](const Reply& world) {
            if (alive.expired())
                return;
            if (!world.ok)
                return done(world);
            const int context = world.result.value(QStringLiteral("executionContextId")).toInt();
            // The world is kept only while the frame data still belongs to the current page
            // session; otherwise it is used once and not stored.
            if (m_attachment->framesOf == m_attachment->sessionId)
                m_attachment->frameWorlds.insert(frameId, context);
            call(context, false);
        });
}

// Hands the items to pageframes::writeInFrames, which splits them by the frames of the last
// snapshot and joins the per-frame results. The dialog texts gathered since the last write go into
// the joined result, and the list is emptied. A document already gone answers each frame with a
// failed write whose message says the window closed.
void Document::write(const QList<formfill::WriteItem>& items,
                     std::function<void(formfill::WriteResult)> done) {
    const std::weak_ptr<Document> alive = weak_from_this();
    pageframes::writeInFrames(
        m_frames, items,
        [this, alive](const pageframes::FrameWrite& frameWrite,
                      std::function<void(formfill::WriteResult)> written) {
            if (alive.expired())
                return written(
                    failedWrite(QStringLiteral("The window closed."), frameWrite.items.size()));
            writeFrame(frameWrite, std::move(written));
        },
        [this, alive, done](formfill::WriteResult joined) {
            if (!alive.expired())
                joined.pageMessages = std::exchange(m_pageMessages, {});
            done(joined);
        });
}

// Writes one frame's batch with the write function. The argument carries the snapshot's document
// stamp and the frame's read. For a top-frame write that failed because the document navigated,
// the target's current URL replaces the placeholder in `leftFor`.
void Document::writeFrame(const pageframes::FrameWrite& frameWrite,
                          std::function<void(formfill::WriteResult)> done) {
    using formfill::WriteResult;
    const QString argument =
        pagescripts::writeArgument(frameWrite.items, frameWrite.documentStamp, frameWrite.read);
    const qsizetype count = frameWrite.items.size();
    // An empty frame id means a write made without a frame split; it is handled as the top frame.
    const bool top = frameWrite.frameId.isEmpty() || m_frames.isTop(frameWrite.frameId);
    auto written = [this, alive = weak_from_this(), count, top, done](const Reply& r) {
        QString value, err;
        if (callResult(r, &value, &err))
            return done(pagescripts::parseWrite(value, count));
        WriteResult result = failedWrite(err, count);
        if (!top || result.leftFor.isEmpty() || alive.expired() || !m_connection)
            return done(result);
        // The document went while it was written: the page's address
        // now says where to.
        m_connection->send(QStringLiteral("Target.getTargetInfo"),
                           {{QStringLiteral("targetId"), m_targetId}}, {},
                           [result, done](const Reply& info) mutable {
                               const QString url = info.result.value(QStringLiteral("targetInfo"))
                                                       .toObject()
                                                       .value(QStringLiteral("url"))
                                                       .toString();
                               // An empty or failed answer keeps the "another page" placeholder.
                               if (!url.isEmpty())
                                   result.leftFor = url;
                               done(result);
                           });
    };
    const QJsonArray arguments{QJsonObject{{QStringLiteral("value"), argument}}};
    // Empty when the frame is unknown to the last snapshot, which sends the write through run()
    // into the document-level world.
    const QString session = m_sessionOfFrame.value(frameWrite.frameId);
    // Written before any snapshot: the page's top document, as it is.
    const QString frameId = frameWrite.frameId;
    callKept(
        [this, session, frameId, arguments](const QString& declaration,
                                            std::function<void(const Reply&)> called) {
            // Writes get a 60-second timeout, like reads.
            if (frameId.isEmpty() || session.isEmpty())
                run(declaration, arguments, 60000, called);
            else
                callInFrame(session, frameId, declaration, arguments, 60000, called);
        },
        pagescripts::keptWriteFunction(), written);
}

// For an owned attachment, asks the browser to detach the session, without waiting for the reply.
// The session and world are then cleared, and syncFrames drops frame data that belonged to the old
// session.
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
    m_attachment->syncFrames();
}

} // namespace cdp
