// URL checks of one validation run: eight addresses on a server that takes
// 300 ms to answer each, checked together, against one address alone. The
// goal is that the eight take at most 1.3 times as long as the one.
//
// And the longest one address can take: a chain of redirects whose every
// answer comes just inside the per-request limit, checked with the
// program's own limits. The goal is the overall limit per address.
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
// Each hop of the slow chain answers 1 s before the per-request limit.
constexpr int HopDelayMs = static_cast<int>(QtUrlChecker::DefaultTimeout.count()) - 1000;

// Made by main() while the application object lives.
LoopbackHttpServer* slowServer = nullptr;
LoopbackHttpServer* slowChainServer = nullptr;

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

void checkSlowRedirectChain(benchmark::State& state) {
    QtUrlChecker checker; // the program's own limits
    for (auto _ : state) {
        const QList<UrlCheck> answers =
            checkUrlsAndWait(checker, {slowChainServer->url(QStringLiteral("/hop/0"))});
        if (answers.size() != 1 || answers[0].found())
            state.SkipWithError("the chain of redirects was not given up");
    }
}

BENCHMARK(checkSlowRedirectChain)
    ->Name("BM_LongestUrlCheck")
    ->Iterations(1)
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
    // /hop/N redirects to /hop/N+1, for ever.
    LoopbackHttpServer chain([](const QByteArray& path) {
        HttpReply reply = redirectTo("/hop/" + QByteArray::number(path.mid(5).toInt() + 1));
        reply.delayMs = HopDelayMs;
        return reply;
    });
    slowChainServer = &chain;
    benchmark::Initialize(&argc, argv);
    GoalReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double one = 0;
    double eight = 0;
    double longest = 0;
    for (const auto& [name, time] : reporter.times) {
        if (name.find("BM_UrlChecks/1/") == 0)
            one = time;
        if (name.find("BM_UrlChecks/8/") == 0)
            eight = time;
        if (name.find("BM_LongestUrlCheck/") == 0)
            longest = time;
    }
    if (one > 0 && eight > 0)
        std::printf("\n8 addresses together / 1 address (each answering after %d ms): %.2fx "
                    "(goal: at most 1.3x; one after the other would take 8x)\n",
                    AnswerDelayMs, eight / one);
    if (longest > 0)
        std::printf("Longest check of one address (redirects each answered after %.0f s): "
                    "%.1f s (goal: at most %.0f s in all; each hop's own limit is %.0f s)\n",
                    HopDelayMs / 1000.0, longest / 1000.0,
                    QtUrlChecker::DefaultTotalTimeout.count() / 1000.0,
                    QtUrlChecker::DefaultTimeout.count() / 1000.0);
    benchmark::Shutdown();
    return 0;
}
