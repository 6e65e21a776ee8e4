// `formhawk browser-windows`, `formhawk fill`, `formhawk form-fields` and
// `formhawk open-browser`: the form filling of the window, run against the
// browser from the command line.
#include "cli/cli.h"
#include "cli/consoledialogs.h"
#include "core/formfill/browserwindowlist.h"
#include "core/formfill/eventwait.h"
#include "core/formfill/fillsettings.h"
#include "core/formfill/scandocument.h"
#include "core/instancelock.h"
#include "core/records/datafile.h"
#include "core/settings.h"
#include "platform/bidi/firefoxlauncher.h"
#include "platform/bidi/firefoxprofile.h"
#include "platform/browsers/anybrowser.h"
#include "platform/cdp/endpoint.h"
#include "platform/cdp/launcher.h"
#include "platform/pagescripts.h"
#include "platform/qt/qtsettingsstore.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QTimer>

namespace cli {
namespace {

// Longest wait for a browser: it may ask its user before it lets us in.
constexpr int ConnectTimeoutMs = 90000;
// Longest fill run before the command gives up.
constexpr int FillTimeoutMs = 300000;
// Longest wait for one answer of the browser.
constexpr int AnswerTimeoutMs = 11000;

// Takes "--browser ENDPOINT" / "--browser=ENDPOINT" out of `args`.
bool takeBrowserOption(Context& ctx, QStringList& args, QString* endpoint, int* code) {
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--browser")) {
            if (i + 1 >= args.size()) {
                *code = ctx.usage(QStringLiteral("--browser needs an address"));
                return false;
            }
            *endpoint = args[i + 1];
            args.remove(i, 2);
            return true;
        }
        if (args[i].startsWith(QLatin1String("--browser="))) {
            *endpoint = args[i].mid(10);
            args.removeAt(i);
            return true;
        }
    }
    return true;
}

// The advice when the browser address the user gave does not answer: the
// general advice on finding a browser would not say what went wrong.
QString nothingAnswers(const QString& endpoint) {
    return QStringLiteral("Nothing answers at %1: no browser with remote debugging listens "
                          "there. Check the address, or run 'formhawk open-browser' and leave "
                          "the address out.")
        .arg(endpoint);
}

// A connected browser with its window list, refreshed and ready to use.
struct Session {
    browsers::AnyBrowser browser;
    formfill::BrowserWindowList windows;
};

// Connects to the browser and lists its windows; null (with the exit code
// set) when none is reachable.
std::unique_ptr<Session> openSession(Context& ctx, const QString& endpointOption, int* code) {
    QtSettingsStore settings;
    const QString endpoint =
        endpointOption.isEmpty() ? formfill::readBrowserEndpoint(settings) : endpointOption;
    auto session = std::make_unique<Session>();
    session->windows.track(&session->browser);
    bool finished = false;
    QString failure;
    const QMetaObject::Connection onReady =
        QObject::connect(&session->browser, &browsers::AnyBrowser::ready, [&] { finished = true; });
    const QMetaObject::Connection onUnreachable = QObject::connect(
        &session->browser, &browsers::AnyBrowser::unreachable, [&](const QString& reason) {
            failure = reason;
            finished = true;
        });
    session->browser.start(endpoint, ctx.dataDir);
    const bool answered = waitFor(finished, ConnectTimeoutMs);
    QObject::disconnect(onReady);
    QObject::disconnect(onUnreachable);
    if (!answered || !failure.isEmpty()) {
        // Firefox lets one program at a time drive it; the likeliest one is
        // the window.
        if (session->browser.sessionTaken() && formhawkWindowRunning(ctx.dataDir))
            failure = QStringLiteral(
                "The Formhawk window open on this data folder is remote-controlling Firefox, and "
                "Firefox serves one program at a time: fill from the window, or quit it and try "
                "again.");
        else if (failure.isEmpty() || failure == cdp::howToStartBrowser())
            failure = endpoint.isEmpty() ? cdp::howToStartBrowser() : nothingAnswers(endpoint);
        *code = ctx.fail(failure);
        return nullptr;
    }
    // The flag outlives the wait: a late answer has somewhere to go.
    const auto refreshed = std::make_shared<bool>(false);
    session->windows.refresh([refreshed] { *refreshed = true; });
    waitFor(*refreshed, AnswerTimeoutMs);
    return session;
}

int browserWindows(Context& ctx) {
    QStringList args = ctx.args;
    QString endpoint;
    int code = ExitOk;
    if (!takeBrowserOption(ctx, args, &endpoint, &code))
        return code;
    if (!args.isEmpty())
        return ctx.usage(QStringLiteral("unexpected argument '%1'").arg(args[0]));
    const std::unique_ptr<Session> s = openSession(ctx, endpoint, &code);
    if (!s)
        return code;
    for (const QString& line : s->windows.selectionLines())
        ctx.out << terminalText(line) << '\n';
    return ExitOk;
}

// The positions chosen with --window K (counted from 1) and, where the
// command takes it (`allowAll`), --all.
bool chooseWindows(Context& ctx, const QStringList& windowArgs, bool all, bool allowAll,
                   const formfill::BrowserWindowList& windows, QList<int>* chosen, int* code) {
    const int count = windows.count();
    if (count == 0) {
        *code = ctx.fail(QString(formfill::noBrowserWindowsMessage())
                             .replace(QStringLiteral("\n\n"), QStringLiteral(" ")));
        return false;
    }
    if (all) {
        for (int i = 0; i < count; ++i)
            chosen->append(i);
        return true;
    }
    for (const QString& a : windowArgs) {
        bool ok = false;
        const int k = a.toInt(&ok);
        if (!ok || k < 1 || k > count) {
            *code = ctx.usage(QStringLiteral("--window %1 is not one of the %2 windows listed by "
                                             "'formhawk browser-windows'")
                                  .arg(a)
                                  .arg(count));
            return false;
        }
        if (!chosen->contains(k - 1))
            chosen->append(k - 1);
    }
    if (chosen->isEmpty()) {
        if (count > 1) {
            ctx.err << "formhawk: " << count << " browser windows are open; choose with --window K"
                    << (allowAll ? " or --all:\n" : ":\n");
            for (const QString& line : windows.selectionLines())
                ctx.err << "  " << terminalText(line) << '\n';
            ctx.err.flush();
            *code = ExitUsage;
            return false;
        }
        chosen->append(0);
    }
    // Windows are walked in list order, whatever order they were named in.
    std::sort(chosen->begin(), chosen->end());
    return true;
}

int fill(Context& ctx) {
    QStringList args = ctx.args;
    QString endpoint;
    int code = ExitOk;
    if (!takeBrowserOption(ctx, args, &endpoint, &code))
        return code;
    const bool all = args.removeAll(QStringLiteral("--all")) > 0;
    QStringList windowArgs;
    for (int i = 0; i < args.size();) {
        if (args[i] == QLatin1String("--window")) {
            if (i + 1 >= args.size())
                return ctx.usage(QStringLiteral("--window needs a window number"));
            windowArgs << args[i + 1];
            args.remove(i, 2);
        } else if (args[i].startsWith(QLatin1String("--window="))) {
            windowArgs << args[i].mid(9);
            args.removeAt(i);
        } else {
            ++i;
        }
    }
    if (args.size() != 1 || isOption(args[0]))
        return ctx.usage(QStringLiteral("fill needs one record number"));
    if (all && !windowArgs.isEmpty())
        return ctx.usage(QStringLiteral("give either --window or --all"));

    RecordTable table;

    const int n = loadRecord(ctx, table, args[0], &code);
    if (n == 0)
        return code;

    const std::unique_ptr<Session> s = openSession(ctx, endpoint, &code);
    if (!s)
        return code;
    QList<int> chosen;
    if (!chooseWindows(ctx, windowArgs, all, true, s->windows, &chosen, &code))
        return code;

    QList<formfill::FillWindow> fillWindows;
    QHash<int, formfill::PageInfo> pages; // as they were when the run started
    for (int position : chosen) {
        fillWindows.append({position, s->windows.document(position)});
        pages.insert(position, s->windows.at(position).handle.page);
    }
    QtSettingsStore settingsStore;
    const formfill::FillSettings settings = formfill::readFillSettings(settingsStore);
    formfill::FillRun run(
        fillWindows, formfill::fillTexts(recordToEditorTexts(table.at(n)), QLocale()), settings);
    bool finished = false;
    QObject::connect(&run, &formfill::FillRun::finished, [&] { finished = true; });
    run.start();
    const bool inTime = waitFor(finished, FillTimeoutMs);

    const formfill::FillState& state = run.state();
    ctx.out << "Windows processed: " << state.windowsProcessed << '\n'
            << "Total fields filled: " << state.totalFilled << '\n';
    if (state.totalRefused > 0)
        ctx.out << "Fields the pages refused: " << state.totalRefused << '\n';
    if (run.padWarningDue())
        ctx.out << formfill::padSkippedMessage() << '\n';
    ctx.out.flush();
    const int front = run.windowToActivate();
    if (front >= 0) {
        const auto activated = std::make_shared<bool>(false);
        s->browser.activate(pages.value(front).targetId, [activated] { *activated = true; });
        waitFor(*activated, AnswerTimeoutMs);
    }
    // A window that closed under the run was not filled, or not completely.
    for (int position : run.closedWindows())
        ctx.err << "formhawk: "
                << QStringLiteral("Window %1 (%2) was closed during the fill.")
                       .arg(position + 1)
                       .arg(pages.value(position).title)
                << '\n';
    ctx.err.flush();
    if (!inTime)
        return ctx.fail(QStringLiteral("The browser did not finish filling in time."));
    if (run.failed())
        return ctx.fail(run.error());
    return run.closedWindows().isEmpty() ? ExitOk : ExitFailure;
}

int formFields(Context& ctx) {
    QStringList args = ctx.args;
    QString endpoint;
    int code = ExitOk;
    if (!takeBrowserOption(ctx, args, &endpoint, &code))
        return code;
    QStringList windowArgs;
    if (args.size() == 2 && args[0] == QLatin1String("--window"))
        windowArgs << args[1];
    else if (!args.isEmpty())
        return ctx.usage(QStringLiteral("form-fields takes only --window K and --browser"));
    const std::unique_ptr<Session> s = openSession(ctx, endpoint, &code);
    if (!s)
        return code;
    QList<int> chosen;
    if (!chooseWindows(ctx, windowArgs, false, false, s->windows, &chosen, &code))
        return code;
    // Held by the callback too, so that a late answer has somewhere to go.
    struct Answer {
        bool finished = false;
        bool ok = false;
        QString text;
    };
    const auto answer = std::make_shared<Answer>();
    s->browser.callInPage(s->windows.at(chosen[0]).handle.page.targetId,
                          pagescripts::formValuesFunction(), QString(),
                          [answer](bool success, QString text) {
                              answer->ok = success;
                              answer->text = text;
                              answer->finished = true;
                          });
    if (!waitFor(answer->finished, AnswerTimeoutMs) || !answer->ok)
        return ctx.fail(QStringLiteral("The page could not be read: %1.").arg(answer->text));
    for (const QJsonValue& v : QJsonDocument::fromJson(answer->text.toUtf8()).array()) {
        const QJsonArray a = v.toArray();
        QString what = a.at(0).toString().toLower();
        if (!a.at(2).toString().isEmpty())
            what += QLatin1Char(' ') + a.at(2).toString().toLower();
        ctx.out << terminalText(a.at(1).toString()) << " (" << terminalText(what)
                << "): " << terminalText(a.at(3).toString()) << '\n';
    }
    return ExitOk;
}

// Starts `launcher` (cdp::Launcher or bidi::FirefoxLauncher) on
// `profileDir` and waits until the browser is ready or has failed.
template <typename Launcher>
int runLauncher(Context& ctx, const QString& profileDir, const QStringList& extra,
                const QStringList& urls) {
    Launcher launcher;
    bool finished = false;
    QString failure;
    QUrl endpoint;
    QObject::connect(&launcher, &Launcher::started, [&](const QUrl& url) {
        endpoint = url;
        finished = true;
    });
    QObject::connect(&launcher, &Launcher::failed, [&](const QString& reason) {
        failure = reason;
        finished = true;
    });
    QDir().mkpath(ctx.dataDir);
    launcher.start(profileDir, extra, urls);
    waitFor(finished, 70000);
    if (!failure.isEmpty() || endpoint.isEmpty())
        return ctx.fail(failure.isEmpty() ? QStringLiteral("The browser did not start.") : failure);
    ctx.out << "Browser ready for form filling at " << endpoint.toString() << '\n';
    return ExitOk;
}

int openBrowser(Context& ctx) {
    using formfill::BrowserChoice;
    QStringList args = ctx.args;
    QStringList extra;
    if (args.removeAll(QStringLiteral("--headless")) > 0)
        extra << QStringLiteral("--headless");
    const bool firefox = args.removeAll(QStringLiteral("--firefox")) > 0;
    const bool chromium = args.removeAll(QStringLiteral("--chromium")) > 0;
    if (firefox && chromium)
        return ctx.usage(QStringLiteral("give either --firefox or --chromium"));
    for (const QString& a : args)
        if (a.startsWith(QLatin1Char('-')))
            return ctx.usage(QStringLiteral("unknown option '%1'").arg(a));
    QtSettingsStore settings;
    Settings values;
    readSettingValues(settings, values);
    const BrowserChoice choice =
        browsers::installedBrowser(firefox    ? BrowserChoice::Firefox
                                   : chromium ? BrowserChoice::Chromium
                                              : formfill::browserChoice(values.fillBrowser));
    if (choice == BrowserChoice::Firefox)
        return runLauncher<bidi::FirefoxLauncher>(ctx, bidi::ownFirefoxProfileDir(ctx.dataDir),
                                                  extra, args);
    return runLauncher<cdp::Launcher>(ctx, cdp::ownProfileDir(ctx.dataDir), extra, args);
}

const Registration browserWindowsCommand(
    {QStringLiteral("browser-windows"), QStringLiteral("browser-windows [--browser ENDPOINT]"),
     QStringLiteral("list the browser windows that can be filled"), browserWindows});
const Registration fillCommand(
    {QStringLiteral("fill"), QStringLiteral("fill N [--browser ENDPOINT] [--window K]... [--all]"),
     QStringLiteral("fill record N into the chosen browser windows"), fill});
const Registration formFieldsCommand(
    {QStringLiteral("form-fields"), QStringLiteral("form-fields [--browser ENDPOINT] [--window K]"),
     QStringLiteral("show the form fields of a browser window and their values"), formFields});
const Registration openBrowserCommand(
    {QStringLiteral("open-browser"),
     QStringLiteral("open-browser [--firefox | --chromium] [--headless] [URL]..."),
     QStringLiteral("open a browser for form filling, on Formhawk's own profile"), openBrowser});

} // namespace
} // namespace cli
