// Starting a browser of Formhawk's own: on a profile in the data folder,
// with its remote-control port on loopback chosen by the browser, and
// waiting until the browser names that port in a file of the profile. Each
// browser family says where that file is, how the browser is found and
// started, and what to tell the user.
#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <optional>

// Whether something accepts connections at `url`'s host and port (loopback:
// answers at once).
bool listeningAt(const QUrl& url);

class BrowserLauncher : public QObject {
    Q_OBJECT
public:
    // Starts the browser on `profileDir` unless one already runs there with
    // its port open; `started` or `failed` follows.
    void start(const QString& profileDir, const QStringList& extraArguments = {},
               const QStringList& urls = {});
    // Pid of the process started, 0 when a running browser was reused.
    qint64 pid() const { return m_pid; }

signals:
    void started(const QUrl& webSocket);
    void failed(const QString& reason);

protected:
    BrowserLauncher(int startTimeoutMs, QObject* parent);

    // The address the profile's port file names, when it names one.
    virtual std::optional<QUrl> endpointInProfile(const QString& profileDir) const = 0;
    // The port file's name in the profile folder.
    virtual QString portFileName() const = 0;
    // The browser's program, or empty text when none is installed.
    virtual QString executable() const = 0;
    virtual QString notInstalledMessage() const = 0;
    // Makes the profile folder ready; false when it cannot be written.
    virtual bool prepareProfile(const QString& profileDir) const = 0;
    virtual QStringList arguments(const QString& profileDir, const QStringList& extraArguments,
                                  const QStringList& urls) const = 0;
    virtual QString portTimeoutMessage(int seconds) const = 0;

private:
    void poll();
    void failSoon(const QString& reason);

    QTimer m_poll;
    QString m_profileDir;
    qint64 m_pid = 0;
    int m_waitedMs = 0;
    int m_startTimeoutMs;
};
