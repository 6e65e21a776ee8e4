// A page's document over WebDriver BiDi. Every call runs one page function
// with script.callFunction in a sandbox realm of the page's top-level
// browsing context: the realm shares the page's DOM but none of its
// scripts. A snapshot and a batch write cost one round trip each.
#pragma once

#include "platform/filldocument.h"
#include "platform/framemerge.h"
#include "platform/pagescripts.h"

#include <QJsonObject>
#include <QPointer>
#include <QSet>
#include <memory>

namespace bidi {

class Connection;

class Document final : public formfill::FillDocument,
                       public std::enable_shared_from_this<Document> {
public:
    Document(Connection& connection, QString context);
    ~Document() override;

    void snapshot(std::function<void(formfill::Snapshot)> done) override;
    void write(const QList<formfill::WriteItem>& items,
               std::function<void(formfill::WriteResult)> done) override;

    // Runs `functionDeclaration` in the sandbox with the JSON text
    // `argument` (none when null), and hands back the JSON text it returns
    // or, when it fails, the reason.
    void callInWorld(const QString& functionDeclaration, const QString& argument,
                     std::function<void(bool ok, QString result)> done, int timeoutMs = 10000);

private:
    // As callInWorld, with a failure's text marked when the page closed or
    // navigated away.
    void call(const QString& functionDeclaration, const QString& argument,
              std::function<void(bool ok, QString result)> done, int timeoutMs);
    // The same in the sandbox of the browsing context `context`, a frame's.
    // Runs a function the realm keeps once sent (see pagescripts::keptFunction):
    // its short call first, its whole text only when the realm lacks it.
    void callKeptIn(const QString& context, const pagescripts::KeptFunction& kept,
                    const QString& argument, std::function<void(bool ok, QString result)> done,
                    int timeoutMs);
    void callIn(const QString& context, const QString& functionDeclaration, const QString& argument,
                std::function<void(bool ok, QString result)> done, int timeoutMs);

    // The top document's snapshot, a crashed page told from a navigated one.
    void snapshotTop(std::function<void(formfill::Snapshot)> done);
    void writeFrame(const pageframes::FrameWrite& write,
                    std::function<void(formfill::WriteResult)> done);
    void writeTop(const pageframes::FrameWrite& write,
                  std::function<void(formfill::WriteResult)> done);

    // A message the page opened (alert, confirm, prompt): Firefox dismisses
    // it by itself unless told otherwise; one it leaves open is dismissed
    // here. Its text is kept for the next write's result.
    void notePrompt(const QJsonObject& params);
    // Asks the page where it is after the realm of a call went: a crashed
    // tab shows the browser's own page, where no script runs; a navigated
    // one gives its new address. An empty page is asked again, a few times.
    void afterRealmLost(std::function<void(bool crashed, QString address)> done,
                        int triesLeft = 20);

    QPointer<Connection> m_connection;
    QString m_context;
    QMetaObject::Connection m_promptWatch;
    QStringList m_pageMessages;
    QString m_documentStamp;         // of the last snapshot: the write goes to that document only
    pageframes::FrameMerge m_frames; // of the last snapshot
    QSet<QString> m_frameContexts;   // the page's frames, as the last snapshot found them
};

} // namespace bidi
