// URL checks of one validation run: eight addresses on a server that takes
// 300 ms to answer each, checked together, against one address alone. The
// goal is that the eight take at most 1.3 times as long as the one.
#include "loopbackhttpserver.h"
#include "platform/qt/qturlchecker.h"
#include "urlcheckwait.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>

namespace {

constexpr int AnswerDelayMs = 300;

// Made by main() while the application object lives.
LoopbackHttpServer* slowServer = nullptr;

LoopbackHttpServer& server() {
    return *slowServer;
}

void checkAddresses(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    QStringList urls;
    for (int i = 0; i < count; ++i)
        urls << server().url(QStringLiteral("/file%1.zip").arg(i));
    QtUrlChecker checker;
    for (auto _ : state) {
        const QList<UrlCheck> answers = checkUrlsAndWait(checker, urls);
        if (answers.size() != count || !answers.constLast().found())
            state.SkipWithError("an address was not found");
    }
}

BENCHMARK(checkAddresses)
    ->Name("BM_UrlChecks")
    ->Arg(1)
    ->Arg(8)
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

class GoalReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            times[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    LoopbackHttpServer slow([](const QByteArray&) {
        HttpReply reply = httpReply(200, {"Content-Length: 1000"});
        reply.delayMs = AnswerDelayMs;
        return reply;
    });
    slowServer = &slow;
    benchmark::Initialize(&argc, argv);
    GoalReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double one = 0;
    double eight = 0;
    for (const auto& [name, time] : reporter.times) {
        if (name.find("BM_UrlChecks/1/") == 0)
            one = time;
        if (name.find("BM_UrlChecks/8/") == 0)
            eight = time;
    }
    if (one > 0 && eight > 0)
        std::printf("\n8 addresses together / 1 address (each answering after %d ms): %.2fx "
                    "(goal: at most 1.3x; one after the other would take 8x)\n",
                    AnswerDelayMs, eight / one);
    benchmark::Shutdown();
    return 0;
}
