// A headless browser for end-to-end tests, Chromium or Firefox: a fresh
// profile, a loopback port of its own choosing, no network beyond loopback.
// Ended when the object goes.
#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

enum class TestBrowser { Chromium, Firefox };

// The browser the shared end-to-end tests run against: FORMHAWK_TEST_BROWSER
// ("chromium", the default, or "firefox"), set per CTest entry.
TestBrowser testBrowser();

// How long a test waits for the program to be connected to a browser it
// just started: a loaded machine makes Firefox slow to take a session.
inline constexpr int BrowserReadyMs = 30000;
QString testBrowserName(TestBrowser browser);

class BrowserProcess {
public:
    // Starts the browser on `profileDir` (a fresh temporary one when empty),
    // opening `urls` (one tab each for Firefox; Chromium opens the first).
    // Check ok() afterwards.
    explicit BrowserProcess(TestBrowser browser, const QString& profileDir = {},
                            const QStringList& urls = {});
    ~BrowserProcess();

    TestBrowser browser() const { return m_browser; }
    bool ok() const { return !m_webSocket.isEmpty(); }
    QString error() const { return m_error; }
    // ws://127.0.0.1:PORT/devtools/browser/ID or ws://127.0.0.1:PORT/session
    QUrl webSocket() const { return m_webSocket; }
    int port() const { return m_webSocket.port(); }
    QString profileDir() const { return m_profileDir; }
    // Ends the browser at once, as a crash or the user quitting would.
    void kill();
    // Kills the processes that show web pages (Chromium's renderers,
    // Firefox's content processes), as a crash of theirs would; the browser
    // itself goes on. How many were killed.
    int killPageProcesses();

private:
    void startChromium(const QStringList& urls);
    void startFirefox(const QStringList& urls);

    TestBrowser m_browser;
    QTemporaryDir m_tempDir;
    QString m_profileDir;
    QProcess m_process;
    QUrl m_webSocket;
    QString m_error;
};

// The Chromium the DevTools-only tests use.
class ChromiumProcess : public BrowserProcess {
public:
    explicit ChromiumProcess(const QString& profileDir = {}, const QStringList& urls = {})
        : BrowserProcess(TestBrowser::Chromium, profileDir, urls) {}
};

// The URL of a fixture page of tests/fixtures.
QUrl fixtureUrl(const QString& name);
