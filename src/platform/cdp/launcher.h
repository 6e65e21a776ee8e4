// "Open browser for form filling": starts the first installed of Chromium,
// Google Chrome and Microsoft Edge on a profile of Formhawk's own, with its
// DevTools port chosen by the browser, and waits until the port is known.
#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QUrl>

namespace cdp {

// The first installed browser of the family, or empty text.
QString findBrowserExecutable();

// The command-line arguments for a browser on `profileDir`, after
// `extraArguments`, opening `urls`.
QStringList launchArguments(const QString& profileDir, const QStringList& extraArguments,
                            const QStringList& urls);

class Launcher : public QObject {
    Q_OBJECT
public:
    explicit Launcher(QObject* parent = nullptr);

    // Starts the browser on `profileDir` unless one already runs there;
    // `started` or `failed` follows.
    void start(const QString& profileDir, const QStringList& extraArguments = {},
               const QStringList& urls = {});
    // Pid of the process started, 0 when an existing browser was reused.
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

} // namespace cdp
