// A whole fill run (snapshot, classification, batch write) on generated
// pages of 1,000 and 10,000 elements in a headless Chromium and a headless
// Firefox (one row each), and the same
// fields filled one round trip per field by playwright-core in the same
// browser, with the ratios against the goals printed at the end.
#include "browserprocess.h"
#include "core/formfill/scandocument.h"
#include "pagedriver.h"
#include "platform/browsers/anybrowser.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

namespace {

// About a fifth recognisable text fields, some selection lists, the rest
// other markup.
QByteArray generatePage(int elements) {
    static const char* const names[]{"title", "version", "email", "keywords", "homepage",
                                     "price", "icon",    "phone", "download", "screenshot"};
    QByteArray html = "<!DOCTYPE html><html><head><meta charset=utf-8><title>Bench</title></head>"
                      "<body><form>";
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

EditorTexts texts() {
    EditorTexts t;
    for (Field f : {Field::ProductName, Field::Version, Field::Email, Field::Keywords,
                    Field::ProductURL, Field::Price, Field::IconURL, Field::Phone,
                    Field::DownloadURL1, Field::ScreenshotURL, Field::ProgramType})
        t[f] = QStringLiteral("value of ") + QString::fromLatin1(descriptor(f).name);
    t[Field::ProgramType] = QStringLiteral("Shareware");
    return t;
}

void spin(const bool& done) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done)
            loop.quit();
    });
    poll.start(0);
    if (!done)
        loop.exec();
}

struct Bench {
    QTemporaryDir dir;
    std::unique_ptr<BrowserProcess> process;
    browsers::AnyBrowser browser;
    std::map<int, QString> targets; // elements -> target id
    std::map<int, QUrl> urls;
    bool ok = false;

    explicit Bench(TestBrowser which) {
        for (int n : {1000, 10000}) {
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
        // Firefox serves one session: the pages open through the backend's.
        std::unique_ptr<PageDriver> user;
        if (which == TestBrowser::Firefox)
            user = std::make_unique<BiDiPageDriver>(browser.firefox().connection());
        else
            user = std::make_unique<CdpPageDriver>(process->webSocket());
        for (auto& [n, url] : urls)
            if (const QString id = user->openPage(url); !id.isEmpty())
                targets[n] = id;
        ok = targets.size() == 2;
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
    int filled = 0;
    for (auto _ : state) {
        formfill::FillRun run({{0, b.browser.document(b.targets[n])}}, texts(), {});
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
BENCHMARK(BM_FillRun)
    ->ArgNames({"browser", "elements"})
    ->Args({0, 1000})
    ->Args({0, 10000})
    ->Args({1, 1000})
    ->Args({1, 10000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

class GoalReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.aggregate_name == "median")
                medians[r.run_name.args] = r.GetAdjustedRealTime();
    }
    std::map<std::string, double> medians; // ms, keyed by the page size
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

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    GoalReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double small = reporter.medians["browser:0/elements:1000"];
    const double large = reporter.medians["browser:0/elements:10000"];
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
    const double firefoxSmall = reporter.medians["browser:1/elements:1000"];
    const double firefoxLarge = reporter.medians["browser:1/elements:10000"];
    if (firefoxSmall > 0)
        std::printf("Firefox fill run: 1,000 elements median %.1f ms, 10,000 elements median "
                    "%.1f ms (%.1fx)\n",
                    firefoxSmall, firefoxLarge, firefoxLarge / firefoxSmall);
    benchmark::Shutdown();
    for (std::unique_ptr<Bench>& b : benches)
        b.reset();
    return 0;
}
