// Starts Firefox on a profile of Formhawk's own with its WebDriver BiDi
// server on a loopback port Firefox picks, and waits until the port is
// known from the profile's WebDriverBiDiServer.json.
#pragma once

#include "platform/browserlauncher.h"

#include <QStringList>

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

class FirefoxLauncher final : public BrowserLauncher {
    Q_OBJECT
public:
    explicit FirefoxLauncher(QObject* parent = nullptr);

private:
    std::optional<QUrl> endpointInProfile(const QString& profileDir) const override;
    QString portFileName() const override;
    QString executable() const override;
    QString notInstalledMessage() const override;
    // The folder and its user.js.
    bool prepareProfile(const QString& profileDir) const override;
    QStringList arguments(const QString& profileDir, const QStringList& extraArguments,
                          const QStringList& urls) const override;
    QString portTimeoutMessage(int seconds) const override;
};

} // namespace bidi
