// `formhawk browser-windows`, `formhawk fill`, `formhawk form-fields` and
// `formhawk open-browser`: the form filling of the window, run against the
// browser from the command line.
#include "cli/awaitanswer.h"
#include "cli/browserlink.h"
#include "cli/cli.h"
#include "core/formfill/browserwindowlist.h"
#include "core/formfill/explain.h"
#include "core/formfill/fielddecision.h"
#include "core/formfill/fillsession.h"
#include "core/formfill/fillsettings.h"
#include "core/history/submissionlog.h"
#include "core/history/taughtforms.h"
#include "core/instancelock.h"
#include "core/records/datafile.h"
#include "core/settings.h"
#include "platform/bidi/firefoxlauncher.h"
#include "platform/bidi/firefoxprofile.h"
#include "platform/browsers/anybrowser.h"
#include "platform/cdp/endpoint.h"
#include "platform/cdp/launcher.h"
#include "platform/clock.h"
#include "platform/pagescripts.h"
#include "platform/qt/terminationsignals.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <cstdio>
#include <cstdlib>

namespace cli {
namespace {

// Longest wait for a browser: it may ask its user before it lets us in.
constexpr int ConnectTimeoutMs = 90000;
// Longest fill run before the command gives up.
constexpr int FillTimeoutMs = 300000;
// Longest wait for one answer of the browser.
constexpr int AnswerTimeoutMs = 11000;
// Longest wait for a browser Formhawk starts to be ready.
constexpr int LaunchTimeoutMs = 70000;
// Longest wait for the browser to let go of the session (Firefox is given
// three seconds to answer its end).
constexpr int EndTimeoutMs = 5000;

// Ends the browser's session and the connection, and waits until the
// browser has let go: Firefox serves one program at a time and keeps the
// session of a program that left without ending it.
void endBrowserSession(BrowserLink& browser) {
    QObject context;
    awaitAnswer(EndTimeoutMs, [&](const std::function<void()>& done) {
        QObject::connect(&browser.backend(), &formfill::BrowserBackend::stopped, &context, done);
        browser.backend().stop();
    });
}

// Leaves the program at once after `signalNumber`, with what was printed
// so far written out.
[[noreturn]] void leaveAfterSignal(Context& ctx, int signalNumber) {
    ctx.out.flush();
    ctx.err.flush();
    std::fflush(nullptr);
    // The command's own objects hold nothing outside this process any more;
    // the exit skips them.
    std::_Exit(TerminationSignals::exitCode(signalNumber));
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
// Ctrl+C, SIGTERM and SIGHUP end the browser's session before the program
// leaves, as the end of the command does.
struct Session {
    TerminationSignals interruptions;
    std::unique_ptr<BrowserLink> browser;
    formfill::BrowserWindowList windows;

    ~Session() {
        if (browser)
            endBrowserSession(*browser);
    }
};

// Connects to the browser and lists its windows; null (with the exit code
// set) when none is reachable.
std::unique_ptr<Session> openSession(Context& ctx, int* code) {
    const QString endpoint = ctx.isSet(QStringLiteral("browser"))
                                 ? ctx.value(QStringLiteral("browser"))
                                 : formfill::readBrowserEndpoint(ctx.services.settings);
    auto session = std::make_unique<Session>();
    session->browser = ctx.services.browser ? ctx.services.browser() : nullptr;
    if (!session->browser) {
        *code = ctx.fail(cdp::howToStartBrowser());
        return nullptr;
    }
    session->windows.track(&session->browser->backend());
    QObject::connect(&session->interruptions, &TerminationSignals::received,
                     &session->interruptions,
                     [&ctx, s = session.get(), ending = false](int signalNumber) mutable {
                         // A second signal while the session ends leaves at once.
                         if (!ending) {
                             ending = true;
                             endBrowserSession(*s->browser);
                         }
                         leaveAfterSignal(ctx, signalNumber);
                     });
    bool ready = false;
    QString failure;
    // The browser, and with it the callback, goes before these do.
    const bool answered = awaitAnswer(ConnectTimeoutMs, [&](const std::function<void()>& done) {
        session->browser->connect(endpoint, ctx.dataDir,
                                  [&ready, &failure, done](bool isReady, const QString& reason) {
                                      ready = isReady;
                                      failure = reason;
                                      done();
                                  });
    });
    if (!answered || !ready) {
        // Firefox lets one program at a time drive it; the likeliest one is
        // the window.
        if (session->browser->sessionTaken() && formhawkWindowRunning(ctx.dataDir))
            failure = QStringLiteral(
                "The Formhawk window open on this data folder is remote-controlling Firefox, and "
                "Firefox serves one program at a time: fill from the window, or quit it and try "
                "again.");
        else if (failure.isEmpty() || failure == cdp::howToStartBrowser())
            failure = endpoint.isEmpty() ? cdp::howToStartBrowser() : nothingAnswers(endpoint);
        *code = ctx.fail(failure);
        return nullptr;
    }
    QObject context;
    awaitAnswer(-1, [&](const std::function<void()>& done) {
        formfill::refreshWindowList(session->windows, &context, AnswerTimeoutMs, done);
    });
    return session;
}

int browserWindows(Context& ctx) {
    if (!ctx.arguments.isEmpty())
        return ctx.usage(QStringLiteral("unexpected argument '%1'").arg(ctx.arguments[0]));
    int code = ExitOk;
    const std::unique_ptr<Session> s = openSession(ctx, &code);
    if (!s)
        return code;
    for (const QString& line : s->windows.selectionLines())
        ctx.out << terminalText(line) << '\n';
    return ExitOk;
}

// The positions chosen with --window K (counted from 1) and, where the
// command takes it, --all: the command line's answer to the window's
// selection dialog.
bool chooseWindows(Context& ctx, const formfill::BrowserWindowList& windows, bool allowAll,
                   QList<int>* chosen, int* code) {
    const int count = windows.count();
    if (count == 0) {
        *code = ctx.fail(QString(formfill::noBrowserWindowsMessage())
                             .replace(QStringLiteral("\n\n"), QStringLiteral(" ")));
        return false;
    }
    if (ctx.isSet(QStringLiteral("all"))) {
        for (int i = 0; i < count; ++i)
            chosen->append(i);
        return true;
    }
    for (const QString& a : ctx.values(QStringLiteral("window"))) {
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

// The fill settings, with --recognition in place of the stored choice when
// it is given. False (with the usage error printed) for an unknown mode.
bool fillSettings(Context& ctx, formfill::FillSettings* settings, int* code) {
    *settings = formfill::readFillSettings(ctx.services.settings);
    if (!ctx.isSet(QStringLiteral("recognition")))
        return true;
    const QString mode = ctx.value(QStringLiteral("recognition")).toLower();
    if (mode == QLatin1String("smart"))
        settings->recognition = formfill::Recognition::Smart;
    else if (mode == QLatin1String("names"))
        settings->recognition = formfill::Recognition::Names;
    else {
        *code = ctx.usage(QStringLiteral("--recognition takes smart or names, not '%1'").arg(mode));
        return false;
    }
    return true;
}

// Prints what the session did, as the window's progress counts show it.
int reportFill(Context& ctx, const formfill::FillSession& session, bool inTime) {
    const formfill::FillState& state = session.state();
    ctx.out << "Windows processed: " << state.windowsProcessed << '\n'
            << "Total fields filled: " << state.totalFilled << '\n';
    if (state.totalRefused > 0)
        ctx.out << "Fields the pages refused: " << state.totalRefused << '\n';
    if (state.totalLeftAlone > 0)
        ctx.out << "Fields left alone for a reason: " << state.totalLeftAlone << '\n';
    if (state.totalMoved > 0)
        ctx.out << formfill::fieldsMovedMessage(state.totalMoved) << '\n';
    if (session.padWarningDue())
        ctx.out << formfill::padSkippedMessage() << '\n';
    for (const QString& note : session.notes())
        ctx.out << terminalText(note) << '\n';
    ctx.out.flush();
    // A window that closed under the fill was not filled, or not completely.
    const QList<formfill::WindowFillResult> closed = session.closedWindows();
    for (const formfill::WindowFillResult& window : closed)
        ctx.err << "formhawk: "
                << QStringLiteral("Window %1 (%2) was closed during the fill.")
                       .arg(window.position + 1)
                       .arg(window.title)
                << '\n';
    // A page that left took what was written into it along.
    const QList<formfill::WindowFillResult> left = session.leftWindows();
    for (const formfill::WindowFillResult& window : left)
        ctx.err << "formhawk: " << terminalText(formfill::windowOutcomeMessage(window)) << '\n';
    ctx.err.flush();
    if (!inTime)
        return ctx.fail(QStringLiteral("The browser did not finish filling in time."));
    if (session.failed())
        return ctx.fail(session.failureMessage());
    return closed.isEmpty() && left.isEmpty() ? ExitOk : ExitFailure;
}

int fill(Context& ctx) {
    if (ctx.arguments.size() != 1)
        return ctx.usage(QStringLiteral("fill needs one record number"));
    if (ctx.isSet(QStringLiteral("all")) && ctx.isSet(QStringLiteral("window")))
        return ctx.usage(QStringLiteral("give either --window or --all"));

    RecordTable table;
    int code = ExitOk;
    formfill::FillSettings settings;
    if (!fillSettings(ctx, &settings, &code))
        return code;
    const int n = loadRecord(ctx, table, ctx.arguments[0], &code);
    if (n == 0)
        return code;

    const std::unique_ptr<Session> s = openSession(ctx, &code);
    if (!s)
        return code;
    QList<int> chosen;
    if (!chooseWindows(ctx, s->windows, true, &chosen, &code))
        return code;

    // The record of submissions never stops a fill: what goes wrong with it
    // is said on the error stream. What was taught on a site's forms is
    // read from it; only the holder of the data folder's lock adds to it,
    // so a running window keeps that to itself.
    SubmissionLog log(ctx.dataDir);
    if (!log.openError().isEmpty())
        ctx.err << log.openError() << '\n';
    if (log.isOpen())
        settings.taught = std::make_shared<LoggedTaughtForms>(log);
    formfill::FillSession session(s->windows, chosen, recordToEditorTexts(table.at(n)), settings);
    const auto lock = formhawkLock(ctx.dataDir);
    if (!lock->tryLock(0))
        ctx.err << "The fill is not recorded in the submissions: another Formhawk program is "
                   "using this data folder.\n";
    else if (log.isOpen())
        session.recordInto(&log, s->browser->browserName());
    const bool inTime = awaitAnswer(FillTimeoutMs, [&](const std::function<void()>& done) {
        QObject::connect(&session, &formfill::FillSession::finished, done);
        session.start();
    });
    if (inTime)
        awaitAnswer(-1, [&](const std::function<void()>& done) {
            if (!session.bringFilledWindowToFront(done))
                done();
        });
    if (!session.recordError().isEmpty())
        ctx.err << session.recordError() << '\n';
    return reportFill(ctx, session, inTime);
}

// What the fill would make of each field of the window's page with record
// `n`: the kind, the evidence and the value, or why nothing.
// Reads the page of window `position` with everything a person reads about
// its fields; ExitOk with `snapshot` filled, or the exit code of the failure
// (said on the error stream).
int readEvidence(Context& ctx, Session& s, int position, formfill::Snapshot* out) {
    const std::shared_ptr<formfill::FillDocument> document = s.windows.document(position);
    if (!document)
        return ctx.fail(QStringLiteral("The page could not be read."));
    document->setEvidenceWanted(true);
    formfill::Snapshot snapshot;
    const bool answered = awaitAnswer(AnswerTimeoutMs, [&](const std::function<void()>& done) {
        document->snapshot([&snapshot, done](formfill::Snapshot result) {
            snapshot = std::move(result);
            done();
        });
    });
    document->close();
    if (!answered)
        return ctx.fail(QStringLiteral("The page did not answer in time."));
    if (snapshot.status == formfill::Snapshot::Status::NoDocument ||
        snapshot.status == formfill::Snapshot::Status::Closed)
        return ctx.fail(QStringLiteral("The window shows no page."));
    if (snapshot.status != formfill::Snapshot::Status::Ok)
        return ctx.fail(snapshot.error.isEmpty() ? QStringLiteral("The page could not be read.")
                                                 : snapshot.error);
    *out = std::move(snapshot);
    return ExitOk;
}

int explainFields(Context& ctx, Session& s, int position, const EditorTexts& texts,
                  const formfill::FillSettings& settings) {
    formfill::Snapshot snapshot;
    if (const int code = readEvidence(ctx, s, position, &snapshot); code != ExitOk)
        return code;
    // What was taught on this form comes first, as in a fill.
    const SubmissionLog log(ctx.dataDir);
    formfill::TaughtFields taught;
    if (log.isOpen() &&
        (settings.recognition == formfill::Recognition::Smart || settings.useTaughtFields))
        taught =
            LoggedTaughtForms(log).taughtFields(s.windows.at(position).handle.page.url, snapshot);
    const QList<formfill::FieldDecision> decisions = formfill::decideFields(
        snapshot, formfill::fillTexts(texts, QLocale()), settings.recognition, taught);
    ctx.out << terminalText(formfill::explainDecisions(snapshot, decisions), TextShape::Lines);
    for (const QString& note : std::as_const(snapshot.notes))
        ctx.out << terminalText(note) << '\n';
    ctx.out.flush();
    return ExitOk;
}

int formFields(Context& ctx) {
    const bool explain = ctx.isSet(QStringLiteral("explain"));
    if (ctx.arguments.size() > (explain ? 1 : 0))
        return ctx.usage(QStringLiteral("unexpected argument '%1'").arg(ctx.arguments.constLast()));
    int code = ExitOk;
    formfill::FillSettings settings;
    if (!fillSettings(ctx, &settings, &code))
        return code;
    RecordTable table;
    int n = 0;
    if (explain) {
        // The product the window showed last, unless one is named.
        if (ctx.arguments.isEmpty()) {
            if (!loadTable(ctx, table, &code))
                return code;
            bool ok = false;
            const int last =
                ctx.services.settings.read(QStringLiteral("Index")).value_or(QString()).toInt(&ok);
            n = ok && last >= 1 && last <= table.count() ? last : 1;
            if (table.count() == 0)
                return ctx.fail(QStringLiteral("There are no products to explain a fill with."));
        } else {
            n = loadRecord(ctx, table, ctx.arguments[0], &code);
            if (n == 0)
                return code;
        }
    }
    const std::unique_ptr<Session> s = openSession(ctx, &code);
    if (!s)
        return code;
    QList<int> chosen;
    if (!chooseWindows(ctx, s->windows, false, &chosen, &code))
        return code;
    if (explain)
        return explainFields(ctx, *s, chosen[0], recordToEditorTexts(table.at(n)), settings);
    // Held by the callback too, so that a late answer has somewhere to go.
    struct Answer {
        bool ok = false;
        QString text;
    };
    const auto answer = std::make_shared<Answer>();
    const bool answered = awaitAnswer(AnswerTimeoutMs, [&](const std::function<void()>& done) {
        s->browser->callInPage(s->windows.at(chosen[0]).handle.page.targetId,
                               pagescripts::formValuesFunction(), QString(),
                               [answer, done](bool success, const QString& result) {
                                   answer->ok = success;
                                   answer->text = result;
                                   done();
                               });
    });
    if (!answered)
        return ctx.fail(QStringLiteral("The page did not answer in time."));
    // A browser may fail a call without a word; the reason is never left out.
    if (!answer->ok)
        return ctx.fail(QStringLiteral("The page could not be read: %1.")
                            .arg(answer->text.isEmpty()
                                     ? QStringLiteral("the browser did not run the script that "
                                                      "reads its fields")
                                     : answer->text));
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

// `learn N --window K`: what the user put into the page by hand teaches the
// form; `learn --list [HOST]` and `learn --forget HOST`.
int listTaught(Context& ctx, const SubmissionLog& log, const QString& host) {
    const QList<SubmissionLog::Taught> rows = log.taught(host);
    if (rows.isEmpty()) {
        ctx.out << (host.isEmpty() ? QStringLiteral("Nothing was taught yet.")
                                   : QStringLiteral("Nothing was taught on %1.").arg(host))
                << '\n';
        return ExitOk;
    }
    QString form;
    for (const SubmissionLog::Taught& t : rows) {
        const QString thisForm = t.host + t.path + QLatin1Char('\n') + t.formNames;
        if (thisForm != form) {
            form = thisForm;
            ctx.out << terminalText(t.host + t.path) << " (a form of "
                    << t.formNames.count(QLatin1Char('\n')) + 1 << " fields):\n";
        }
        ctx.out << "  " << terminalText(t.elementName) << ": " << t.kind << " (taught on "
                << t.taughtOn.toString(Qt::ISODate) << ")\n";
    }
    return ExitOk;
}

int learn(Context& ctx) {
    const bool forget = ctx.isSet(QStringLiteral("forget"));
    const bool list = ctx.isSet(QStringLiteral("list"));
    if (forget && list)
        return ctx.usage(QStringLiteral("give either --forget or --list"));
    if (forget && !ctx.arguments.isEmpty())
        return ctx.usage(QStringLiteral("--forget takes no record number"));
    if (list && ctx.arguments.size() > 1)
        return ctx.usage(QStringLiteral("--list takes at most one site"));
    if (!forget && !list && ctx.arguments.size() != 1)
        return ctx.usage(QStringLiteral("learn needs one record number"));

    // Only the holder of the data folder's lock changes what was taught.
    const auto lock = formhawkLock(ctx.dataDir);
    if (!list && !lock->tryLock(0))
        return ctx.fail(dataFolderInUseMessage(ctx.dataDir));
    int code = ExitOk;
    RecordTable table;
    const int n = forget || list ? 0 : loadRecord(ctx, table, ctx.arguments[0], &code);
    if (!forget && !list && n == 0)
        return code;
    SubmissionLog log(ctx.dataDir);
    if (!log.isOpen())
        return ctx.fail(log.openError());
    if (!log.openError().isEmpty())
        ctx.err << log.openError() << '\n';
    if (list)
        return listTaught(ctx, log,
                          ctx.arguments.isEmpty() ? QString() : siteOfHostText(ctx.arguments[0]));
    if (forget) {
        const QString host = siteOfHostText(ctx.value(QStringLiteral("forget")));
        const int forgotten = log.forgetHost(host);
        if (forgotten < 0)
            return ctx.fail(log.lastError());
        ctx.out
            << (forgotten == 0
                    ? QStringLiteral("Nothing was taught on %1.").arg(host)
                    : QStringLiteral("Forgot %1 taught field(s) of %2.").arg(forgotten).arg(host))
            << '\n';
        return ExitOk;
    }

    formfill::FillSettings settings;
    if (!fillSettings(ctx, &settings, &code))
        return code;
    const std::unique_ptr<Session> s = openSession(ctx, &code);
    if (!s)
        return code;
    QList<int> chosen;
    if (!chooseWindows(ctx, s->windows, false, &chosen, &code))
        return code;
    formfill::Snapshot snapshot;
    if (const int read = readEvidence(ctx, *s, chosen[0], &snapshot); read != ExitOk)
        return read;
    const QString address = s->windows.at(chosen[0]).handle.page.url;
    const QList<LearnedForm> forms = learnFromPage(
        address, snapshot, formfill::fillTexts(recordToEditorTexts(table.at(n)), QLocale()),
        settings.recognition);
    if (forms.isEmpty())
        return ctx.fail(nothingToLearnMessage());
    ctx.out << learnedSummary(forms, [](const QString& text) { return terminalText(text); });
    if (!ctx.isSet(QStringLiteral("yes"))) {
        ctx.out << "Keep what was learned? [y/N] ";
        ctx.out.flush();
        QTextStream in(stdin);
        const QString answer = in.readLine().trimmed().toLower();
        if (answer != QLatin1String("y") && answer != QLatin1String("yes")) {
            ctx.out << "Nothing was kept.\n";
            return ExitFailure;
        }
    }
    if (!log.keepTaught(taughtRows(forms, ctx.services.clock.now().date())))
        return ctx.fail(
            QStringLiteral("What was learned could not be kept: %1").arg(log.lastError()));
    ctx.out << "Kept. The next fill of this form puts it first.\n";
    return ExitOk;
}

// Starts `launcher` (cdp::Launcher or bidi::FirefoxLauncher) on
// `profileDir` and waits until the browser is ready or has failed.
template <typename Launcher>
int runLauncher(Context& ctx, const QString& profileDir, const QStringList& extra,
                const QStringList& urls) {
    Launcher launcher;
    // The browser started is the user's now: a signal leaves it running.
    TerminationSignals interruptions;
    QObject::connect(&interruptions, &TerminationSignals::received, &interruptions,
                     [&ctx](int signalNumber) { leaveAfterSignal(ctx, signalNumber); });
    QString failure;
    QUrl endpoint;
    QDir().mkpath(ctx.dataDir);
    awaitAnswer(LaunchTimeoutMs, [&](const std::function<void()>& done) {
        QObject::connect(&launcher, &Launcher::started, [&endpoint, done](const QUrl& url) {
            endpoint = url;
            done();
        });
        QObject::connect(&launcher, &Launcher::failed, [&failure, done](const QString& reason) {
            failure = reason;
            done();
        });
        launcher.start(profileDir, extra, urls);
    });
    if (!failure.isEmpty() || endpoint.isEmpty())
        return ctx.fail(failure.isEmpty() ? QStringLiteral("The browser did not start.") : failure);
    ctx.out << "Browser ready for form filling at " << endpoint.toString() << '\n';
    return ExitOk;
}

int openBrowser(Context& ctx) {
    using formfill::BrowserChoice;
    const QStringList& args = ctx.arguments;
    QStringList extra;
    if (ctx.isSet(QStringLiteral("headless")))
        extra << QStringLiteral("--headless");
    const bool firefox = ctx.isSet(QStringLiteral("firefox"));
    const bool chromium = ctx.isSet(QStringLiteral("chromium"));
    if (firefox && chromium)
        return ctx.usage(QStringLiteral("give either --firefox or --chromium"));
    Settings values;
    readSettingValues(ctx.services.settings, values);
    const BrowserChoice choice =
        browsers::installedBrowser(firefox    ? BrowserChoice::Firefox
                                   : chromium ? BrowserChoice::Chromium
                                              : formfill::browserChoice(values.fillBrowser));
    if (choice == BrowserChoice::Firefox)
        return runLauncher<bidi::FirefoxLauncher>(ctx, bidi::ownFirefoxProfileDir(ctx.dataDir),
                                                  extra, args);
    return runLauncher<cdp::Launcher>(ctx, cdp::ownProfileDir(ctx.dataDir), extra, args);
}

const Registration
    browserWindowsCommand({QStringLiteral("browser-windows"),
                           QStringLiteral("browser-windows [--browser ENDPOINT]"),
                           QStringLiteral("list the browser windows that can be filled"),
                           {options::browser()},
                           browserWindows});
const Registration
    fillCommand({QStringLiteral("fill"),
                 QStringLiteral("fill N [--browser ENDPOINT] [--window K]... [--all] "
                                "[--recognition MODE]"),
                 QStringLiteral("fill record N into the chosen browser windows; MODE (smart "
                                "or names) says how fields are recognised (default: the "
                                "FieldRecognition setting)"),
                 {options::browser(),
                  options::window(),
                  {QStringLiteral("all"), QString()},
                  options::recognition()},
                 fill});
const Registration
    formFieldsCommand({QStringLiteral("form-fields"),
                       QStringLiteral("form-fields [N] [--browser ENDPOINT] [--window K] "
                                      "[--explain] [--recognition MODE]"),
                       QStringLiteral("show the form fields of a browser window and their "
                                      "values; with --explain, what a fill of record N would "
                                      "write into each and why"),
                       {options::browser(),
                        options::window(),
                        {QStringLiteral("explain"), QString()},
                        options::recognition()},
                       formFields});
const Registration learnCommand(
    {QStringLiteral("learn"),
     QStringLiteral("learn N [--window K] [--browser ENDPOINT] [--yes] | learn --list [HOST] | "
                    "learn --forget HOST"),
     QStringLiteral("learn from the fields of a browser window, corrected by hand, which field "
                    "of its form holds which value of record N, so that the next fill of that "
                    "form puts it first (asks before keeping it, unless --yes); --list shows "
                    "what was taught, --forget HOST forgets what was taught on a site"),
     {options::browser(),
      options::window(),
      options::recognition(),
      {QStringLiteral("yes"), QString()},
      {QStringLiteral("list"), QString()},
      {QStringLiteral("forget"), QStringLiteral("HOST")}},
     learn});
const Registration openBrowserCommand(
    {QStringLiteral("open-browser"),
     QStringLiteral("open-browser [--firefox | --chromium] [--headless] [URL]..."),
     QStringLiteral("open a browser for form filling, on Formhawk's own profile"),
     {{QStringLiteral("firefox"), QString()},
      {QStringLiteral("chromium"), QString()},
      {QStringLiteral("headless"), QString()}},
     openBrowser});

} // namespace
} // namespace cli
