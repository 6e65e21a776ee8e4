/*
 * Runs scripts for one browsing context over the BiDi connection, in the program's sandbox, to
 * read and fill its top document and every nested frame. Every script call goes through callIn;
 * callKeptIn adds a retry that installs a kept function the page does not hold yet. Failed replies
 * are tagged with a mark (closed, navigated, parent process), which failedSnapshot and failedWrite
 * turn into statuses and outcomes. When a realm is lost, afterRealmLost reads the address to tell
 * a navigation from a content-process crash. Prompts opened in the context or its frames are
 * collected while the Document lives and handed out with the next write's result.
 */
#include "platform/bidi/bididocument.h"

#include "platform/bidi/bidiconnection.h"
#include "platform/bidi/scriptresult.h"
#include "platform/pagescripts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <utility>

namespace bidi {
namespace {

// A failure's own marker at the start of its text, so that the snapshot and
// write can tell a closed, navigated or crashed page from other failures.
const QLatin1String ClosedMark("closed:");
// A realm that went with its document: the page navigated or reloaded since it was read.
const QLatin1String NavigatedMark("navigated:");
// The browser's own page now fills the tab, so no script can run there at all.
const QLatin1String ParentProcessMark("parent process:");

// What a failed command says of the page: gone, showing another document,
// shown by the browser itself, or neither. A tab whose content process
// crashed loses its realm as a navigating one does, then shows the
// browser's own page, where no script runs.
QString failureText(const Reply& reply) {
    // Checked first: a destroyed context outranks any text the error also carries.
    if (reply.code == Connection::contextGoneError())
        return ClosedMark + reply.error;
    // Matches the browser's wording; the other branches work on error texts and codes the same
    // way.
    if (reply.error.contains(QLatin1String("not supported for parent process browsing contexts")))
        return ParentProcessMark + reply.error;
    // The realm went with the document it belonged to.
    if (reply.error.contains(QLatin1String("destroyed")) ||
        reply.error.contains(QLatin1String("discarded")) ||
        reply.error.contains(QLatin1String("no such realm")) ||
        reply.code == QLatin1String("no such handle"))
        return NavigatedMark + reply.error;
    // Unmarked, so callers treat it as a plain failure with its words shown as they are.
    return reply.error;
}

// Strips the mark and picks the status: closed gives Closed, navigated gives NoDocument, parent
// process and unmarked texts stay Failed.
formfill::Snapshot failedSnapshot(QString error) {
    using formfill::Snapshot;
    Snapshot s;
    s.status = Snapshot::Status::Failed;
    // A parent-process page without a crash check stays an ordinary failure; snapshotTop upgrades
    // it to a crash only through afterRealmLost.
    if (error.startsWith(ParentProcessMark)) {
        error = error.mid(ParentProcessMark.size());
    } else if (error.startsWith(ClosedMark)) {
        s.status = Snapshot::Status::Closed;
        error = error.mid(ClosedMark.size());
    } else if (error.startsWith(NavigatedMark)) {
        s.status = Snapshot::Status::NoDocument;
        error = error.mid(NavigatedMark.size());
    }
    // An empty text (a call that failed without words) still gives the user a full sentence.
    s.error = QStringLiteral("The page could not be read: %1.")
                  .arg(error.isEmpty() ? QStringLiteral("the browser did not run the script "
                                                        "that reads it")
                                       : error);
    return s;
}

// `count` is the number of items in the batch, so each marked case gives one outcome per item.
formfill::WriteResult failedWrite(const QString& error, qsizetype count) {
    using formfill::WriteOutcome;
    formfill::WriteResult result;
    if (error.startsWith(ClosedMark)) {
        // The page went away since it was read: nothing of the batch
        // belongs to it any more.
        result.closed = true;
        result.outcomes = QList<WriteOutcome>(count, WriteOutcome::Moved);
        return result;
    }
    // The page was read, so it showed a document of its own: now that the
    // browser shows its own page there, the content process crashed.
    if (error.startsWith(ParentProcessMark))
        return {false, false, formfill::pageCrashedMessage(), {}};
    if (error.startsWith(NavigatedMark)) {
        // Only a placeholder: writeTop may replace it with the real address read after the realm
        // went.
        result.leftFor = QStringLiteral("another page");
        result.outcomes = QList<WriteOutcome>(count, WriteOutcome::Left);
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

// Where the page is after its realm went: its address (true), or why no
// script runs there (false, the failure's text with its mark).
const QLatin1String
    AddressFunction("function () { return JSON.stringify(String(location.href)); }");

} // namespace

Document::Document(Connection& connection, QString context)
    : m_connection(&connection)
    , m_context(std::move(context)) {
    // The connection, not this object, is the connect context, so the destructor must disconnect
    // by hand before the captured `this` dangles.
    m_promptWatch =
        QObject::connect(&connection, &Connection::eventReceived, &connection,
                         [this](const QString& method, const QJsonObject& params) {
                             if (method != QLatin1String("browsingContext.userPromptOpened"))
                                 return;
                             const QString where =
                                 params.value(QStringLiteral("context")).toString();
                             // m_frameContexts is refilled by each snapshot, so prompts from
                             // frames are seen only after the page has been read once.
                             if (where == m_context || m_frameContexts.contains(where))
                                 notePrompt(params);
                         });
}

Document::~Document() {
    QObject::disconnect(m_promptWatch);
}

void Document::notePrompt(const QJsonObject& params) {
    // Every prompt's message is kept for the fill's notes, whatever its handler.
    m_pageMessages.append(params.value(QStringLiteral("message")).toString());
    // Only prompts the browser leaves open (handler "ignore") are dismissed here; others the
    // browser has already handled.
    if (params.value(QStringLiteral("handler")).toString() != QLatin1String("ignore"))
        return;
    m_connection->send(QStringLiteral("browsingContext.handleUserPrompt"),
                       {{QStringLiteral("context"), params.value(QStringLiteral("context"))},
                        {QStringLiteral("accept"), false}},
                       [](const Reply&) {});
}

// For callers outside the fill: failures reach them with the mark stripped, since only this file
// reads the marks.
void Document::callInWorld(const QString& functionDeclaration, const QString& argument,
                           std::function<void(bool ok, QString result)> done, int timeoutMs) {
    call(
        functionDeclaration, argument,
        [done](bool ok, QString text) {
            if (!ok) {
                for (const QLatin1String mark : {ClosedMark, NavigatedMark, ParentProcessMark})
                    if (text.startsWith(mark))
                        text = text.mid(mark.size());
            }
            done(ok, text);
        },
        timeoutMs);
}

void Document::call(const QString& functionDeclaration, const QString& argument,
                    std::function<void(bool ok, QString result)> done, int timeoutMs) {
    callIn(m_context, functionDeclaration, argument, std::move(done), timeoutMs);
}

void Document::callIn(const QString& context, const QString& functionDeclaration,
                      const QString& argument, std::function<void(bool ok, QString result)> done,
                      int timeoutMs) {
    if (!m_connection) {
        done(false, QStringLiteral("not connected to the browser"));
        return;
    }
    QJsonArray arguments;
    // A null argument sends an empty argument list, while an empty but non-null string is still
    // passed as one argument.
    if (!argument.isNull())
        arguments.append(stringArgument(argument));
    const QJsonObject params{
        {QStringLiteral("functionDeclaration"), functionDeclaration},
        {QStringLiteral("awaitPromise"), false},
        {QStringLiteral("target"),
         QJsonObject{{QStringLiteral("context"), context},
                     {QStringLiteral("sandbox"), pagescripts::isolatedWorldName()}}},
        {QStringLiteral("arguments"), arguments},
        {QStringLiteral("resultOwnership"), QStringLiteral("none")}};
    // Passing `context` as the scope makes the call fail at once when that context is destroyed,
    // rather than waiting for its time-out.
    m_connection->send(
        QStringLiteral("script.callFunction"), params,
        [done](const Reply& r) {
            // Protocol failures are marked; a script that ran but reported an error is passed
            // through unmarked.
            if (!r.ok)
                return done(false, failureText(r));
            const ScriptResult result = scriptResult(r.result);
            done(result.ok, result.ok ? result.value : result.error);
        },
        context, timeoutMs);
}

// Calls the function kept in the page; when the page answers that it holds none (a fresh
// document), the install variant is called once with the same argument.
void Document::callKeptIn(const QString& context, const pagescripts::KeptFunction& kept,
                          const QString& argument,
                          std::function<void(bool ok, QString result)> done, int timeoutMs) {
    callIn(
        context, kept.call, argument,
        [this, alive = weak_from_this(), context, install = kept.install, argument, done,
         timeoutMs](bool ok, QString text) {
            // The install runs only after a successful answer carrying exactly the not-kept mark,
            // and only while the Document is still alive.
            if (ok && text == pagescripts::notKeptMark() && !alive.expired())
                return callIn(context, install, argument, done, timeoutMs);
            done(ok, text);
        },
        timeoutMs);
}

// Reads the top document; a lost realm is checked for a crash, which changes the error shown to
// the user.
void Document::snapshotTop(std::function<void(formfill::Snapshot)> done) {
    callKeptIn(
        m_context, pagescripts::keptSnapshotFunction(),
        pagescripts::snapshotArgument(evidenceWanted()),
        [this, alive = weak_from_this(), done](bool ok, QString text) {
            if (ok) {
                return done(pagescripts::parseSnapshot(text));
            }
            // Only a navigated failure can hide a crash; closed, parent-process and other failures
            // are final.
            if (!text.startsWith(NavigatedMark) || alive.expired())
                return done(failedSnapshot(text));
            afterRealmLost([done, text](bool crashed, const QString&) {
                if (!crashed)
                    return done(failedSnapshot(text));
                formfill::Snapshot s;
                s.status = formfill::Snapshot::Status::Failed;
                s.error = formfill::pageCrashedMessage();
                done(s);
            });
        },
        60000);
}

// Writes one batch into the top document; results that look like a move to an empty page are
// checked for a crash first.
void Document::writeTop(const pageframes::FrameWrite& frameWrite,
                        std::function<void(formfill::WriteResult)> done) {
    const qsizetype count = frameWrite.items.size();
    callKeptIn(
        m_context, pagescripts::keptWriteFunction(),
        pagescripts::writeArgument(frameWrite.items, frameWrite.documentStamp, frameWrite.read),
        [this, alive = weak_from_this(), done, count](bool ok, QString text) {
            // Firefox sends a call whose content process died to the empty
            // page the tab shows next: a page that left for an empty page
            // may have crashed.
            formfill::WriteResult result =
                ok ? pagescripts::parseWrite(text, count) : failedWrite(text, count);
            // Goes on only when a successful write reports leaving for about:blank, or a failed
            // one set leftFor (the navigated mark); everything else is final.
            if (alive.expired() ||
                (ok ? result.leftFor != QLatin1String("about:blank") : result.leftFor.isEmpty()))
                return done(result);
            afterRealmLost([result, done](bool crashed, const QString& address) mutable {
                if (crashed)
                    return done({false, false, formfill::pageCrashedMessage(), {}});
                // Replaces the "another page" placeholder with the address the tab shows now.
                if (!address.isEmpty())
                    result.leftFor = address;
                done(result);
            });
        },
        60000);
}

// Reads the top document and every nested frame at the same time, then merges the reads through
// m_frames, which later writes use to route items.
void Document::snapshot(std::function<void(formfill::Snapshot)> done) {
    // The top document is read at once, its frames as soon as the browser
    // names them.
    struct Reading {
        QList<pageframes::FrameRead> frames;
        // Shared countdown: every answer calls finish, and the merge runs when it reaches zero.
        int pending = 2; // the top document and the tree of frames
    };
    auto reading = std::make_shared<Reading>();
    reading->frames.append({m_context, {}, {}, {}, {}});
    // Each answer calls finish once; the last one merges and keeps the document stamp, unless the
    // Document is gone.
    auto finish = [this, alive = weak_from_this(), reading, done] {
        if (--reading->pending > 0 || alive.expired())
            return;
        formfill::Snapshot merged = m_frames.merge(std::move(reading->frames));
        m_documentStamp = merged.documentStamp;
        done(std::move(merged));
    };
    snapshotTop([reading, finish](formfill::Snapshot s) {
        reading->frames[0].snapshot = std::move(s);
        finish();
    });
    // Without a connection snapshotTop has already failed at once, so this finish brings the count
    // to zero and an empty top read is merged.
    if (!m_connection)
        return finish();
    m_connection->send(
        QStringLiteral("browsingContext.getTree"), {{QStringLiteral("root"), m_context}},
        [this, alive = weak_from_this(), reading, finish](const Reply& r) {
            if (alive.expired())
                return;
            // A failed getTree has no contexts; at(0) then gives an empty object, so no frames are
            // read and only the top remains.
            const QJsonObject top =
                r.result.value(QStringLiteral("contexts")).toArray().at(0).toObject();
            const QJsonArray children = top.value(QStringLiteral("children")).toArray();
            // Refilled each read so the prompt watch follows the frames the page has now.
            m_frameContexts.clear();
            QList<int> withFrames;
            if (!children.isEmpty())
                withFrames << 0;
            // Captures by reference, itself included; this is safe because the walk finishes
            // before the callback returns.
            std::function<void(const QJsonArray&, const QString&)> walk =
                [&](const QJsonArray& list, const QString& parent) {
                    for (const QJsonValue& v : list) {
                        const QJsonObject c = v.toObject();
                        const QString id = c.value(QStringLiteral("context")).toString();
                        m_frameContexts.insert(id);
                        const QJsonArray grandChildren =
                            c.value(QStringLiteral("children")).toArray();
                        // Records the index this frame is about to take, so its owner elements are
                        // asked for below.
                        if (!grandChildren.isEmpty())
                            withFrames << int(reading->frames.size());
                        reading->frames.append(
                            {id, parent, c.value(QStringLiteral("url")).toString(), {}, {}});
                        walk(grandChildren, id);
                    }
                };
            walk(children, m_context);
            // Adds one count per frame read and one per owner lookup. Example: top with frames c1
            // (holding g1) and c2 gives frames [top, c1, g1, c2] and withFrames [0, 1], so 3 + 2 =
            // 5 are added.
            reading->pending += int(reading->frames.size() - 1 + withFrames.size());
            const QString argument = pagescripts::snapshotArgument(evidenceWanted());
            for (int i = 1; i < reading->frames.size(); ++i)
                callKeptIn(
                    reading->frames[i].id, pagescripts::keptSnapshotFunction(), argument,
                    [reading, i, finish](bool ok, QString text) {
                        // Frames are indexed by i; the list no longer grows at this point, so the
                        // reference stays valid.
                        pageframes::FrameRead& read = reading->frames[i];
                        // A closed or navigated frame counts as a failed read; other failures are
                        // kept as the frame's refusal text instead of a snapshot.
                        if (ok)
                            read.snapshot = pagescripts::parseSnapshot(text);
                        else if (text.startsWith(ClosedMark) || text.startsWith(NavigatedMark))
                            read.snapshot = failedSnapshot(text);
                        else
                            read.refusal = text;
                        finish();
                    },
                    60000);
            // Asks each document that holds frames which elements own them, so the merge can place
            // frame fields on the page.
            for (const int i : std::as_const(withFrames))
                callIn(
                    reading->frames[i].id, pageframes::frameOwnersFunction(), QString(),
                    [reading, i, finish](bool ok, QString text) {
                        // A failed lookup leaves the owners empty but still counts down.
                        if (ok)
                            reading->frames[i].owners = pageframes::parseFrameOwners(text);
                        finish();
                    },
                    10000);
            // The getTree answer's own count, from the initial two.
            finish();
        },
        m_context);
}

// Splits the items by frame through the frame map from the last snapshot, writes each part and
// joins the results.
void Document::write(const QList<formfill::WriteItem>& items,
                     std::function<void(formfill::WriteResult)> done) {
    const std::weak_ptr<Document> alive = weak_from_this();
    pageframes::writeInFrames(
        m_frames, items,
        [this, alive](const pageframes::FrameWrite& frameWrite,
                      std::function<void(formfill::WriteResult)> written) {
            // Without the Document every item is reported through an unmarked failure rather than
            // a call on a dead object.
            if (alive.expired())
                return written(
                    failedWrite(QStringLiteral("The window closed."), frameWrite.items.size()));
            writeFrame(frameWrite, std::move(written));
        },
        [this, alive, done](formfill::WriteResult joined) {
            // Hands out the prompts gathered since the last write and empties the list, so each
            // message is reported once.
            if (!alive.expired())
                joined.pageMessages = std::exchange(m_pageMessages, {});
            done(joined);
        });
}

void Document::writeFrame(const pageframes::FrameWrite& frameWrite,
                          std::function<void(formfill::WriteResult)> done) {
    // Items with no frame id belong to the top document and take the crash-aware path.
    if (frameWrite.frameId.isEmpty() || m_frames.isTop(frameWrite.frameId))
        return writeTop(frameWrite, std::move(done));
    // Nested frames are written without the crash check: a failure simply gives that frame's
    // marked outcomes.
    const qsizetype count = frameWrite.items.size();
    callKeptIn(
        frameWrite.frameId, pagescripts::keptWriteFunction(),
        pagescripts::writeArgument(frameWrite.items, frameWrite.documentStamp, frameWrite.read),
        [done, count](bool ok, QString text) {
            done(ok ? pagescripts::parseWrite(text, count) : failedWrite(text, count));
        },
        60000);
}

// Reads where the page is now. A failed read means a crash only when it carries the parent-process
// mark; otherwise the address is returned.
void Document::afterRealmLost(std::function<void(bool crashed, QString address)> done,
                              int triesLeft) {
    call(
        AddressFunction, QString(),
        [this, alive = weak_from_this(), done, triesLeft](bool ok, QString text) {
            // The address stays empty, so writeTop keeps its placeholder in this case.
            if (!ok)
                return done(text.startsWith(ParentProcessMark), QString());
            // The script returns a JSON string; wrapping it in brackets parses it as a one-element
            // array.
            const QString address = QJsonDocument::fromJson(QByteArray("[") + text.toUtf8() + "]")
                                        .array()
                                        .at(0)
                                        .toString();
            // A crashed tab shows an empty page first, and the browser's
            // own page for crashed tabs a moment later.
            if (address != QLatin1String("about:blank") || triesLeft <= 0 || alive.expired() ||
                !m_connection)
                return done(false, address);
            // The timer belongs to the connection, so a retry is dropped if the connection goes;
            // each retry uses one less try.
            QTimer::singleShot(250, m_connection.data(), [this, alive, done, triesLeft] {
                if (!alive.expired())
                    afterRealmLost(done, triesLeft - 1);
            });
        },
        10000);
}

} // namespace bidi
