// The browser backend over the DevTools Protocol: one connection to the
// browser endpoint for the whole run, the open pages followed through
// target events, and page documents read and filled through short-lived
// sessions in an isolated world.
#pragma once

#include "platform/browserbackend.h"
#include "platform/cdp/cdpconnection.h"
#include "platform/cdp/cdpdocument.h"
#include "platform/cdp/endpoint.h"

#include <QNetworkAccessManager>
#include <QTimer>
#include <functional>

namespace cdp {

class Launcher;

class Browser final : public formfill::BrowserBackend {
    Q_OBJECT
public:
    explicit Browser(QObject* parent = nullptr);
    ~Browser() override;

    // Connects to the first candidate that answers, then reports the pages
    // it shows (`pageAdded`, in the browser's order) and emits `ready`.
    // When none answers, `unreachable` tells why. After a connection is
    // lost, the same candidates are tried again every few seconds.
    void start(const QString& endpoint, const QString& dataFolder);
    void stop() override;
    bool isConnected() const override { return m_ready; }
    // Starts the first installed of Chromium, Chrome and Edge on the
    // profile in `dataFolder`, then connects to it instead of any browser
    // connected before.
    void launchOwnBrowser(const QString& dataFolder,
                          std::function<void(const QString& reason)> failed);
    // The connection, for callers that need protocol calls of their own.
    Connection& connection() { return m_connection; }

    // How long to wait for a browser that asks its user before it lets a
    // program connect.
    void setHandshakeTimeout(int ms) { m_handshakeTimeoutMs = ms; }
    void setReconnectInterval(int ms) { m_reconnectTimer.setInterval(ms); }
    // When no browser answers at the start, keep looking for one every few
    // seconds instead of giving up (a window waits for the user's browser).
    void setKeepLooking(bool keepLooking) { m_keepLooking = keepLooking; }

    void refreshPages(std::function<void()> done) override;
    std::shared_ptr<formfill::FillDocument> document(const QString& targetId) override;
    void activate(const QString& targetId, std::function<void()> done) override;

private:
    void tryCandidate(int index);
    void tryWebSocket(int index, const QUrl& url);
    void onOpened();
    void orderStartupPages();
    void onClosed(const QString& reason, bool wasOpen, bool nobodyListening);
    void onEvent(const QString& method, const QJsonObject& params, const QString& sessionId);
    void updatePage(const QJsonObject& info);
    void removePage(const QString& targetId);

    Connection m_connection;
    QNetworkAccessManager m_network;
    QTimer m_reconnectTimer;
    QList<EndpointCandidate> m_candidates;
    QString m_endpoint;
    QString m_dataFolder;
    int m_candidate = -1;
    int m_handshakeTimeoutMs = 60000;
    bool m_ready = false;
    bool m_reconnecting = false;
    bool m_stopped = true;
    bool m_keepLooking = false;
    QStringList m_failures;
    Launcher* m_launcher = nullptr;
    QString m_launchDataFolder;
    std::function<void(const QString&)> m_launchFailed;
    // The tracked pages' sessions and worlds, kept from one fill to the next.
    QHash<QString, std::shared_ptr<PageAttachment>> m_attachments;
};

// One sentence telling the user how to get a browser Formhawk can reach.
QString howToStartBrowser();

} // namespace cdp
