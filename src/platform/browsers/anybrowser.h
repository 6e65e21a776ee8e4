// The browser session the window and the command line use: it finds out
// whether the endpoint is a Chromium-family browser (DevTools Protocol) or
// Firefox (WebDriver BiDi), drives the matching backend and passes its
// pages on, so that everything above sees one backend whatever the browser.
// The backends try once when told; when to try again (after a lost
// connection, or while a window waits for its browser) is decided here only.
#pragma once

#include "platform/bidi/bidibrowser.h"
#include "platform/browserbackend.h"
#include "platform/browsers/browserfinder.h"
#include "platform/browsersession.h"
#include "platform/cdp/cdpbrowser.h"

#include <QNetworkAccessManager>
#include <QPointer>
#include <QTimer>

class BrowserLauncher;

namespace browsers {

class AnyBrowser final : public formfill::BrowserBackend, public formfill::BrowserSession {
    Q_OBJECT
public:
    explicit AnyBrowser(QObject* parent = nullptr);
    ~AnyBrowser() override;

    // `endpoint` is what the user set: empty (find a browser: Formhawk's own
    // Chromium or Firefox profile, then the usual places), "PORT",
    // "HOST:PORT", "http://HOST:PORT", or a ws:// address (a path of
    // /session is Firefox's). A HOST:PORT is asked GET /json/version:
    // Chromium answers it; Firefox answers 404 and serves /session. Then
    // `ready` or `unreachable` follows as from either backend.
    void start(const QString& endpoint, const QString& dataFolder) override;
    void stop() override;
    bool isConnected() const override { return formfill::BrowserBackend::isConnected(); }
    formfill::BrowserBackend& backend() override { return *this; }
    void launchOwnBrowser(const QString& dataFolder, formfill::BrowserChoice choice,
                          std::function<void(const QString& reason)> failed) override;

    // While no browser answers, keep looking for one every few seconds (a
    // window waits for the user's browser); a Firefox whose session another
    // program holds is asked again as quietly. After a lost connection the
    // same browser is looked for again in any case, until stop().
    void setKeepLooking(bool keepLooking) { m_keepLooking = keepLooking; }
    void setReconnectInterval(int ms);

    Protocol protocol() const { return m_protocol; }
    QString browserName() const override;
    // Firefox refused the session: another program holds it.
    bool sessionTaken() const { return m_protocol == Protocol::BiDi && m_bidi.sessionTaken(); }
    // The backends, for callers and tests that need protocol calls of their
    // own.
    cdp::Browser& devTools() { return m_cdp; }
    bidi::Browser& firefox() { return m_bidi; }

    // Runs one of the page functions (a function returning JSON text) in
    // the page's isolated world with the JSON text `argument`.
    void callInPage(const QString& targetId, const QString& functionDeclaration,
                    const QString& argument, std::function<void(bool ok, QString result)> done);

    void refreshPages(std::function<void()> done) override;
    std::shared_ptr<formfill::FillDocument> document(const QString& targetId) override;
    void activate(const QString& targetId, std::function<void()> done) override;

private:
    void use(Protocol protocol);
    void startDevTools(const QString& endpoint);
    void startBiDi(const QUrl& url);
    void probe(const QUrl& versionUrl, const QString& endpoint);
    void lookForOwnFirefox();
    // What the backend in use said: the only place that decides whether to
    // try again.
    void onUnreachable(formfill::BrowserBackend* from, const QString& reason);
    void onConnectionLost(formfill::BrowserBackend* from);
    // Tries the backend in use again, on what it was last started with,
    // after the reconnect interval.
    void tryAgainLater();
    void tryAgain();
    // Starts the program's own browser with `launcher` on `profileDir`;
    // the address it reports is connected to.
    void launch(BrowserLauncher* launcher, const QString& profileDir);
    // Connects to a Firefox on the classic port if one is there, else runs
    // `otherwise`.
    void probeFirefoxPort(std::function<void()> otherwise);
    formfill::BrowserBackend* active() const;

    cdp::Browser m_cdp;
    bidi::Browser m_bidi;
    QNetworkAccessManager m_network;
    QTimer m_lookTimer;
    QTimer m_retryTimer;
    Protocol m_protocol = Protocol::None;
    QString m_endpoint;
    QString m_dataFolder;
    // What the backends were last started with, for trying again.
    QString m_devToolsEndpoint;
    QUrl m_bidiUrl;
    bool m_keepLooking = false;
    bool m_stopped = true;
    bool m_triedFirefoxPort = false;
    // Since a lost connection, or a failure already told, the tries go on
    // without a word.
    bool m_retrying = false;
    // The backend whose stop() is under way, for `stopped`.
    formfill::BrowserBackend* m_stopping = nullptr;
    BrowserLauncher* m_chromiumLauncher = nullptr;
    BrowserLauncher* m_firefoxLauncher = nullptr;
    std::function<void(const QString&)> m_launchFailed;
};

// What to start for `choice` when it is Automatic: the Chromium family when
// one is installed, else Firefox when it is.
formfill::BrowserChoice installedBrowser(formfill::BrowserChoice choice);

} // namespace browsers
