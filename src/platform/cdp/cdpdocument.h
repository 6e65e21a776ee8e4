// A page's document over the DevTools Protocol. Reading attaches a session
// to the page, makes an isolated world in its top frame and takes the
// snapshot there; writing sends one batch into the same world. A page the
// browser tracks stays attached, with its world, from one fill to the next,
// so that a fill is one snapshot and one write; a document of its own
// detaches when it is closed.
#pragma once

#include "platform/browsers/websocketconnection.h"
#include "platform/filldocument.h"
#include "platform/framemerge.h"

#include <QJsonArray>
#include <QPointer>
#include <QSet>
#include <memory>

namespace cdp {

class Connection;
using Reply = browsers::Reply;

// The value a Runtime.callFunctionOn reply carries: true with the value's
// text in `value`, or false with the failed command's error or the page's
// exception in `error`.
bool callResult(const Reply& reply, QString* value, QString* error);

// A session the browser attached to an out-of-process frame of the page
// (a frame of another site), under the session of its parent's process.
struct FrameSession {
    QString sessionId;
    QString parentSessionId;
};

// What a document holds in its page: a flat session and the isolated world
// made in it (0: none yet). Shared by the documents of one tracked page.
struct PageAttachment {
    PageAttachment() = default;
    PageAttachment(const PageAttachment&) = delete;
    PageAttachment& operator=(const PageAttachment&) = delete;
    ~PageAttachment() { QObject::disconnect(frameWatch); }

    QString sessionId;
    int contextId = 0;

    // The page's frames: the sessions of its out-of-process frames, the
    // sessions told to attach to their frames, and the isolated world of
    // each frame. They belong to the page session `framesOf`.
    QString framesOf;
    QList<FrameSession> frameSessions;
    QSet<QString> autoAttaching;
    QHash<QString, int> frameWorlds;
    QMetaObject::Connection frameWatch;
    // The top frame as the last snapshot found it: read again while the
    // frame tree is asked for.
    QString topFrameId;

    bool hasFrameSession(const QString& id) const;
    // Forgets the frames when the page session is not the one they came with.
    void syncFrames();
};

// Made with std::make_shared: replies that arrive after the document is gone
// are dropped.
class Document final : public formfill::FillDocument,
                       public std::enable_shared_from_this<Document> {
public:
    // With `kept`, the document uses the page's attachment that its owner
    // keeps (and ends); without, it attaches for itself and detaches on
    // close.
    Document(Connection& connection, QString targetId,
             std::shared_ptr<PageAttachment> kept = nullptr);
    ~Document() override;

    void snapshot(std::function<void(formfill::Snapshot)> done) override;
    void write(const QList<formfill::WriteItem>& items,
               std::function<void(formfill::WriteResult)> done) override;
    void close() override;

    // Runs `expression`'s value as a function in the isolated world with
    // the JSON text `argument`, and hands back the JSON text it returns.
    // For tools that read a page back.
    void callInWorld(const QString& functionDeclaration, const QString& argument,
                     std::function<void(bool ok, QString result)> done);

private:
    // Runs `function` in the world with `arguments`. A world or session
    // kept from before that has gone with its document (the page navigated,
    // or the session ended) is made again once.
    void run(const QString& function, const QJsonArray& arguments, int timeoutMs,
             std::function<void(const Reply&)> done, bool mayRetry = true);
    // `done` learns whether the world was made for this call or kept.
    void prepare(std::function<void(bool ok, QString error, bool reused)> done);
    void createWorld(const QString& frameId, bool askFrameTreeOnFailure,
                     std::function<void(bool ok, QString error)> done);
    void createWorldInTopFrame(std::function<void(bool ok, QString error)> done);

    // A message the page opened (alert, confirm, prompt) holds every call
    // into the page until it is answered: it is dismissed at once, and its
    // text kept for the next write's result.
    void dismissDialog(const QJsonObject& params, const QString& sessionId);

    // Attaches the page session when there is none.
    void attachSession(std::function<void(bool ok, QString error)> done);
    // Tells every session of the page, the frames' too, to attach to the
    // out-of-process frames in it, until no session is left untold.
    void attachFrameSessions(std::function<void()> done);
    void watchFrameSessions();
    // Reads every frame of the page, each in a world of its own.
    void snapshotFrames(std::function<void(formfill::Snapshot)> done, bool mayRetry);
    // The reading of the top frame started before its frame tree came.
    struct EarlyRead {
        QString frameId;
        bool answered = false;
        Reply reply;
        std::function<void(const Reply&)> waiting;
    };
    void readFrames(const QStringList& sessions, const QList<QJsonObject>& trees,
                    std::shared_ptr<EarlyRead> early, std::function<void(formfill::Snapshot)> done);
    // Reads one frame with the snapshot function.
    void readFrame(const QString& sessionId, const QString& frameId,
                   std::function<void(const Reply&)> done);
    // Runs `function` in the isolated world of `frameId`, made when there is
    // none yet and made again once when the kept one went with its document.
    void callInFrame(const QString& sessionId, const QString& frameId, const QString& function,
                     const QJsonArray& arguments, int timeoutMs,
                     std::function<void(const Reply&)> done, bool mayRetry = true);
    void writeFrame(const pageframes::FrameWrite& write,
                    std::function<void(formfill::WriteResult)> done);

    QPointer<Connection> m_connection;
    QString m_targetId;
    std::shared_ptr<PageAttachment> m_attachment;
    bool m_ownsAttachment = true;
    QMetaObject::Connection m_dialogWatch;
    QStringList m_pageMessages;
    QString m_documentStamp;         // of the last snapshot: the write goes to that document only
    pageframes::FrameMerge m_frames; // of the last snapshot
    QHash<QString, QString> m_sessionOfFrame; // frame id -> the session that reaches it
};

} // namespace cdp
