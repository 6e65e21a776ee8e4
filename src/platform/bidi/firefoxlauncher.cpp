/*
 * Supplies the Firefox-specific pieces that BrowserLauncher asks for through its overrides: where
 * the executable is, how the profile folder is prepared, the command line, the port file's name
 * and how the endpoint is read from it, and the user-facing failure texts. Each override only
 * forwards to a free function or returns fixed text, so the free functions can be used without a
 * launcher. Preparing a profile means creating the folder and writing a user.js built from the
 * fixed preference table.
 */
#include "platform/bidi/firefoxlauncher.h"

#include "platform/bidi/firefoxprofile.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace bidi {
namespace {

// Handed to BrowserLauncher as its start timeout in milliseconds: 60000 ms is one minute.
constexpr int StartTimeoutMs = 60000;

// Firefox applies user.js over its stored preferences at every start.
const char* const ProfilePreferences[][2]{
    {"browser.shell.checkDefaultBrowser", "false"},
    {"browser.startup.homepage_override.mstone", "\"ignore\""},
    {"browser.startup.upgradeDialog.enabled", "false"},
    {"startup.homepage_welcome_url", "\"\""},
    {"startup.homepage_welcome_url.additional", "\"\""},
    {"startup.homepage_override_url", "\"\""},
    {"browser.aboutwelcome.enabled", "false"},
    {"trailhead.firstrun.didSeeAboutWelcome", "true"},
    {"datareporting.policy.dataSubmissionEnabled", "false"},
    {"datareporting.policy.firstRunURL", "\"\""},
    {"datareporting.healthreport.uploadEnabled", "false"},
    {"toolkit.telemetry.enabled", "false"},
    {"toolkit.telemetry.unified", "false"},
    {"toolkit.telemetry.reportingpolicy.firstRun", "false"},
    {"app.update.auto", "false"},
    {"app.update.enabled", "false"},
    {"app.update.background.enabled", "false"},
    {"app.normandy.enabled", "false"},
    {"app.shield.optoutstudies.enabled", "false"},
    {"messaging-system.rsexperimentloader.enabled", "false"},
    {"extensions.update.enabled", "false"},
    {"extensions.getAddons.cache.enabled", "false"},
    {"browser.safebrowsing.update.enabled", "false"},
    {"browser.safebrowsing.downloads.remote.enabled", "false"},
    {"network.captive-portal-service.enabled", "false"},
    {"network.connectivity-service.enabled", "false"},
    {"browser.newtabpage.activity-stream.feeds.topsites", "false"},
    {"browser.newtabpage.activity-stream.feeds.section.topstories", "false"},
    {"browser.newtabpage.activity-stream.showSponsored", "false"},
    {"browser.newtabpage.activity-stream.showSponsoredTopSites", "false"},
    {"browser.topsites.contile.enabled", "false"},
    {"browser.region.network.url", "\"\""},
    {"browser.ping-centre.telemetry", "false"},
};

} // namespace

// Searches PATH for "firefox" first, then "firefox-esr", and only then the platform's usual
// install location; on other systems no fixed path is tried, so a Firefox off PATH gives empty
// text.
QString findFirefoxExecutable() {
    for (const char* name : {"firefox", "firefox-esr"}) {
        const QString path = QStandardPaths::findExecutable(QLatin1String(name));
        if (!path.isEmpty())
            return path;
    }
#if defined(Q_OS_WIN)
    const QStringList known{QStringLiteral("C:/Program Files/Mozilla Firefox/firefox.exe")};
#elif defined(Q_OS_MACOS)
    const QStringList known{QStringLiteral("/Applications/Firefox.app/Contents/MacOS/firefox")};
#else
    const QStringList known;
#endif
    // A known path is returned only if the file exists; nothing checks that it is executable.
    for (const QString& path : known)
        if (QFile::exists(path))
            return path;
    return {};
}

QStringList firefoxArguments(const QString& profileDir, const QStringList& extraArguments,
                             const QStringList& urls) {
    // Port 0: Firefox picks a free loopback port and names it in
    // WebDriverBiDiServer.json. --no-remote keeps the start from being
    // handed to another running Firefox.
    QStringList args{QStringLiteral("--profile"), profileDir, QStringLiteral("--no-remote"),
                     QStringLiteral("--remote-debugging-port"), QStringLiteral("0")};
    // Extra arguments come after the fixed ones and before the URLs, so the URLs are always the
    // last words on the command line.
    args << extraArguments;
    args << urls;
    return args;
}

// QSaveFile writes to a temporary file and replaces user.js only on commit, so a failed write
// leaves any earlier user.js whole.
bool writeProfilePreferences(const QString& profileDir) {
    QSaveFile file(QDir(profileDir).filePath(QStringLiteral("user.js")));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray text = "// Written by Formhawk for its own Firefox profile.\n";
    // Each value is pasted in as written, which is why string values carry their own quotes in the
    // table: {"app.update.auto", "false"} becomes user_pref("app.update.auto", false); and an
    // empty-string value becomes "".
    for (const auto& [name, value] : ProfilePreferences)
        text += QByteArray("user_pref(\"") + name + "\", " + value + ");\n";
    file.write(text);
    // False when the open failed or the commit failed; QSaveFile also makes the commit fail after
    // a failed write().
    return file.commit();
}

// Hands the one-minute timeout to the base launcher.
FirefoxLauncher::FirefoxLauncher(QObject* parent)
    : BrowserLauncher(StartTimeoutMs, parent) {}

// The endpoint comes only from the port file, with its loopback and port-range checks.
std::optional<QUrl> FirefoxLauncher::endpointInProfile(const QString& profileDir) const {
    return readBiDiServerFile(profileDir);
}

QString FirefoxLauncher::portFileName() const {
    return QStringLiteral("WebDriverBiDiServer.json");
}

QString FirefoxLauncher::executable() const {
    return findFirefoxExecutable();
}

QString FirefoxLauncher::notInstalledMessage() const {
    return QStringLiteral("Firefox is not installed on this computer.");
}

// mkpath also succeeds when the folder already exists; user.js is rewritten on every call, so the
// preferences are in place again before the next start.
bool FirefoxLauncher::prepareProfile(const QString& profileDir) const {
    return QDir().mkpath(profileDir) && writeProfilePreferences(profileDir);
}

QStringList FirefoxLauncher::arguments(const QString& profileDir, const QStringList& extraArguments,
                                       const QStringList& urls) const {
    return firefoxArguments(profileDir, extraArguments, urls);
}

// Only formats the seconds it is given; the base decides the number.
QString FirefoxLauncher::portTimeoutMessage(int seconds) const {
    return QStringLiteral("Firefox started but did not open its remote control port "
                          "within %1 seconds.")
        .arg(seconds);
}

} // namespace bidi
