// A page's document over the DevTools Protocol. Reading attaches a session
// to the page, makes an isolated world in its top frame and takes the
// snapshot there; writing sends one batch into the same world; closing
// detaches. A page costs the same few round trips whatever its size.
#pragma once

#include "platform/browsers/websocketconnection.h"
#include "platform/filldocument.h"

#include <QPointer>
#include <memory>

namespace cdp {

class Connection;
using Reply = browsers::Reply;

// The value a Runtime.callFunctionOn reply carries: true with the value's
// text in `value`, or false with the failed command's error or the page's
// exception in `error`.
bool callResult(const Reply& reply, QString* value, QString* error);

// Made with std::make_shared: replies that arrive after the document is gone
// are dropped.
class Document final : public formfill::FillDocument,
                       public std::enable_shared_from_this<Document> {
public:
    Document(Connection& connection, QString targetId);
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
    void prepare(std::function<void(bool ok, QString error)> done);
    void createWorld(const QString& frameId, bool askFrameTreeOnFailure,
                     std::function<void(bool ok, QString error)> done);
    void createWorldInTopFrame(std::function<void(bool ok, QString error)> done);

    QPointer<Connection> m_connection;
    QString m_targetId;
    QString m_sessionId;
    int m_contextId = 0;
};

} // namespace cdp
