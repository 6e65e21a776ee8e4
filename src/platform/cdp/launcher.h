// "Open browser for form filling": starts the first installed of Chromium,
// Google Chrome and Microsoft Edge on a profile of Formhawk's own, with its
// DevTools port chosen by the browser, and waits until the port is known.
#pragma once

#include "platform/browserlauncher.h"

#include <QStringList>

namespace cdp {

// The first installed browser of the family, or empty text.
QString findBrowserExecutable();

// The command-line arguments for a browser on `profileDir`, after
// `extraArguments`, opening `urls`.
QStringList launchArguments(const QString& profileDir, const QStringList& extraArguments,
                            const QStringList& urls);

class Launcher final : public BrowserLauncher {
    Q_OBJECT
public:
    explicit Launcher(QObject* parent = nullptr);

private:
    std::optional<QUrl> endpointInProfile(const QString& profileDir) const override;
    QString portFileName() const override;
    QString executable() const override;
    QString notInstalledMessage() const override;
    bool prepareProfile(const QString& profileDir) const override;
    QStringList arguments(const QString& profileDir, const QStringList& extraArguments,
                          const QStringList& urls) const override;
    QString portTimeoutMessage(int seconds) const override;
};

} // namespace cdp
