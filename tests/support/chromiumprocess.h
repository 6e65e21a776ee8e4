// A headless Chromium for end-to-end tests: a fresh profile, a port of its
// own choosing, no network beyond loopback. Ended when the object goes.
#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

class ChromiumProcess {
public:
    // Starts the browser on `profileDir` (a fresh temporary one when empty),
    // opening `urls`. Check ok() afterwards.
    explicit ChromiumProcess(const QString& profileDir = {}, const QStringList& urls = {});
    ~ChromiumProcess();

    bool ok() const { return !m_webSocket.isEmpty(); }
    QString error() const { return m_error; }
    QUrl webSocket() const { return m_webSocket; }
    int port() const { return m_webSocket.port(); }
    QString profileDir() const { return m_profileDir; }
    // Ends the browser at once, as a crash or the user quitting would.
    void kill();

private:
    QTemporaryDir m_tempDir;
    QString m_profileDir;
    QProcess m_process;
    QUrl m_webSocket;
    QString m_error;
};

// The URL of a fixture page of tests/fixtures.
QUrl fixtureUrl(const QString& name);
