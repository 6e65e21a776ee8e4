// The browser backend over WebDriver BiDi, for Firefox: one connection and
// one session for the whole run (Firefox serves a single session at a
// time), the top-level browsing contexts of every window followed through
// events, and page documents read and filled in a sandbox realm.
#pragma once

#include "platform/bidi/bidiconnection.h"
#include "platform/browserbackend.h"

#include <QTimer>

namespace bidi {

class Browser final : public formfill::BrowserBackend {
    Q_OBJECT
public:
    explicit Browser(QObject* parent = nullptr);
    // Sends the session's end if stop() was not called, without waiting for
    // its answer: a holder that means to leave calls stop() and waits for
    // `stopped` first.
    ~Browser() override;

    // Connects to the WebDriver BiDi server at `url`, starts a session,
    // reports the open pages (`pageAdded`, in the browser's order) and
    // emits `ready`. When it cannot, `unreachable` tells why; a lost
    // connection gives `connectionLost`. Trying again is the caller's to
    // decide.
    void start(const QUrl& url);
    // Ends the session and the connection; no retries follow. `stopped`
    // follows once Firefox has answered the session's end (or did not in
    // time) and the connection is closed.
    void stop() override;
    // The last start was refused because another program holds Firefox's
    // one remote-control session.
    bool sessionTaken() const { return m_sessionTaken; }
    // The connection, for callers that need protocol calls of their own.
    Connection& connection() { return m_connection; }

    void refreshPages(std::function<void()> done) override;
    std::shared_ptr<formfill::FillDocument> document(const QString& targetId) override;
    void activate(const QString& targetId, std::function<void()> done) override;

private:
    // How long session.new may take before the browser counts as not answering.
    static constexpr int SessionTimeoutMs = 60000;
    // How long the end of a session, and the answer to a session.new that
    // is to end at once, are waited for.
    static constexpr int SessionEndTimeoutMs = 3000;

    // Opens the connection to m_url.
    void openConnection();
    void onOpened();
    void onClosed(const QString& reason, bool wasOpen, bool nobodyListening);
    void onEvent(const QString& method, const QJsonObject& params);
    void fail(const QString& reason);
    void listPages();
    // Reads title and address of `ids` in the pages, one script call each,
    // all sent at once; `done` runs when every answer is in.
    void readPages(const QStringList& ids, std::function<void()> done);
    // Ends the session (when one is open), then closes the connection;
    // `then` runs once that is done, never from inside this call.
    void endSession(std::function<void()> then = {});
    // The part of endSession that needs no answer to session.new.
    void closeSession(std::function<void()> then);

    Connection m_connection;
    QUrl m_url;
    bool m_stopped = true;
    bool m_sessionTaken = false;
    bool m_sessionActive = false;
    // session.new is sent and not answered yet.
    bool m_sessionAsked = false;
    // The session is to end once session.new is answered; then m_afterEnd
    // runs.
    bool m_endAsked = false;
    std::function<void()> m_afterEnd;
    int m_opens = 0; // connections opened so far
    // Answers that come in while this object is torn down find it gone.
    std::shared_ptr<int> m_life = std::make_shared<int>(0);
};

// The plain-words reason given when another program holds the session.
QString sessionTakenMessage();

} // namespace bidi
