#include "platform/cdp/cdpbrowser.h"

#include "platform/browsers/browserfinder.h"
#include "platform/cdp/cdpdocument.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QTimer>
#include <cfloat>

namespace cdp {

QString howToStartBrowser() {
    return QStringLiteral(
               "No browser to fill was found: run 'formhawk open-browser' (or \"Open browser for "
               "form filling\") to start one, or start Chromium, Chrome or Edge with "
               "--remote-debugging-port=%1 and a profile of its own, or turn on remote debugging "
               "at chrome://inspect/#remote-debugging, or start Firefox with "
               "--remote-debugging-port %1 and a profile of its own.")
        .arg(browsers::DefaultPort);
}

Browser::Browser(QObject* parent)
    : formfill::BrowserBackend(parent) {
    markUnconnected();
    connect(&m_connection, &Connection::opened, this, &Browser::onOpened);
    connect(&m_connection, &Connection::closed, this, &Browser::onClosed);
    connect(&m_connection, &Connection::eventReceived, this, &Browser::onEvent);
}

Browser::~Browser() {
    m_stopped = true;
}

void Browser::start(const QString& endpoint, const QString& dataFolder) {
    m_endpoint = endpoint;
    m_dataFolder = dataFolder;
    m_stopped = false;
    m_declined = false;
    beginAttempt();
    QString error;
    const auto candidates = endpointCandidates(endpoint, dataFolder, &error);
    if (!candidates) {
        QTimer::singleShot(0, this, [this, error] { announceUnreachable(error); });
        return;
    }
    m_candidates = *candidates;
    tryCandidate(0);
}

void Browser::stop() {
    m_stopped = true;
    abandonAttempt();
    m_attachments.clear();
    // The browser keeps nothing of a client that went: the sessions on
    // its pages end with the connection.
    m_connection.close();
    QTimer::singleShot(0, this, [this] { emit stopped(); });
}

void Browser::tryCandidate(int index) {
    if (m_stopped)
        return;
    m_candidate = index;
    if (index >= m_candidates.size()) {
        announceUnreachable(howToStartBrowser(), m_declined);
        return;
    }
    const EndpointCandidate& c = m_candidates[index];
    if (!c.webSocket.isEmpty()) {
        tryWebSocket(index, c.webSocket);
        return;
    }
    QNetworkReply* reply = browsers::askVersion(m_network, c.httpVersion);
    connect(reply, &QNetworkReply::finished, this, [this, reply, index] {
        reply->deleteLater();
        const EndpointCandidate& candidate = m_candidates[index];
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QJsonObject o = QJsonDocument::fromJson(reply->readAll()).object();
        const QUrl advertised(o.value(QStringLiteral("webSocketDebuggerUrl")).toString());
        QUrl url;
        if (reply->error() == QNetworkReply::NoError && advertised.isValid() &&
            advertised.path().startsWith(QLatin1String("/devtools/browser/"))) {
            // Only the path is taken: the connection goes to the host and
            // port asked, wherever the answer points.
            url.setScheme(QStringLiteral("ws"));
            url.setHost(candidate.httpVersion.host());
            url.setPort(candidate.httpVersion.port());
            url.setPath(advertised.path());
        } else if (status == 404) {
            // A browser that asks before it lets a program in answers no
            // HTTP requests; its profile's port file names the address.
            if (const std::optional<QUrl> file =
                    browsers::devToolsPortFile(m_dataFolder, candidate.httpVersion.port())) {
                url = *file;
                url.setHost(candidate.httpVersion.host());
            }
        }
        if (url.isEmpty()) {
            tryCandidate(index + 1);
            return;
        }
        tryWebSocket(index, url);
    });
}

void Browser::tryWebSocket(int, const QUrl& url) {
    m_connection.open(url, m_handshakeTimeoutMs);
}

void Browser::onClosed(const QString&, bool wasOpen, bool nobodyListening) {
    m_attachments.clear();
    if (isConnected()) {
        announceLost();
        return;
    }
    // Closed before the start-up list was out: this candidate failed.
    abandonListing();
    if (m_stopped || !isAttempting())
        return;
    // A browser that declined (its user said no) is not asked again by
    // itself: that would nag.
    if (!wasOpen && !nobodyListening)
        m_declined = true;
    tryCandidate(m_candidate + 1);
}

void Browser::onOpened() {
    beginListing();
    m_attachments.clear();
    // Existing pages are announced as targetCreated events before the reply.
    m_connection.send(
        QStringLiteral("Target.setDiscoverTargets"),
        {{QStringLiteral("discover"), true},
         {QStringLiteral("filter"),
          QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("page")}}}}},
        {}, [this](const Reply& r) {
            if (!r.ok) {
                announceUnreachable(
                    QStringLiteral("The browser did not list its pages: %1.").arg(r.error));
                m_connection.close();
                return;
            }
            orderStartupPages();
        });
}

// The protocol has no tab-strip position, and the browser reports its open
// pages in no lasting order (not even one window before another). The
// start-up list is put in the order in which the pages' documents were
// loaded, oldest first; pages opened later are appended as they come.
void Browser::orderStartupPages() {
    auto loaded = std::make_shared<QHash<QString, double>>();
    const QList<formfill::PageInfo> startup = pages();
    auto pending = std::make_shared<int>(int(startup.size()));
    auto finish = [this, loaded] {
        QList<formfill::PageInfo>& list = pageList();
        std::stable_sort(list.begin(), list.end(),
                         [&](const formfill::PageInfo& a, const formfill::PageInfo& b) {
                             return loaded->value(a.targetId, DBL_MAX) <
                                    loaded->value(b.targetId, DBL_MAX);
                         });
        announceReady();
    };
    if (*pending == 0) {
        finish();
        return;
    }
    for (const formfill::PageInfo& page : startup) {
        const QString id = page.targetId;
        // Read in an isolated world, like every other look into a page, so
        // the page's own script cannot answer for it.
        auto document = std::make_shared<Document>(m_connection, id);
        document->callInWorld(
            QStringLiteral("function () { return JSON.stringify(performance.timeOrigin); }"),
            QString(), [document, loaded, id, pending, finish](bool ok, QString text) {
                bool isNumber = false;
                const double origin = text.toDouble(&isNumber);
                if (ok && isNumber)
                    loaded->insert(id, origin);
                document->close();
                if (--*pending == 0)
                    finish();
            });
    }
}

void Browser::onEvent(const QString& method, const QJsonObject& params, const QString&) {
    if (method == QLatin1String("Target.targetCreated")) {
        updatePage(params.value(QStringLiteral("targetInfo")).toObject());
    } else if (method == QLatin1String("Target.targetInfoChanged")) {
        updatePage(params.value(QStringLiteral("targetInfo")).toObject());
    } else if (method == QLatin1String("Target.targetDestroyed")) {
        // A crashed page stays open (it can be reloaded); only a closed one
        // goes.
        removePage(params.value(QStringLiteral("targetId")).toString());
    } else if (method == QLatin1String("Target.detachedFromTarget")) {
        // A kept session that ended (its page closed, or another client
        // detached it) is made again at the next fill.
        const QString sessionId = params.value(QStringLiteral("sessionId")).toString();
        for (const std::shared_ptr<PageAttachment>& a : std::as_const(m_attachments))
            if (a->sessionId == sessionId) {
                a->sessionId.clear();
                a->contextId = 0;
            }
    }
}

void Browser::updatePage(const QJsonObject& info) {
    // Only top-level pages: no workers, no prerendered pages (which carry a
    // subtype), no frames.
    if (info.value(QStringLiteral("type")).toString() != QLatin1String("page") ||
        !info.value(QStringLiteral("subtype")).toString().isEmpty())
        return;
    // A page not known yet is new, however it is reported: a prerendered
    // page that became the tab, or one missed while its renderer crashed.
    notePage({info.value(QStringLiteral("targetId")).toString(),
              info.value(QStringLiteral("title")).toString(),
              info.value(QStringLiteral("url")).toString()});
}

void Browser::removePage(const QString& targetId) {
    m_attachments.remove(targetId);
    forgetPage(targetId);
}

void Browser::refreshPages(std::function<void()> done) {
    if (!isConnected()) {
        QTimer::singleShot(0, this, [done] { done(); });
        return;
    }
    m_connection.send(QStringLiteral("Target.getTargets"), {}, {}, [this, done](const Reply& r) {
        if (r.ok) {
            const QJsonArray infos = r.result.value(QStringLiteral("targetInfos")).toArray();
            for (const QJsonValue& v : infos)
                updatePage(v.toObject());
        }
        done();
    });
}

std::shared_ptr<formfill::FillDocument> Browser::document(const QString& targetId) {
    // A tracked page keeps its session and world between fills.
    if (findPage(targetId)) {
        std::shared_ptr<PageAttachment>& kept = m_attachments[targetId];
        if (!kept)
            kept = std::make_shared<PageAttachment>();
        return std::make_shared<Document>(m_connection, targetId, kept);
    }
    return std::make_shared<Document>(m_connection, targetId);
}

void Browser::activate(const QString& targetId, std::function<void()> done) {
    // A minimised window is restored first, then the page becomes the
    // window's shown tab and the window is raised where the system lets a
    // program do so.
    m_connection.send(
        QStringLiteral("Browser.getWindowForTarget"), {{QStringLiteral("targetId"), targetId}}, {},
        [this, targetId, done](const Reply& r) {
            const QJsonObject bounds = r.result.value(QStringLiteral("bounds")).toObject();
            if (r.ok && bounds.value(QStringLiteral("windowState")).toString() ==
                            QLatin1String("minimized"))
                m_connection.send(
                    QStringLiteral("Browser.setWindowBounds"),
                    {{QStringLiteral("windowId"), r.result.value(QStringLiteral("windowId"))},
                     {QStringLiteral("bounds"),
                      QJsonObject{{QStringLiteral("windowState"), QStringLiteral("normal")}}}},
                    {}, [](const Reply&) {});
            m_connection.send(QStringLiteral("Target.activateTarget"),
                              {{QStringLiteral("targetId"), targetId}}, {},
                              [done](const Reply&) { done(); });
        });
}

} // namespace cdp
