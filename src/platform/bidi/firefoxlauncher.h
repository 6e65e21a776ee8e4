// Starts Firefox on a profile of Formhawk's own with its WebDriver BiDi
// server on a loopback port Firefox picks, and waits until the port is
// known from the profile's WebDriverBiDiServer.json.
#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QUrl>

namespace bidi {

// The installed Firefox, or empty text.
QString findFirefoxExecutable();

// The command-line arguments for Firefox on `profileDir`, after
// `extraArguments`, opening `urls`.
QStringList firefoxArguments(const QString& profileDir, const QStringList& extraArguments,
                             const QStringList& urls);

// Writes the profile's user.js: no welcome or what's-new pages, no
// default-browser question, no telemetry, studies, updates or other
// background fetches. False when it cannot be written.
bool writeProfilePreferences(const QString& profileDir);

class FirefoxLauncher : public QObject {
    Q_OBJECT
public:
    explicit FirefoxLauncher(QObject* parent = nullptr);

    // Starts Firefox on `profileDir` unless one already runs there with its
    // server on; `started` or `failed` follows.
    void start(const QString& profileDir, const QStringList& extraArguments = {},
               const QStringList& urls = {});
    // Pid of the process started, 0 when a running Firefox was reused.
    qint64 pid() const { return m_pid; }

signals:
    void started(const QUrl& webSocket);
    void failed(const QString& reason);

private:
    void poll();

    QTimer m_poll;
    QString m_profileDir;
    qint64 m_pid = 0;
    int m_waitedMs = 0;
};

} // namespace bidi
