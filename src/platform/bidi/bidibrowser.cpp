#include "platform/bidi/bidibrowser.h"

#include "platform/bidi/bididocument.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <utility>

namespace bidi {
namespace {

// Read in the sandbox, like every other look into a page, so the page's own
// script cannot answer for it. Context info carries no title. (The address
// comes from the browser: in Firefox's own pages, such as a new tab, the
// sandbox sees about:blank.)
const QLatin1String TitleFunction("function () { return JSON.stringify(String(document.title)); }");

} // namespace

QString sessionTakenMessage() {
    return QStringLiteral("Firefox is already remote-controlled by another program (it serves one "
                          "at a time). Quit that program, or restart Firefox, and try again.");
}

Browser::Browser(QObject* parent)
    : formfill::BrowserBackend(parent) {
    markUnconnected();
    connect(&m_connection, &Connection::opened, this, &Browser::onOpened);
    connect(&m_connection, &Connection::closed, this, &Browser::onClosed);
    connect(&m_connection, &Connection::eventReceived, this, &Browser::onEvent);
}

Browser::~Browser() {
    m_life.reset();
    m_stopped = true;
    // A session still asked for goes too: Firefox answers in order, so the
    // end, sent after it, finds it made.
    if (m_connection.isOpen() && (m_sessionActive || m_sessionAsked))
        m_connection.send(
            QStringLiteral("session.end"), {}, [](const Reply&) {}, {}, SessionEndTimeoutMs);
    // Closing sends what is waiting first.
    if (m_connection.isOpen())
        m_connection.close();
}

void Browser::start(const QUrl& url) {
    m_url = url;
    m_stopped = false;
    m_sessionTaken = false;
    beginAttempt();
    if (!m_connection.isOpen()) {
        openConnection();
        return;
    }
    endSession([this, url] {
        if (!m_stopped && m_url == url)
            openConnection();
    });
}

void Browser::openConnection() {
    ++m_opens;
    m_connection.open(m_url, 10000);
}

void Browser::stop() {
    m_stopped = true;
    abandonAttempt();
    endSession([this] { emit stopped(); });
}

void Browser::endSession(std::function<void()> then) {
    announceLost();
    if (m_connection.isOpen() && m_sessionAsked) {
        // Firefox may have made the session already: closing now would leave
        // it held for good. Its answer is awaited, and the session then
        // ended; a browser that does not answer in time is left as it is.
        if (!std::exchange(m_endAsked, true))
            QTimer::singleShot(SessionEndTimeoutMs, this, [this, opens = m_opens] {
                if (opens != m_opens || !std::exchange(m_endAsked, false))
                    return;
                m_sessionActive = false;
                closeSession(std::exchange(m_afterEnd, nullptr));
            });
        if (then && m_afterEnd)
            then = [first = std::move(m_afterEnd), second = std::move(then)] {
                first();
                second();
            };
        if (then)
            m_afterEnd = std::move(then);
        return;
    }
    closeSession(std::move(then));
}

void Browser::closeSession(std::function<void()> then) {
    if (m_connection.isOpen() && m_sessionActive) {
        // Firefox keeps a session whose connection closed, and refuses every
        // other program until it restarts: the session is ended, and its
        // end answered, before the connection closes.
        m_sessionActive = false;
        m_connection.send(
            QStringLiteral("session.end"), {},
            [this, life = std::weak_ptr<int>(m_life), opens = m_opens, then](const Reply&) {
                if (life.expired())
                    return;
                // A connection opened since is not this session's.
                if (opens == m_opens && m_connection.isOpen())
                    m_connection.close();
                if (then)
                    then();
            },
            {}, SessionEndTimeoutMs);
        return;
    }
    if (m_connection.isOpen())
        m_connection.close();
    if (then)
        QTimer::singleShot(0, this, std::move(then));
}

void Browser::fail(const QString& reason) {
    announceUnreachable(reason);
    endSession();
}

void Browser::onClosed(const QString& reason, bool, bool) {
    m_sessionActive = false;
    if (isConnected()) {
        announceLost();
        return;
    }
    // Closed before the start-up list was out (nothing is said when the
    // attempt already failed, or was given up).
    if (!m_stopped)
        announceUnreachable(QStringLiteral("%1: %2").arg(m_url.toString(), reason));
    abandonListing();
}

void Browser::onOpened() {
    // Nothing beyond what filling needs: no capabilities asked for.
    m_sessionAsked = true;
    m_connection.send(
        QStringLiteral("session.new"), {{QStringLiteral("capabilities"), QJsonObject{}}},
        [this](const Reply& r) {
            m_sessionAsked = false;
            if (std::exchange(m_endAsked, false)) {
                // Stopped, or started again, while it was asked for.
                m_sessionActive = r.ok;
                closeSession(std::exchange(m_afterEnd, nullptr));
                return;
            }
            if (!r.ok) {
                m_sessionTaken = r.error.contains(QLatin1String("Maximum number of active "
                                                                "sessions"));
                fail(m_sessionTaken
                         ? sessionTakenMessage()
                         : QStringLiteral("Firefox refused a session: %1.").arg(r.error));
                return;
            }
            m_sessionTaken = false;
            m_sessionActive = true;
            beginListing();
            m_connection.send(
                QStringLiteral("session.subscribe"),
                {{QStringLiteral("events"),
                  QJsonArray{QStringLiteral("browsingContext.contextCreated"),
                             QStringLiteral("browsingContext.contextDestroyed"),
                             QStringLiteral("browsingContext.navigationStarted"),
                             QStringLiteral("browsingContext.fragmentNavigated"),
                             QStringLiteral("browsingContext.historyUpdated"),
                             QStringLiteral("browsingContext.domContentLoaded"),
                             QStringLiteral("browsingContext.load"),
                             // The messages pages open, for the fill's notes.
                             QStringLiteral("browsingContext.userPromptOpened")}}},
                [this](const Reply& s) {
                    if (!s.ok)
                        return fail(
                            QStringLiteral("Firefox did not report its pages: %1.").arg(s.error));
                    listPages();
                });
        },
        {}, SessionTimeoutMs);
}

// The pages open now, in the order the browser lists them (its windows,
// then their tabs).
void Browser::listPages() {
    m_connection.send(
        QStringLiteral("browsingContext.getTree"), {{QStringLiteral("maxDepth"), 0}},
        [this](const Reply& r) {
            if (!r.ok)
                return fail(QStringLiteral("Firefox did not list its pages: %1.").arg(r.error));
            beginListing();
            QStringList ids;
            for (const QJsonValue& v : r.result.value(QStringLiteral("contexts")).toArray()) {
                const QJsonObject c = v.toObject();
                const QString id = c.value(QStringLiteral("context")).toString();
                notePage({id, QString(), c.value(QStringLiteral("url")).toString()});
                ids << id;
            }
            readPages(ids, [this] {
                if (isAttempting())
                    announceReady();
            });
        });
}

void Browser::readPages(const QStringList& ids, std::function<void()> done) {
    if (ids.isEmpty()) {
        QTimer::singleShot(0, this, std::move(done));
        return;
    }
    auto pending = std::make_shared<int>(int(ids.size()));
    for (const QString& id : ids) {
        auto document = std::make_shared<Document>(m_connection, id);
        document->callInWorld(
            TitleFunction, QString(), [this, document, id, pending, done](bool ok, QString text) {
                const QJsonArray a =
                    QJsonDocument::fromJson(QByteArray("[") + text.toUtf8() + "]").array();
                if (ok && a.size() == 1 && a.at(0).isString())
                    if (const formfill::PageInfo* p = findPage(id))
                        changePage({id, a.at(0).toString(), p->url});
                if (--*pending == 0)
                    done();
            });
    }
}

void Browser::onEvent(const QString& method, const QJsonObject& params) {
    const QString context = params.value(QStringLiteral("context")).toString();
    if (method == QLatin1String("browsingContext.contextDestroyed")) {
        forgetPage(context);
        return;
    }
    // The list and its order are those of browsingContext.getTree until the
    // start-up list is out; events replayed by the subscription add nothing.
    if (isListing() || !isConnected())
        return;
    if (method == QLatin1String("browsingContext.contextCreated")) {
        // Frames have a parent; only tabs and windows are listed.
        if (params.value(QStringLiteral("parent")).isNull() && !findPage(context))
            notePage({context, QString(), params.value(QStringLiteral("url")).toString()});
        return;
    }
    const formfill::PageInfo* known = findPage(context);
    if (!known)
        return;
    if (method == QLatin1String("browsingContext.navigationStarted") ||
        method == QLatin1String("browsingContext.fragmentNavigated") ||
        method == QLatin1String("browsingContext.historyUpdated")) {
        const QString url = params.value(QStringLiteral("url")).toString();
        if (!url.isEmpty())
            changePage({context, known->title, url});
    }
    // A loaded document has its title (or soon will; a refresh reads it
    // again).
    if (method == QLatin1String("browsingContext.domContentLoaded") ||
        method == QLatin1String("browsingContext.load") ||
        method == QLatin1String("browsingContext.fragmentNavigated") ||
        method == QLatin1String("browsingContext.historyUpdated"))
        readPages({context}, [] {});
}

void Browser::refreshPages(std::function<void()> done) {
    if (!isConnected()) {
        QTimer::singleShot(0, this, std::move(done));
        return;
    }
    // Addresses from the browser, then the titles from the pages.
    m_connection.send(
        QStringLiteral("browsingContext.getTree"), {{QStringLiteral("maxDepth"), 0}},
        [this, done](const Reply& r) {
            for (const QJsonValue& v : r.result.value(QStringLiteral("contexts")).toArray()) {
                const QJsonObject c = v.toObject();
                const QString id = c.value(QStringLiteral("context")).toString();
                if (const formfill::PageInfo* p = findPage(id))
                    changePage({id, p->title, c.value(QStringLiteral("url")).toString()});
            }
            QStringList ids;
            for (const formfill::PageInfo& p : pages())
                ids << p.targetId;
            readPages(ids, done);
        });
}

std::shared_ptr<formfill::FillDocument> Browser::document(const QString& targetId) {
    return std::make_shared<Document>(m_connection, targetId);
}

void Browser::activate(const QString& targetId, std::function<void()> done) {
    // Selects the tab in its window and gives that window the focus; how far
    // the window comes forward is up to the window manager.
    m_connection.send(
        QStringLiteral("browsingContext.activate"), {{QStringLiteral("context"), targetId}},
        [done](const Reply&) { done(); }, targetId);
}

} // namespace bidi
