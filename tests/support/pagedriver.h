// The user's side of an end-to-end test, for either browser: opening,
// reading and closing pages. Chromium is driven through a DevTools
// connection of the test's own. Firefox serves one WebDriver BiDi session at
// a time, so its driver either shares the connection of the backend under
// test, or takes a session of its own for each step and ends it again (for
// the moments when no backend holds one).
#pragma once

#include "browserprocess.h"
#include "cdptesthelpers.h"
#include "platform/bidi/bidiconnection.h"
#include "platform/bidi/bididocument.h"
#include "platform/browsers/anybrowser.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <memory>

class PageDriver {
public:
    virtual ~PageDriver() = default;
    // Opens `url` in a new tab and waits until it has loaded; its page id.
    virtual QString openPage(const QUrl& url) = 0;
    virtual void closePage(const QString& id) = 0;
    // Runs `function` in the page's isolated world; its JSON text, or
    // "ERROR: ..." when it failed.
    virtual QString inPage(const QString& id, const QString& function,
                           const QString& argument = QString()) = 0;
    // The id of a page that shows `title`; empty when none does.
    virtual QString pageWithTitle(const QString& title) = 0;

    // Asks again and again, one question at a time: the question itself
    // runs the event loop.
    bool waitForTitle(const QString& title) {
        QDeadlineTimer deadline(15000);
        while (!deadline.hasExpired()) {
            if (!pageWithTitle(title).isEmpty())
                return true;
            spinUntil([] { return false; }, 50);
        }
        return false;
    }
};

class CdpPageDriver final : public PageDriver {
public:
    explicit CdpPageDriver(const QUrl& webSocket) {
        m_ok = openConnection(m_connection, webSocket);
    }
    bool ok() const { return m_ok; }
    cdp::Connection& connection() { return m_connection; }

    QString openPage(const QUrl& url) override { return ::openPage(m_connection, url); }
    void closePage(const QString& id) override { ::closePage(m_connection, id); }
    QString inPage(const QString& id, const QString& function, const QString& argument) override {
        return ::inPage(m_connection, id, function, argument);
    }
    QString pageWithTitle(const QString& title) override {
        return ::pageWithTitle(m_connection, title);
    }

private:
    cdp::Connection m_connection;
    bool m_ok = false;
};

inline bidi::Reply bidiCall(bidi::Connection& c, const QString& method,
                            const QJsonObject& params = {},
                            int timeoutMs = bidi::Connection::DefaultTimeoutMs) {
    bool finished = false;
    bidi::Reply reply;
    c.send(
        method, params,
        [&](const bidi::Reply& r) {
            reply = r;
            finished = true;
        },
        {}, timeoutMs);
    spinUntil([&] { return finished; }, timeoutMs + 5000);
    return reply;
}

class BiDiPageDriver final : public PageDriver {
public:
    // Uses `shared`, whose session the backend under test holds.
    explicit BiDiPageDriver(bidi::Connection& shared)
        : m_connection(&shared) {}
    // Takes a session of its own at `webSocket` for each step.
    explicit BiDiPageDriver(const QUrl& webSocket)
        : m_own(std::make_unique<bidi::Connection>())
        , m_connection(m_own.get())
        , m_webSocket(webSocket) {}

    // With a session of its own per step, the pages are named by a token
    // kept in window.name: Firefox gives browsing contexts new ids in every
    // session.
    QString openPage(const QUrl& url) override {
        QString id;
        withSession([&] {
            id = bidiCall(*m_connection, QStringLiteral("browsingContext.create"),
                          {{QStringLiteral("type"), QStringLiteral("tab")}})
                     .result.value(QStringLiteral("context"))
                     .toString();
            if (id.isEmpty())
                return;
            bidiCall(*m_connection, QStringLiteral("browsingContext.navigate"),
                     {{QStringLiteral("context"), id},
                      {QStringLiteral("url"), url.toString()},
                      {QStringLiteral("wait"), QStringLiteral("complete")}});
            if (m_own) {
                const QString token = QStringLiteral("formhawk-test-%1").arg(++m_pages);
                call(id,
                     QStringLiteral("function (n) { window.name = n; return JSON.stringify(1); }"),
                     token);
                id = token;
            }
        });
        return id;
    }
    void closePage(const QString& id) override {
        withSession([&] {
            bidiCall(*m_connection, QStringLiteral("browsingContext.close"),
                     {{QStringLiteral("context"), contextOf(id)}});
        });
    }
    QString inPage(const QString& id, const QString& function, const QString& argument) override {
        QString result;
        withSession([&] { result = call(contextOf(id), function, argument); });
        return result;
    }
    QString pageWithTitle(const QString& title) override {
        QString found;
        withSession([&] {
            const QJsonArray contexts =
                bidiCall(*m_connection, QStringLiteral("browsingContext.getTree"),
                         {{QStringLiteral("maxDepth"), 0}})
                    .result.value(QStringLiteral("contexts"))
                    .toArray();
            for (const QJsonValue& v : contexts) {
                const QString id = v.toObject().value(QStringLiteral("context")).toString();
                if (found.isEmpty() &&
                    call(id, QStringLiteral("function () { return JSON.stringify(document.title); "
                                            "}")) ==
                        QString::fromUtf8(
                            QJsonDocument(QJsonArray{title}).toJson(QJsonDocument::Compact))
                            .mid(1)
                            .chopped(1))
                    found = id;
            }
        });
        return found;
    }

private:
    // The context of this session that shows the page `id` names.
    QString contextOf(const QString& id) {
        if (!m_own)
            return id;
        const QString name = QString::fromUtf8(
            QJsonDocument(QJsonArray{id}).toJson(QJsonDocument::Compact).chopped(1).mid(1));
        for (const QJsonValue& v :
             bidiCall(*m_connection, QStringLiteral("browsingContext.getTree"),
                      {{QStringLiteral("maxDepth"), 0}})
                 .result.value(QStringLiteral("contexts"))
                 .toArray()) {
            const QString context = v.toObject().value(QStringLiteral("context")).toString();
            if (call(context,
                     QStringLiteral("function () { return JSON.stringify(window.name); }")) == name)
                return context;
        }
        return {};
    }
    QString call(const QString& id, const QString& function, const QString& argument = QString()) {
        auto doc = std::make_shared<bidi::Document>(*m_connection, id);
        bool finished = false;
        QString result;
        doc->callInWorld(function, argument, [&](bool ok, QString text) {
            result = ok ? text : QStringLiteral("ERROR: ") + text;
            finished = true;
        });
        spinUntil([&] { return finished; }, 15000);
        return result;
    }
    void withSession(const std::function<void()>& step) {
        if (!m_own)
            return step();
        // Firefox closes the connection when its session ends.
        if (!m_own->isOpen()) {
            m_own->open(m_webSocket, 10000);
            spinUntil([&] { return m_own->isOpen(); });
        }
        bidiCall(*m_connection, QStringLiteral("session.new"),
                 {{QStringLiteral("capabilities"), QJsonObject{}}});

        step();
        bidiCall(*m_connection, QStringLiteral("session.end"));
        // Firefox closes the connection after it; the next step opens anew.
        if (!spinUntil([&] { return !m_own->isOpen(); }, 2000))
            m_own->close();
    }

    std::unique_ptr<bidi::Connection> m_own;
    bidi::Connection* m_connection;
    QUrl m_webSocket;
    int m_pages = 0;
};

// The user's side while `browser` holds the connection to `process`: for
// Firefox the backend's own session, for Chromium a connection of its own.
inline std::unique_ptr<PageDriver> userOf(browsers::AnyBrowser& browser,
                                          const BrowserProcess& process) {
    if (process.browser() == TestBrowser::Firefox)
        return std::make_unique<BiDiPageDriver>(browser.firefox().connection());
    return std::make_unique<CdpPageDriver>(process.webSocket());
}
