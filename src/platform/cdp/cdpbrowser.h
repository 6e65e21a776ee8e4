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
#include <functional>

namespace cdp {

class Browser final : public formfill::BrowserBackend {
    Q_OBJECT
public:
    explicit Browser(QObject* parent = nullptr);
    ~Browser() override;

    // Connects to the first candidate that answers, then reports the pages
    // it shows (`pageAdded`, in the browser's order) and emits `ready`.
    // When none answers, `unreachable` tells why. A lost connection gives
    // `connectionLost`; trying again is the caller's to decide.
    void start(const QString& endpoint, const QString& dataFolder);
    void stop() override;
    // The connection, for callers that need protocol calls of their own.
    Connection& connection() { return m_connection; }

    // How long to wait for a browser that asks its user before it lets a
    // program connect.
    void setHandshakeTimeout(int ms) { m_handshakeTimeoutMs = ms; }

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
    QList<EndpointCandidate> m_candidates;
    QString m_endpoint;
    QString m_dataFolder;
    int m_candidate = -1;
    int m_handshakeTimeoutMs = 60000;
    bool m_stopped = true;
    // A candidate's browser turned the connection down (its user said no).
    bool m_declined = false;
    // The tracked pages' sessions and worlds, kept from one fill to the next.
    QHash<QString, std::shared_ptr<PageAttachment>> m_attachments;
};

// One sentence telling the user how to get a browser Formhawk can reach.
QString howToStartBrowser();

} // namespace cdp
