#include "platform/browsers/anybrowser.h"

#include "platform/bidi/bididocument.h"
#include "platform/bidi/firefoxlauncher.h"
#include "platform/bidi/firefoxprofile.h"
#include "platform/browserlauncher.h"
#include "platform/cdp/cdpdocument.h"
#include "platform/cdp/endpoint.h"
#include "platform/cdp/launcher.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>

namespace browsers {

formfill::BrowserChoice installedBrowser(formfill::BrowserChoice choice) {
    using formfill::BrowserChoice;
    // Automatic falls back to the DevTools family when its executable is found, then Firefox;
    // Automatic returned means neither, which launchOwnBrowser reports as nothing installed.
    if (choice != BrowserChoice::Automatic)
        return choice;
    if (!cdp::findBrowserExecutable().isEmpty())
        return BrowserChoice::Chromium;
    if (!bidi::findFirefoxExecutable().isEmpty())
        return BrowserChoice::Firefox;
    return BrowserChoice::Automatic;
}

AnyBrowser::AnyBrowser(QObject* parent)
    : formfill::BrowserBackend(parent) {
    // Without this the base class would report connected from construction.
    markUnconnected();
    // Only the backend in use speaks for this one; its page list is
    // mirrored here.
    for (formfill::BrowserBackend* backend : {static_cast<formfill::BrowserBackend*>(&m_cdp),
                                              static_cast<formfill::BrowserBackend*>(&m_bidi)}) {
        // Both are followed, but only the one use() passes to setFollowed has its pages and
        // signals taken on.
        follow(backend);
        connect(backend, &formfill::BrowserBackend::ready, this, [this, backend] {
            if (backend != active())
                return;
            // The hook only ends retrying; `ready` itself reaches this object through follow().
            m_retrying = false;
            m_retryTimer.stop();
        });
        connect(backend, &formfill::BrowserBackend::connectionLost, this,
                [this, backend] { onConnectionLost(backend); });
        connect(backend, &formfill::BrowserBackend::unreachable, this,
                [this, backend](const QString& reason) { onUnreachable(backend, reason); });
        connect(backend, &formfill::BrowserBackend::stopped, this, [this, backend] {
            // Only the backend handed over by stop() is reported; one stopped by a protocol switch
            // says nothing.
            if (m_stopping != backend)
                return;
            m_stopping = nullptr;
            emit stopped();
        });
    }
    m_lookTimer.setInterval(2000);
    connect(&m_lookTimer, &QTimer::timeout, this, &AnyBrowser::lookForOwnFirefox);
    m_retryTimer.setInterval(2000);
    m_retryTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this, &AnyBrowser::tryAgain);
}

AnyBrowser::~AnyBrowser() {
    // Set first so that anything the backends report while stopping is ignored.
    m_stopped = true;
    m_lookTimer.stop();
    m_retryTimer.stop();
    m_bidi.stop();
    m_cdp.stop();
}

// Null when no protocol is in use; the forwarding methods below then answer on their own.
formfill::BrowserBackend* AnyBrowser::active() const {
    switch (m_protocol) {
    case Protocol::DevTools:
        return const_cast<cdp::Browser*>(&m_cdp);
    case Protocol::BiDi:
        return const_cast<bidi::Browser*>(&m_bidi);
    case Protocol::None:
        break;
    }
    return nullptr;
}

void AnyBrowser::onUnreachable(formfill::BrowserBackend* from, const QString& reason) {
    if (from != active() || m_stopped)
        return;
    // With no endpoint set, a Chromium that cannot be found may be a
    // Firefox on the classic port.
    if (from == &m_cdp && m_endpoint.isEmpty() && !m_triedFirefoxPort && !m_retrying) {
        m_triedFirefoxPort = true;
        return probeFirefoxPort([this, reason] { onUnreachable(&m_cdp, reason); });
    }
    // A window that keeps looking is told once, not at every try.
    if (!m_retrying)
        emit unreachable(reason);
    // A browser whose user said no is not asked again until the next start.
    if ((m_keepLooking || m_retrying) && !from->wasRefused())
        tryAgainLater();
    else
        m_retrying = false;
}

void AnyBrowser::onConnectionLost(formfill::BrowserBackend* from) {
    if (from != active() || m_stopped)
        return;
    // A Firefox of the program's own profile comes back on another port: a
    // window that looks for its browser starts looking afresh.
    if (from == &m_bidi && m_keepLooking && m_endpoint.isEmpty()) {
        // Deferred one turn; the checks inside drop it when a stop, a switch or a new attempt came
        // first.
        QTimer::singleShot(0, this, [this] {
            if (m_stopped || m_protocol != Protocol::BiDi || m_bidi.isConnected() ||
                m_bidi.isAttempting())
                return;
            m_retrying = true;
            // The search restarts from DevTools with no endpoint while the look timer polls the
            // own profile's server file for the new port.
            startDevTools(QString());
            m_lookTimer.start();
        });
        return;
    }
    tryAgainLater();
}

void AnyBrowser::tryAgainLater() {
    m_retrying = true;
    m_retryTimer.start();
}

void AnyBrowser::tryAgain() {
    formfill::BrowserBackend* backend = active();
    // A retry that fires late cannot start a second attempt beside a running or connected one.
    if (m_stopped || !backend || backend->isConnected() || backend->isAttempting())
        return;
    // Uses the arguments remembered by startBiDi() or startDevTools().
    if (backend == &m_bidi)
        m_bidi.start(m_bidiUrl);
    else
        m_cdp.start(m_devToolsEndpoint, m_dataFolder);
}

void AnyBrowser::setReconnectInterval(int ms) {
    m_retryTimer.setInterval(ms);
    // probe() also waits the look timer's interval between tries.
    m_lookTimer.setInterval(ms);
}

void AnyBrowser::use(Protocol protocol) {
    // Same protocol is a no-op, so restarting one backend does not announce a loss.
    if (protocol == m_protocol)
        return;
    // A pending retry belongs to the old backend.
    m_retryTimer.stop();
    if (formfill::BrowserBackend* old = active())
        old->stop();
    m_protocol = protocol;
    setFollowed(active());
    // The old backend's pages went with it, whenever its socket says so.
    announceLost();
}

// Example: with DevTools active, stop() switches to None and waits for that backend's `stopped`,
// forwarded by the constructor's hook; with nothing active and no stop pending, `stopped` comes at
// the next turn; with one pending, its backend's `stopped` answers both.
void AnyBrowser::stop() {
    m_stopped = true;
    m_retrying = false;
    m_lookTimer.stop();
    m_retryTimer.stop();
    formfill::BrowserBackend* backend = active();
    use(Protocol::None);
    if (backend)
        m_stopping = backend;
    else if (!m_stopping)
        QTimer::singleShot(0, this, [this] {
            // Checked again: a backend stop begun before this turn answers instead.
            if (!m_stopping)
                emit stopped();
        });
}

void AnyBrowser::start(const QString& endpoint, const QString& dataFolder) {
    m_endpoint = endpoint.trimmed();
    m_dataFolder = dataFolder;
    // Each start gets its own classic-port probe and its first failure told.
    m_stopped = false;
    m_triedFirefoxPort = false;
    m_retrying = false;
    m_lookTimer.stop();
    m_retryTimer.stop();
    const QString& e = m_endpoint;
    if (e.isEmpty()) {
        // The program's own browsers first: a Chromium, then a Firefox.
        if (const auto own = ownRunningBrowser(dataFolder))
            return own->protocol == Protocol::BiDi ? startBiDi(own->url) : startDevTools(e);
        startDevTools(e);
        if (m_keepLooking)
            m_lookTimer.start();
        return;
    }
    if (e.startsWith(QLatin1String("ws://"), Qt::CaseInsensitive)) {
        const QUrl url(e, QUrl::StrictMode);
        if (url.path() == QLatin1String("/session"))
            return startBiDi(url);
        return startDevTools(e);
    }
    QString error;
    const auto candidates = cdp::endpointCandidates(e, dataFolder, &error);
    // An endpoint that yields no candidate is reported on the next turn with the error text, and
    // nothing is retried.
    if (!candidates || candidates->isEmpty()) {
        use(Protocol::None);
        QTimer::singleShot(0, this, [this, error] { emit unreachable(error); });
        return;
    }
    // Only the first candidate is probed.
    probe(candidates->first().httpVersion, e);
}

// Chromium answers GET /json/version with its WebSocket address (or, when
// it asks its user first, 404 and a DevToolsActivePort file naming the
// port); Firefox answers 404 and serves WebDriver BiDi at /session.
void AnyBrowser::probe(const QUrl& versionUrl, const QString& endpoint) {
    QNetworkReply* reply = askVersion(m_network, versionUrl);
    connect(reply, &QNetworkReply::finished, this, [this, reply, versionUrl, endpoint] {
        reply->deleteLater();
        // The endpoint check drops answers to an earlier start() with another endpoint.
        if (m_stopped || endpoint != m_endpoint)
            return;
        // An answer without an HTTP status (refused, timed out) reads as 0.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const Protocol protocol =
            protocolFromVersionAnswer(status, versionUrl.port(), m_dataFolder);
        if (protocol == Protocol::BiDi)
            return startBiDi(bidi::sessionUrl(versionUrl.host(), versionUrl.port()));
        if (protocol == Protocol::None && m_keepLooking) {
            // Nothing answers yet; which browser it will be is not known.
            use(Protocol::None);
            // Asks again after the look interval unless a stop or a new endpoint came meanwhile.
            QTimer::singleShot(m_lookTimer.interval(), this, [this, versionUrl, endpoint] {
                if (!m_stopped && endpoint == m_endpoint)
                    probe(versionUrl, endpoint);
            });
            return;
        }
        // Without keep-looking, no answer still goes to DevTools, whose own failure then reaches
        // onUnreachable.
        startDevTools(endpoint);
    });
}

// The classic port may be a Firefox started by hand: it answers 404 where
// Chromium would name its WebSocket.
void AnyBrowser::probeFirefoxPort(std::function<void()> otherwise) {
    QUrl versionUrl(QStringLiteral("http://127.0.0.1/json/version"));
    versionUrl.setPort(DefaultPort);
    QNetworkReply* reply = askVersion(m_network, versionUrl);
    connect(reply, &QNetworkReply::finished, this, [this, reply, otherwise] {
        reply->deleteLater();
        // When the situation changed meanwhile, `otherwise` is not run either.
        if (m_stopped || !m_endpoint.isEmpty() || m_protocol != Protocol::DevTools ||
            m_cdp.isConnected())
            return;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Only a 404 tells: a Chromium there would have been connected.
        if (status == 404 &&
            protocolFromVersionAnswer(status, DefaultPort, m_dataFolder) == Protocol::BiDi)
            return startBiDi(bidi::sessionUrl(QStringLiteral("127.0.0.1"), DefaultPort));
        otherwise();
    });
}

void AnyBrowser::lookForOwnFirefox() {
    // The timer stops itself once there is nothing left to look for.
    if (m_stopped || !m_endpoint.isEmpty() || isConnected() || m_protocol == Protocol::BiDi) {
        m_lookTimer.stop();
        return;
    }
    if (const auto url = bidi::readBiDiServerFile(bidi::ownFirefoxProfileDir(m_dataFolder));
        url && listeningAt(*url)) {
        m_lookTimer.stop();
        startBiDi(*url);
        return;
    }
    // A Firefox started by hand on the classic port, after the window.
    probeFirefoxPort([] {});
}

void AnyBrowser::startDevTools(const QString& endpoint) {
    use(Protocol::DevTools);
    m_devToolsEndpoint = endpoint;
    // use() does not stop a DevTools backend that was already active, so it is stopped here to
    // begin afresh.
    m_cdp.stop();
    m_cdp.start(endpoint, m_dataFolder);
}

void AnyBrowser::startBiDi(const QUrl& url) {
    use(Protocol::BiDi);
    m_bidiUrl = url;
    m_bidi.start(url);
}

void AnyBrowser::launchOwnBrowser(const QString& dataFolder, formfill::BrowserChoice choice,
                                  std::function<void(const QString& reason)> failed) {
    using formfill::BrowserChoice;
    // Each call replaces the failure callback; `started` and `failed` of any launcher use the
    // latest.
    m_launchFailed = std::move(failed);
    m_dataFolder = dataFolder;
    switch (installedBrowser(choice)) {
    case BrowserChoice::Chromium:
        // Launchers are made once, owned by this object, and reused by later launches.
        if (!m_chromiumLauncher)
            m_chromiumLauncher = new cdp::Launcher(this);
        return launch(m_chromiumLauncher, cdp::ownProfileDir(dataFolder));
    case BrowserChoice::Firefox:
        if (!m_firefoxLauncher)
            m_firefoxLauncher = new bidi::FirefoxLauncher(this);
        return launch(m_firefoxLauncher, bidi::ownFirefoxProfileDir(dataFolder));
    case BrowserChoice::Automatic:
        break;
    }
    // Nothing installed is reported at the next turn, like a launcher's failure.
    QTimer::singleShot(0, this, [this] {
        if (m_launchFailed)
            m_launchFailed(QStringLiteral("No Chromium, Google Chrome, Microsoft Edge or "
                                          "Firefox is installed on this computer."));
    });
}

void AnyBrowser::launch(BrowserLauncher* launcher, const QString& profileDir) {
    // Connected once, whichever start it reports (a launch asked again while
    // one is under way reports once).
    disconnect(launcher, nullptr, this, nullptr);
    connect(launcher, &BrowserLauncher::started, this, [this, launcher](const QUrl& url) {
        // A launch after stop() revives the session; the look timer stops because the browser is
        // now known.
        m_stopped = false;
        m_lookTimer.stop();
        if (launcher == m_firefoxLauncher)
            startBiDi(url);
        else
            startDevTools(url.toString());
        // Whatever was connected before went on purpose: this is a fresh
        // start, told of its failure.
        m_retrying = false;
        m_retryTimer.stop();
    });
    connect(launcher, &BrowserLauncher::failed, this, [this](const QString& reason) {
        if (m_launchFailed)
            m_launchFailed(reason);
    });
    // The data folder must exist before the launcher prepares a profile inside it.
    QDir().mkpath(m_dataFolder);
    launcher->start(profileDir);
}

void AnyBrowser::callInPage(const QString& targetId, const QString& functionDeclaration,
                            const QString& argument,
                            std::function<void(bool ok, QString result)> done) {
    if (m_protocol == Protocol::BiDi) {
        // A document per call; the lambda holds the shared pointer so it lives until the answer
        // comes.
        auto document = std::make_shared<bidi::Document>(m_bidi.connection(), targetId);
        document->callInWorld(functionDeclaration, argument,
                              [document, done](bool ok, QString text) { done(ok, text); });
        return;
    }
    auto document = std::make_shared<cdp::Document>(m_cdp.connection(), targetId);
    document->callInWorld(functionDeclaration, argument, [document, done](bool ok, QString text) {
        // The DevTools document is closed once answered; the BiDi one is not.
        document->close();
        done(ok, text);
    });
}

void AnyBrowser::refreshPages(std::function<void()> done) {
    if (formfill::BrowserBackend* backend = active())
        return backend->refreshPages(std::move(done));
    // With no backend, `done` still runs asynchronously, as it would through a backend.
    QTimer::singleShot(0, this, std::move(done));
}

std::shared_ptr<formfill::FillDocument> AnyBrowser::document(const QString& targetId) {
    formfill::BrowserBackend* backend = active();
    // Null when no protocol is in use.
    return backend ? backend->document(targetId) : nullptr;
}

void AnyBrowser::activate(const QString& targetId, std::function<void()> done) {
    if (formfill::BrowserBackend* backend = active())
        return backend->activate(targetId, std::move(done));
    QTimer::singleShot(0, this, std::move(done));
}

// Names the protocol in use, not the browser actually reached; empty when none.
QString AnyBrowser::browserName() const {
    switch (m_protocol) {
    case Protocol::DevTools:
        return QStringLiteral("Chromium");
    case Protocol::BiDi:
        return QStringLiteral("Firefox");
    case Protocol::None:
        break;
    }
    return {};
}

} // namespace browsers
