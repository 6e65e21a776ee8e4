// A whole fill run (snapshot, classification, batch write) on generated
// pages of 1,000 and 10,000 elements in a headless Chromium and a headless
// Firefox, recognising fields by names only and the smart way (the
// default, which the goals below measure), with the smart / names-only
// ratio; and the same
// fields filled one round trip per field by playwright-core in the same
// browser, with the ratios against the goals printed at the end; the
// snapshot alone in both browsers, names only and with the evidence smart
// recognition reads.
// Beside them, in Chromium, the floor: one page function that walks
// `document.all` and writes the same fields with the same events, in one
// call to a page that is already attached, timed the same way; and whole
// `formhawk fill` command runs, less the same run on an empty form, against
// that floor. Then a form of 1,000 elements filled in a frame of another
// site against the same form in the top document, in both browsers.
// Last, the memory a fill takes on a page of 500 fields whose names are
// 200,000 characters long (100 MB of names): the peak resident size of
// this process during the fill, beside the size before it, in both
// browsers and both ways of recognising fields.
#include "browserprocess.h"
#include "core/formfill/scandocument.h"
#include "core/records/datafile.h"
#include "core/records/productrecord.h"
#include "loopbackhttpserver.h"
#include "pagedriver.h"
#include "platform/browsers/anybrowser.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <map>
#include <optional>

namespace {

// About a fifth recognisable text fields, some selection lists, the rest
// other markup.
QByteArray generatePage(int elements) {
    static const char* const names[]{"title", "version", "email", "keywords", "homepage",
                                     "price", "icon",    "phone", "download", "screenshot"};
    QByteArray html = "<!DOCTYPE html><html><head><meta charset=utf-8><title>Bench</title></head>"
                      "<body><form>";
    if (elements == 0) // an empty form, for the command's fixed costs
        return html + "</form></body></html>";
    int made = 4; // html, head, meta, title ... body and form follow
    made += 2;
    int field = 0;
    while (made < elements) {
        const int slot = made % 10;
        if (slot < 2) {
            html += "<input name=\"" + QByteArray(names[field % 10]) + '_' +
                    QByteArray::number(field) + "\">";
            ++field;
        } else if (made % 50 == 7) {
            html += "<select name=\"license_" + QByteArray::number(made) +
                    "\"><option value=\"Freeware\">Freeware</option>"
                    "<option value=\"Shareware\">Shareware</option></select>";
            made += 2; // the options
        } else {
            html += slot % 2 ? "<div>text</div>" : "<span>x</span>";
        }
        ++made;
    }
    html += "</form></body></html>";
    return html;
}

// The long-names page: its fields are made by a script when it loads, so
// the file stays small and the browser does not parse 100 MB of markup.
constexpr int LongNameFields = 500;
constexpr int LongNameLength = 200000;
constexpr double LongNamesPayload = double(LongNameFields) * LongNameLength; // bytes

QByteArray generateLongNamesPage() {
    return "<!DOCTYPE html><html><head><meta charset=utf-8><title>Long names</title></head>"
           "<body><form id=f></form><script>\n"
           "const kinds = ['title', 'version', 'email', 'keywords', 'homepage', 'price', 'icon',\n"
           "               'phone', 'download', 'screenshot'];\n"
           "const form = document.getElementById('f');\n"
           "for (let k = 0; k < " +
           QByteArray::number(LongNameFields) +
           "; k++) {\n"
           "  const head = kinds[k % 10] + '_' + k + '_';\n"
           "  const e = document.createElement('input');\n"
           "  e.setAttribute('name', head + 'x'.repeat(" +
           QByteArray::number(LongNameLength) +
           " - head.length));\n"
           "  form.appendChild(e);\n"
           "}\n"
           "</script></body></html>";
}

EditorTexts texts() {
    EditorTexts t;
    for (Field f : {Field::ProductName, Field::Version, Field::Email, Field::Keywords,
                    Field::ProductURL, Field::Price, Field::IconURL, Field::Phone,
                    Field::DownloadURL1, Field::ScreenshotURL, Field::ProgramType})
        t[f] = QStringLiteral("value of ") + QString::fromLatin1(descriptor(f).name);
    t[Field::ProgramType] = QStringLiteral("Shareware");
    return t;
}

// Runs the event loop until `done`, looking at it whenever the loop is about
// to sleep: no busy wait taking a core from the browser, no polling tick.
void spin(const bool& done) {
    if (done)
        return;
    QEventLoop loop;
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                     &loop, [&] {
                         if (done)
                             loop.quit();
                     });
    loop.exec();
}

struct Bench {
    QTemporaryDir dir;
    std::unique_ptr<BrowserProcess> process;
    browsers::AnyBrowser browser;
    std::map<int, QString> targets; // elements -> target id
    std::map<int, QUrl> urls;
    TestBrowser which;
    QString longNamesTarget; // opened when first needed
    bool ok = false;

    // Firefox serves one session: the pages open through the backend's.
    std::unique_ptr<PageDriver> pageDriver() {
        if (which == TestBrowser::Firefox)
            return std::make_unique<BiDiPageDriver>(browser.firefox().connection());
        return std::make_unique<CdpPageDriver>(process->webSocket());
    }

    explicit Bench(TestBrowser browserWanted)
        : which(browserWanted) {
        for (int n : {1000, 10000, 0}) {
            const QString path = dir.filePath(QStringLiteral("page_%1.html").arg(n));
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write(generatePage(n));
            f.close();
            urls[n] = QUrl::fromLocalFile(path);
        }
        process = std::make_unique<BrowserProcess>(which);
        if (!process->ok()) {
            std::fprintf(stderr, "%s\n", qPrintable(process->error()));
            return;
        }
        bool ready = false;
        QObject::connect(&browser, &browsers::AnyBrowser::ready, [&] { ready = true; });
        browser.start(process->webSocket().toString(), QString());
        spin(ready);
        const std::unique_ptr<PageDriver> user = pageDriver();
        for (auto& [n, url] : urls)
            if (const QString id = user->openPage(url); !id.isEmpty())
                targets[n] = id;
        ok = targets.size() == urls.size();
    }

    QString longNamesPage() {
        if (longNamesTarget.isEmpty()) {
            const QString path = dir.filePath(QStringLiteral("long_names.html"));
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write(generateLongNamesPage());
            f.close();
            longNamesTarget = pageDriver()->openPage(QUrl::fromLocalFile(path));
        }
        return longNamesTarget;
    }
};

// Rows: 0 Chromium, 1 Firefox. Made on first use; ended before the
// application object, since ending a Firefox session waits for its answer.
std::unique_ptr<Bench> benches[2];

Bench& bench(int browser) {
    if (!benches[browser])
        benches[browser] =
            std::make_unique<Bench>(browser == 1 ? TestBrowser::Firefox : TestBrowser::Chromium);
    return *benches[browser];
}

void BM_FillRun(benchmark::State& state) {
    Bench& b = bench(int(state.range(0)));
    if (!b.ok) {
        state.SkipWithError("no browser");
        return;
    }
    const int n = int(state.range(1));
    formfill::FillSettings settings;
    // The watch for fields that appear after the write only waits: these
    // figures are the fill's own work.
    settings.growthWatchMs = 0;
    settings.recognition =
        state.range(2) != 0 ? formfill::Recognition::Smart : formfill::Recognition::Names;
    int filled = 0;
    for (auto _ : state) {
        formfill::FillRun run({{0, b.browser.document(b.targets[n])}}, texts(), settings);
        bool done = false;
        QObject::connect(&run, &formfill::FillRun::finished, [&] { done = true; });
        run.start();
        spin(done);
        if (run.failed()) {
            state.SkipWithError(qPrintable(run.error()));
            return;
        }
        filled = run.state().totalFilled;
    }
    state.counters["fields"] = filled;
}
// One whole fill of the page of `n` elements, in ms, or -1 when it failed.
double timedFill(Bench& b, int n, formfill::Recognition recognition) {
    formfill::FillSettings settings;
    // The watch for fields that appear after the write only waits: these
    // figures are the fill's own work.
    settings.growthWatchMs = 0;
    settings.recognition = recognition;
    QElapsedTimer clock;
    clock.start();
    formfill::FillRun run({{0, b.browser.document(b.targets[n])}}, texts(), settings);
    bool done = false;
    QObject::connect(&run, &formfill::FillRun::finished, [&] { done = true; });
    run.start();
    spin(done);
    return run.failed() ? -1 : double(clock.nsecsElapsed()) / 1e6;
}

// One snapshot of the page of `n` elements, as a fill takes it, in ms, or
// -1 when it failed.
double timedSnapshot(Bench& b, int n, bool evidence) {
    QElapsedTimer clock;
    clock.start();
    auto document = b.browser.document(b.targets[n]);
    document->setEvidenceWanted(evidence);
    bool ok = false;
    bool done = false;
    document->snapshot([&](formfill::Snapshot s) {
        ok = s.status == formfill::Snapshot::Status::Ok;
        done = true;
    });
    spin(done);
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    document->close();
    return ok ? ms : -1;
}

double medianOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty()      ? 0
           : v.size() % 2 ? v[v.size() / 2]
                          : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The runs of `first` and `second` taken in turns, `pairs` of each, in ms,
// with the ratio second / first of each pair; nothing when a run failed
// (a time of 0 or less).
struct InTurns {
    std::vector<double> first, second, ratios;
};
std::optional<InTurns> inTurns(int pairs, const std::function<double()>& first,
                               const std::function<double()>& second) {
    InTurns runs;
    for (int k = 0; k < pairs; ++k) {
        const double a = first();
        const double b = second();
        if (a <= 0 || b <= 0)
            return std::nullopt;
        runs.first.push_back(a);
        runs.second.push_back(b);
        runs.ratios.push_back(b / a);
    }
    return runs;
}

// Names-only and smart fills (or snapshots) of the same page taken in
// turns, so that the load of a shared machine weighs on both alike: the
// medians, the fastest runs and the median of the ratios of each pair.
void printPaired(int pairs, bool snapshots) {
    for (const int browser : {0, 1})
        for (const int n : {1000, 10000}) {
            Bench& b = bench(browser);
            if (!b.ok)
                continue;
            const std::optional<InTurns> runs = inTurns(
                pairs,
                [&] {
                    return snapshots ? timedSnapshot(b, n, false)
                                     : timedFill(b, n, formfill::Recognition::Names);
                },
                [&] {
                    return snapshots ? timedSnapshot(b, n, true)
                                     : timedFill(b, n, formfill::Recognition::Smart);
                });
            if (!runs) {
                std::printf("a fill failed\n");
                return;
            }
            const std::vector<double>& names = runs->first;
            const std::vector<double>& smart = runs->second;
            const std::vector<double>& ratios = runs->ratios;
            std::printf("%s %s, %d elements, %d pairs in turn: names only median %.1f ms "
                        "(fastest %.1f), smart median %.1f ms (fastest %.1f); smart / names: "
                        "median of the pairs %.2fx, of the medians %.2fx, of the fastest %.2fx%s\n",
                        browser ? "Firefox" : "Chromium", snapshots ? "snapshot" : "fill", n, pairs,
                        medianOf(names), *std::min_element(names.begin(), names.end()),
                        medianOf(smart), *std::min_element(smart.begin(), smart.end()),
                        medianOf(ratios), medianOf(smart) / medianOf(names),
                        *std::min_element(smart.begin(), smart.end()) /
                            *std::min_element(names.begin(), names.end()),
                        n == 10000 && !snapshots ? " (goal: at most 1.5x)" : "");
        }
}

// The fastest of the repetitions beside the median: on a machine shared
// with other work the minimum shows what the code costs undisturbed.
double fastest(const std::vector<double>& v) {
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

// The same form of 1,000 elements filled in the top document and in a
// frame of another site (127.0.0.1 showing a frame of localhost: an
// out-of-process frame in Chromium, a child browsing context of another
// process in Firefox), both served over loopback HTTP.
struct FrameBench {
    std::atomic<quint16> farPort{0};
    LoopbackHttpServer server{[this](const QByteArray& path) {
        HttpReply reply = httpReply(200, {"Content-Type: text/html; charset=utf-8"});
        if (path == "/framed.html")
            reply.body = "<!DOCTYPE html><html><head><meta charset=utf-8><title>Framed</title>"
                         "</head><body><iframe src=\"http://localhost:" +
                         QByteArray::number(farPort.load()) +
                         "/form.html\"></iframe></body></html>";
        else
            reply.body = generatePage(1000);
        reply.headers << "Content-Length: " + QByteArray::number(reply.body.size());
        return reply;
    }};
    LoopbackHttpServer far{[](const QByteArray&) {
        HttpReply reply = httpReply(200, {"Content-Type: text/html; charset=utf-8"});
        reply.body = generatePage(1000);
        reply.headers << "Content-Length: " + QByteArray::number(reply.body.size());
        return reply;
    }};
    QString topId, framedId;
    bool ok = false;

    explicit FrameBench(Bench& b) {
        farPort = far.port();
        if (!b.ok || !server.isListening() || !far.isListening())
            return;
        std::unique_ptr<PageDriver> user;
        if (b.process->browser() == TestBrowser::Firefox)
            user = std::make_unique<BiDiPageDriver>(b.browser.firefox().connection());
        else
            user = std::make_unique<CdpPageDriver>(b.process->webSocket());
        topId = user->openPage(QUrl(server.url(QStringLiteral("/form.html"))));
        framedId = user->openPage(QUrl(server.url(QStringLiteral("/framed.html"))));
        ok = !topId.isEmpty() && !framedId.isEmpty();
    }
};

std::unique_ptr<FrameBench> frameBenches[2];

FrameBench& frameBench(int browser) {
    if (!frameBenches[browser])
        frameBenches[browser] = std::make_unique<FrameBench>(bench(browser));
    return *frameBenches[browser];
}

// One whole smart fill of page `targetId`, in ms, with the fields it
// filled; -1 when it failed.
double timedFillOf(Bench& b, const QString& targetId, int* filled = nullptr) {
    formfill::FillSettings settings;
    // The watch for fields that appear after the write only waits: these
    // figures are the fill's own work.
    settings.growthWatchMs = 0;
    QElapsedTimer clock;
    clock.start();
    formfill::FillRun run({{0, b.browser.document(targetId)}}, texts(), settings);
    bool done = false;
    QObject::connect(&run, &formfill::FillRun::finished, [&] { done = true; });
    run.start();
    spin(done);
    if (filled)
        *filled = run.state().totalFilled;
    return run.failed() ? -1 : double(clock.nsecsElapsed()) / 1e6;
}

// Rows: browser (0 Chromium, 1 Firefox), where the form is (0 the top
// document, 1 a frame of another site).
void BM_FrameFill(benchmark::State& state) {
    FrameBench& f = frameBench(int(state.range(0)));
    if (!f.ok) {
        state.SkipWithError("no browser or no pages");
        return;
    }
    const QString id = state.range(1) != 0 ? f.framedId : f.topId;
    int filled = 0;
    for (auto _ : state)
        if (timedFillOf(bench(int(state.range(0))), id, &filled) < 0) {
            state.SkipWithError("the fill failed");
            return;
        }
    state.counters["fields"] = filled;
}
BENCHMARK(BM_FrameFill)
    ->ArgNames({"browser", "framed"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->ComputeStatistics("min", fastest)
    ->Iterations(1)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

// Top-document and framed fills taken in turns, so that the load of a
// shared machine weighs on both alike.
void printFramePairs(int pairs) {
    for (const int browser : {0, 1}) {
        FrameBench& f = frameBench(browser);
        if (!f.ok)
            continue;
        const std::optional<InTurns> runs = inTurns(
            pairs, [&] { return timedFillOf(bench(browser), f.topId); },
            [&] { return timedFillOf(bench(browser), f.framedId); });
        if (!runs) {
            std::printf("a frame fill failed\n");
            return;
        }
        const std::vector<double>& top = runs->first;
        const std::vector<double>& framed = runs->second;
        const std::vector<double>& ratios = runs->ratios;
        std::printf("%s, 1,000 elements, %d pairs in turn: top document median %.1f ms (fastest "
                    "%.1f), frame of another site median %.1f ms (fastest %.1f); framed / top: "
                    "median of the pairs %.2fx, of the medians %.2fx (goal: at most 1.5x)\n",
                    browser ? "Firefox" : "Chromium", pairs, medianOf(top), fastest(top),
                    medianOf(framed), fastest(framed), medianOf(ratios),
                    medianOf(framed) / medianOf(top));
    }
}

// Rows: browser (0 Chromium, 1 Firefox), page size, recognition (0 names
// only, 1 smart: the evidence snapshot and its classification).
BENCHMARK(BM_FillRun)
    ->ArgNames({"browser", "elements", "smart"})
    ->ArgsProduct({{0, 1}, {1000, 10000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->ComputeStatistics("min", fastest)
    ->Iterations(1)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

// The snapshot alone, as a fill takes it (a document of its own over the
// session and world the tracked page keeps), names only and with what a
// person reads about each element.
void BM_Snapshot(benchmark::State& state) {
    Bench& b = bench(int(state.range(0)));
    if (!b.ok) {
        state.SkipWithError("no browser");
        return;
    }
    const int n = int(state.range(1));
    const bool evidence = state.range(2) != 0;
    qsizetype elements = 0;
    for (auto _ : state) {
        auto document = b.browser.document(b.targets[n]);
        document->setEvidenceWanted(evidence);
        formfill::Snapshot snapshot;
        bool done = false;
        document->snapshot([&](formfill::Snapshot s) {
            snapshot = std::move(s);
            done = true;
        });
        spin(done);
        state.PauseTiming();
        document->close();
        state.ResumeTiming();
        if (snapshot.status != formfill::Snapshot::Status::Ok) {
            state.SkipWithError(qPrintable(snapshot.error));
            return;
        }
        elements = snapshot.elements.size();
    }
    state.counters["fields"] = double(elements);
}
BENCHMARK(BM_Snapshot)
    ->ArgNames({"browser", "elements", "evidence"})
    ->ArgsProduct({{0, 1}, {1000, 10000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->ComputeStatistics("min", fastest)
    ->Iterations(1)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

// The floor's page function: walks `document.all` and writes each planned
// field by the prototype's value setter with bubbling `input` and `change`,
// as the fill does, but with nothing recognised, checked or reported.
QString floorFunction() {
    return QStringLiteral(R"JS(function (payload) {
  const writes = JSON.parse(payload);
  const all = document.all;
  const n = all.length;
  const setters = new Map([
    ['INPUT', Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set],
    ['TEXTAREA', Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set],
    ['SELECT', Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set]]);
  let k = 0;
  for (let i = 0; i < n && k < writes.length; i++) {
    if (writes[k][0] !== i)
      continue;
    const e = all[i];
    setters.get(e.tagName).call(e, writes[k][1]);
    e.dispatchEvent(new Event('input', { bubbles: true, composed: true }));
    e.dispatchEvent(new Event('change', { bubbles: true }));
    k++;
  }
  return String(k);
})JS");
}

// The place in `document.all` of each input, text area and list, in
// document order.
QString allIndexFunction() {
    return QStringLiteral(R"JS(function () {
  const all = document.all;
  const places = [];
  for (let i = 0; i < all.length; i++) {
    const e = all[i];
    if (e instanceof HTMLInputElement || e instanceof HTMLTextAreaElement ||
        e instanceof HTMLSelectElement || e.matches('input, textarea, select'))
      places.push(i);
  }
  return JSON.stringify(places);
})JS");
}

cdp::Reply callAndWait(cdp::Connection& c, const QString& method, const QJsonObject& params,
                       const QString& session = {}) {
    bool done = false;
    cdp::Reply reply;
    c.send(method, params, session, [&](const cdp::Reply& r) {
        reply = r;
        done = true;
    });
    spin(done);
    return reply;
}

// A new isolated world in the page's top frame (its id is the page's).
int newWorld(cdp::Connection& c, const QString& sessionId, const QString& targetId) {
    return callAndWait(c, QStringLiteral("Page.createIsolatedWorld"),
                       {{QStringLiteral("frameId"), targetId},
                        {QStringLiteral("worldName"), QStringLiteral("floor")}},
                       sessionId)
        .result.value(QStringLiteral("executionContextId"))
        .toInt();
}

// A page attached once, outside the timing, with the fields the fill
// writes there.
struct FloorPage {
    QString sessionId;
    int contextId = 0;
    QString payload; // [[index, value], ...] in document order
    int writes = 0;
};

std::optional<FloorPage> prepareFloor(Bench& b, int n) {
    cdp::Connection& c = b.browser.devTools().connection();
    FloorPage f;
    f.sessionId =
        callAndWait(c, QStringLiteral("Target.attachToTarget"),
                    {{QStringLiteral("targetId"), b.targets[n]}, {QStringLiteral("flatten"), true}})
            .result.value(QStringLiteral("sessionId"))
            .toString();
    f.contextId = newWorld(c, f.sessionId, b.targets[n]);
    formfill::Snapshot snapshot;
    bool done = false;
    auto document = b.browser.document(b.targets[n]);
    document->snapshot([&](formfill::Snapshot s) {
        snapshot = s;
        done = true;
    });
    spin(done);
    document->close();
    // The fill counts only form elements; the floor walks `document.all`,
    // so it is given each field's place there.
    const QJsonArray allIndex =
        QJsonDocument::fromJson(
            callAndWait(c, QStringLiteral("Runtime.callFunctionOn"),
                        {{QStringLiteral("functionDeclaration"), allIndexFunction()},
                         {QStringLiteral("executionContextId"), f.contextId},
                         {QStringLiteral("returnByValue"), true}},
                        f.sessionId)
                .result.value(QStringLiteral("result"))
                .toObject()
                .value(QStringLiteral("value"))
                .toString()
                .toUtf8())
            .array();
    QJsonArray writes;
    for (const formfill::PlannedWrite& w : formfill::planWrites(snapshot, texts()))
        writes.append(QJsonArray{allIndex.at(w.item.index).toInt(-1), w.item.value});
    f.writes = int(writes.size());
    f.payload = QString::fromUtf8(QJsonDocument(writes).toJson(QJsonDocument::Compact));
    if (f.sessionId.isEmpty() || f.contextId == 0 || f.writes == 0)
        return std::nullopt;
    return f;
}

// The floor's page of `n` elements in Chromium, prepared once.
const std::optional<FloorPage>& floorPage(int n) {
    static std::map<int, std::optional<FloorPage>> pages;
    if (!pages.count(n))
        pages[n] = prepareFloor(bench(0), n);
    return pages[n];
}

// One run of the floor in a world made for it, in ms (the world's making
// not counted), or -1 when it did not write every field.
double timedFloor(int n) {
    const std::optional<FloorPage>& f = floorPage(n);
    if (!f)
        return -1;
    cdp::Connection& c = bench(0).browser.devTools().connection();
    const int context = newWorld(c, f->sessionId, bench(0).targets[n]);
    const QJsonObject call{{QStringLiteral("functionDeclaration"), floorFunction()},
                           {QStringLiteral("executionContextId"), context},
                           {QStringLiteral("arguments"),
                            QJsonArray{QJsonObject{{QStringLiteral("value"), f->payload}}}},
                           {QStringLiteral("returnByValue"), true}};
    QElapsedTimer clock;
    clock.start();
    const cdp::Reply r =
        callAndWait(c, QStringLiteral("Runtime.callFunctionOn"), call, f->sessionId);
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    const QString written = r.result.value(QStringLiteral("result"))
                                .toObject()
                                .value(QStringLiteral("value"))
                                .toString();
    return written.toInt() == f->writes ? ms : -1;
}

// Chromium smart fills and runs of the floor taken in turns, so that the
// load of a shared machine weighs on both alike.
void printFillAgainstFloor(int pairs) {
    Bench& b = bench(0);
    if (!b.ok)
        return;
    for (const int n : {1000, 10000}) {
        const std::optional<InTurns> runs = inTurns(
            pairs, [&] { return timedFloor(n); },
            [&] { return timedFill(b, n, formfill::Recognition::Smart); });
        if (!runs) {
            std::printf("a fill or a run of the floor failed\n");
            return;
        }
        const std::vector<double>& floors = runs->first;
        const std::vector<double>& fills = runs->second;
        const std::vector<double>& ratios = runs->ratios;
        std::printf("Chromium smart fill against the floor, %d elements, %d pairs in turn: fill "
                    "median %.2f ms (fastest %.2f), floor median %.2f ms (fastest %.2f); fill / "
                    "floor: median of the pairs %.2fx, of the medians %.2fx, of the fastest "
                    "%.2fx (goal: at most %s)\n",
                    n, pairs, medianOf(fills), *std::min_element(fills.begin(), fills.end()),
                    medianOf(floors), *std::min_element(floors.begin(), floors.end()),
                    medianOf(ratios), medianOf(fills) / medianOf(floors),
                    *std::min_element(fills.begin(), fills.end()) /
                        *std::min_element(floors.begin(), floors.end()),
                    n == 1000 ? "2x" : "1.5x");
    }
}

void BM_Floor(benchmark::State& state) {
    Bench& b = bench(0);
    if (!b.ok) {
        state.SkipWithError("no browser");
        return;
    }
    const int n = int(state.range(0));
    if (!floorPage(n)) {
        state.SkipWithError("the page could not be prepared");
        return;
    }
    const FloorPage& f = *floorPage(n);
    const QJsonObject params{{QStringLiteral("functionDeclaration"), floorFunction()},
                             {QStringLiteral("executionContextId"), f.contextId},
                             {QStringLiteral("arguments"),
                              QJsonArray{QJsonObject{{QStringLiteral("value"), f.payload}}}},
                             {QStringLiteral("returnByValue"), true}};
    QJsonObject call = params;
    for (auto _ : state) {
        // Each run of the floor gets a world made for it, where nothing has
        // been compiled yet (a fill runs in the world its page keeps, as the
        // window's fills do; the first fill of a page sends its functions).
        state.PauseTiming();
        const int context = newWorld(b.browser.devTools().connection(), f.sessionId, b.targets[n]);
        call.insert(QStringLiteral("executionContextId"), context);
        state.ResumeTiming();
        const cdp::Reply r =
            callAndWait(b.browser.devTools().connection(), QStringLiteral("Runtime.callFunctionOn"),
                        call, f.sessionId);
        const QString written = r.result.value(QStringLiteral("result"))
                                    .toObject()
                                    .value(QStringLiteral("value"))
                                    .toString();
        if (written.toInt() != f.writes) {
            state.SkipWithError("the floor did not write every field");
            return;
        }
    }
    state.counters["fields"] = f.writes;
}
BENCHMARK(BM_Floor)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->ComputeStatistics("min", fastest)
    ->Iterations(1)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

// A line of /proc/self/status ("VmRSS", "VmHWM") in bytes; -1 when not there.
double statusBytes(const char* key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toDouble() * 1024;
    return -1;
}

// The peak resident size is reset to the size now (Linux 4.0 and later).
bool resetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// Peak resident size during one fill of the long-names page, and how much
// it rose over the size before the fill, against the 100 MB of names. Each
// fill starts from a trimmed heap, so that memory freed by the fill before
// stands neither in the size before nor in the peak.
void BM_FillMemory(benchmark::State& state) {
    Bench& b = bench(int(state.range(0)));
    if (!b.ok || b.longNamesPage().isEmpty()) {
        state.SkipWithError("no browser or no long-names page");
        return;
    }
    formfill::FillSettings settings;
    // The watch for fields that appear after the write only waits: these
    // figures are the fill's own work.
    settings.growthWatchMs = 0;
    settings.recognition =
        state.range(1) != 0 ? formfill::Recognition::Smart : formfill::Recognition::Names;
    double before = 0, peak = 0, rise = 0;
    int filled = 0, failed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        malloc_trim(0);
        before = statusBytes("VmRSS");
        if (before < 0 || !resetPeak()) {
            state.SkipWithError("the peak resident size cannot be read or reset here");
            return;
        }
        state.ResumeTiming();
        {
            formfill::FillRun run({{0, b.browser.document(b.longNamesPage())}}, texts(), settings);
            bool done = false;
            QObject::connect(&run, &formfill::FillRun::finished, [&] { done = true; });
            run.start();
            spin(done);
            // A fill that failed (a browser too slow for the time-outs on a
            // loaded machine) still has its peak kept: the failure is
            // counted and said.
            if (run.failed()) {
                std::fprintf(stderr, "fill failed: %s\n", qPrintable(run.error()));
                ++failed;
            }
            filled = run.state().totalFilled;
        }
        const double hwm = statusBytes("VmHWM");
        peak = std::max(peak, hwm);
        rise = std::max(rise, hwm - before);
    }
    state.counters["fields"] = filled;
    state.counters["peak_MB"] = peak / 1e6;
    state.counters["rise_MB"] = rise / 1e6;
    state.counters["rise_x"] = rise / LongNamesPayload;
    state.counters["failed"] = failed;
}
// Rows: browser (0 Chromium, 1 Firefox), recognition (0 names only, 1 smart).
BENCHMARK(BM_FillMemory)
    ->ArgNames({"browser", "smart"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->ComputeStatistics("max",
                        [](const std::vector<double>& v) {
                            return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
                        })
    ->Iterations(1)
    ->Repetitions(2)
    ->ReportAggregatesOnly(true);

class GoalReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.aggregate_name == "median")
                medians[r.run_name.function_name + '/' + r.run_name.args] = r.GetAdjustedRealTime();
            else if (r.aggregate_name == "min")
                minima[r.run_name.function_name + '/' + r.run_name.args] = r.GetAdjustedRealTime();
            else if (r.aggregate_name == "max" && r.run_name.function_name == "BM_FillMemory")
                memory[r.run_name.args] = {r.counters.at("peak_MB").value,
                                           r.counters.at("rise_MB").value};
    }
    // ms, keyed by benchmark and page size ("BM_FillRun/1000")
    std::map<std::string, double> medians;
    std::map<std::string, double> minima;
    // BM_FillMemory's highest peak and rise (MB), keyed by its arguments
    std::map<std::string, std::pair<double, double>> memory;
};

// Median ms of per-field filling of the 1,000-element page, or -1.
double perFieldMedian(Bench& b) {
    const QString script = QStringLiteral(FORMHAWK_BENCH_DIR "/perfield/perfield.mjs");
    if (!QDir(QStringLiteral(FORMHAWK_BENCH_DIR "/perfield/node_modules/playwright-core"))
             .exists()) {
        std::printf("per-field comparison skipped: run 'npm install --prefix bench/perfield' "
                    "(make bench does) to get playwright-core\n");
        return -1;
    }
    QProcess node;
    node.start(QStringLiteral("node"), {script, b.process->webSocket().toString(),
                                        b.urls[1000].toString(), QStringLiteral("5")});
    if (!node.waitForFinished(300000) || node.exitCode() != 0) {
        std::printf("per-field comparison failed: %s\n", node.readAllStandardError().constData());
        return -1;
    }
    const QJsonObject o = QJsonDocument::fromJson(node.readAllStandardOutput()).object();
    std::printf("per-field filling (playwright-core page.fill, 1,000 elements, %d fields): "
                "median %.1f ms\n",
                o.value(QStringLiteral("fields")).toInt(),
                o.value(QStringLiteral("medianMs")).toDouble());
    return o.value(QStringLiteral("medianMs")).toDouble();
}

// Median ms of whole `formhawk fill` command runs on each page (0: the
// empty form), from starting the process to its end; nothing when the
// command could not be run.
std::map<int, double> commandMedians(Bench& b, int runs) {
    QTemporaryDir data;
    ProductRecord record;
    const EditorTexts t = texts();
    for (Field f : {Field::ProductName, Field::Version, Field::Email, Field::Keywords,
                    Field::ProductURL, Field::Price, Field::IconURL, Field::Phone,
                    Field::DownloadURL1, Field::ScreenshotURL, Field::ProgramType})
        record.setText(f, t[f]);
    QFile file(data.filePath(QString::fromLatin1(DataFileName)));
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(reinterpret_cast<const char*>(record.bytes.data()), ProductRecord::Size) !=
            ProductRecord::Size)
        return {};
    file.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), data.filePath(QStringLiteral("config")));
    const QString ws = b.process->webSocket().toString();
    auto command = [&](const QStringList& args, QByteArray* out) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.setStandardErrorFile(QProcess::nullDevice());
        p.start(QStringLiteral(FORMHAWK_BINARY),
                QStringList{QStringLiteral("--data-dir"), data.path()} + args);
        const bool ended = p.waitForFinished(60000);
        if (out)
            *out = p.readAllStandardOutput();
        return ended && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    };
    // Which window of the command's list shows which page (the list shows
    // addresses in lower case).
    QByteArray listing;
    if (!command({QStringLiteral("browser-windows"), QStringLiteral("--browser"), ws}, &listing)) {
        std::printf("formhawk browser-windows failed\n");
        return {};
    }
    std::map<int, QString> window;
    for (const QByteArray& line : listing.split('\n'))
        for (const auto& [n, url] : b.urls)
            if (line.endsWith(QByteArray('[' + url.toString().toLower().toUtf8() + ']')))
                window[n] = QString::fromLatin1(line.left(line.indexOf('.')));
    if (window.size() != b.urls.size()) {
        std::printf("formhawk browser-windows did not list the pages:\n%s", listing.constData());
        return {};
    }
    std::map<int, std::vector<double>> times;
    for (int r = 0; r < runs; ++r)
        for (const auto& [n, k] : window) {
            QElapsedTimer clock;
            clock.start();
            if (!command({QStringLiteral("fill"), QStringLiteral("1"), QStringLiteral("--browser"),
                          ws, QStringLiteral("--window"), k},
                         nullptr)) {
                std::printf("formhawk fill failed on the %d-element page\n", n);
                return {};
            }
            times[n].push_back(double(clock.nsecsElapsed()) / 1e6);
        }
    std::map<int, double> medians;
    for (auto& [n, v] : times) {
        std::sort(v.begin(), v.end());
        medians[n] = v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
        medians[-1 - n] = v.front(); // the fastest, under -1 - n
    }
    return medians;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    GoalReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double small = reporter.medians["BM_FillRun/browser:0/elements:1000/smart:1"];
    const double large = reporter.medians["BM_FillRun/browser:0/elements:10000/smart:1"];
    if (small > 0) {
        std::printf("\nfill run, 1,000 elements: median %.1f ms (goal: under 50 ms)\n", small);
        std::printf("fill run, 10,000 elements: median %.1f ms = %.1fx the 1,000-element run "
                    "(goal: at most 12x)\n",
                    large, large / small);
        const double perField = perFieldMedian(bench(0));
        if (perField > 0)
            std::printf("per-field filling / fill run: %.1fx (goal: at least 10x)\n",
                        perField / small);
    }
    const double firefoxSmall = reporter.medians["BM_FillRun/browser:1/elements:1000/smart:1"];
    const double firefoxLarge = reporter.medians["BM_FillRun/browser:1/elements:10000/smart:1"];
    if (firefoxSmall > 0)
        std::printf("Firefox fill run: 1,000 elements median %.1f ms, 10,000 elements median "
                    "%.1f ms (%.1fx)\n",
                    firefoxSmall, firefoxLarge, firefoxLarge / firefoxSmall);
    for (const int browser : {0, 1})
        for (const int n : {1000, 10000}) {
            const std::string key = "BM_FillRun/browser:" + std::to_string(browser) +
                                    "/elements:" + std::to_string(n) + "/smart:";
            const double names = reporter.medians[key + "0"];
            const double smart = reporter.medians[key + "1"];
            if (names > 0 && smart > 0)
                std::printf("%s fill run, %d elements: names only median %.1f ms, smart %.1f ms "
                            "(%.2fx%s); fastest %.1f / %.1f ms (%.2fx)\n",
                            browser ? "Firefox" : "Chromium", n, names, smart, smart / names,
                            n == 10000 ? ", goal: at most 1.5x" : "", reporter.minima[key + "0"],
                            reporter.minima[key + "1"],
                            reporter.minima[key + "1"] / reporter.minima[key + "0"]);
        }
    for (const int browser : {0, 1})
        for (const int n : {1000, 10000}) {
            const std::string key = "BM_Snapshot/browser:" + std::to_string(browser) +
                                    "/elements:" + std::to_string(n) + "/evidence:";
            const double names = reporter.medians[key + "0"];
            const double evidence = reporter.medians[key + "1"];
            if (names > 0 && evidence > 0)
                std::printf("%s snapshot, %d elements: names only median %.1f ms, with evidence "
                            "%.1f ms (%.2fx); fastest %.1f / %.1f ms\n",
                            browser ? "Firefox" : "Chromium", n, names, evidence, evidence / names,
                            reporter.minima[key + "0"], reporter.minima[key + "1"]);
        }
    // Only when the fill rows ran (looking a key up above made it, as 0).
    const bool fillsRan =
        std::any_of(reporter.medians.begin(), reporter.medians.end(), [](const auto& m) {
            return m.first.rfind("BM_FillRun/", 0) == 0 && m.second > 0;
        });
    if (fillsRan) {
        printPaired(21, false);
        printPaired(21, true);
    }
    const double floorSmall = reporter.medians["BM_Floor/1000"];
    const double floorLarge = reporter.medians["BM_Floor/10000"];
    if (small > 0 && floorSmall > 0 && floorLarge > 0)
        printFillAgainstFloor(21);
    if (small > 0 && floorSmall > 0 && floorLarge > 0) {
        std::printf("\nfloor (one page function, same fields and events), 1,000 elements: "
                    "median %.2f ms; 10,000 elements: median %.2f ms\n",
                    floorSmall, floorLarge);
        std::printf("fill run / floor: 1,000 elements %.2fx (goal: at most 2x), 10,000 elements "
                    "%.2fx (goal: at most 1.5x)\n",
                    small / floorSmall, large / floorLarge);
        auto minimum = [&](const char* key) { return reporter.minima[key]; };
        std::printf(
            "fastest runs: fill %.2f / %.2f ms, floor %.2f / %.2f ms; fill / floor "
            "%.2fx at 1,000 elements, %.2fx at 10,000\n",
            minimum("BM_FillRun/browser:0/elements:1000/smart:1"),
            minimum("BM_FillRun/browser:0/elements:10000/smart:1"), minimum("BM_Floor/1000"),
            minimum("BM_Floor/10000"),
            minimum("BM_FillRun/browser:0/elements:1000/smart:1") / minimum("BM_Floor/1000"),
            minimum("BM_FillRun/browser:0/elements:10000/smart:1") / minimum("BM_Floor/10000"));
        const std::map<int, double> command = commandMedians(bench(0), 15);
        if (command.size() == 6) {
            const double small2 = command.at(1000) - command.at(0);
            const double large2 = command.at(10000) - command.at(0);
            std::printf("formhawk fill command, median of 15: empty form %.1f ms, 1,000 elements "
                        "%.1f ms, 10,000 elements %.1f ms\n",
                        command.at(0), command.at(1000), command.at(10000));
            std::printf("(command - empty-form command) / floor: 1,000 elements %.1f ms = %.2fx "
                        "(goal: at most 2x), 10,000 elements %.1f ms = %.2fx (goal: at most "
                        "1.5x)\n",
                        small2, small2 / floorSmall, large2, large2 / floorLarge);
            const double fastSmall = command.at(-1001) - command.at(-1);
            const double fastLarge = command.at(-10001) - command.at(-1);
            std::printf("fastest runs: (command - empty-form command) / fastest floor: 1,000 "
                        "elements %.1f ms = %.2fx, 10,000 elements %.1f ms = %.2fx\n",
                        fastSmall, fastSmall / minimum("BM_Floor/1000"), fastLarge,
                        fastLarge / minimum("BM_Floor/10000"));
        } else {
            std::printf("formhawk fill command comparison failed\n");
        }
    }
    for (const auto& [args, figures] : reporter.memory)
        std::printf("fill of 500 fields with 200,000-character names (%s): peak resident size "
                    "%.0f MB, %.0f MB above the size before the fill = %.2fx the %.0f MB of "
                    "names (goal: at most 3x)\n",
                    args.c_str(), figures.first, figures.second,
                    figures.second * 1e6 / LongNamesPayload, LongNamesPayload / 1e6);
    const bool framesRan =
        std::any_of(reporter.medians.begin(), reporter.medians.end(), [](const auto& m) {
            return m.first.rfind("BM_FrameFill/", 0) == 0 && m.second > 0;
        });
    if (framesRan)
        printFramePairs(21);
    benchmark::Shutdown();
    for (std::unique_ptr<FrameBench>& f : frameBenches)
        f.reset();
    for (std::unique_ptr<Bench>& b : benches)
        b.reset();
    return 0;
}
