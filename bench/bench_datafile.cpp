// Loading and saving a full 600-record programs.dat, each next to plain file
// I/O of the same bytes, with the ratio printed at the end.
#include "core/records/datafile.h"

#include "platform/clock.h"
#include "platform/dialogs.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <unistd.h>

namespace {

// Answers every question with the request's own default button and cancels both file pickers by
// returning an empty name, so loading and saving never wait on a person.
class SilentDialogs final : public Dialogs {
public:
    DialogButton ask(const DialogRequest& r) override { return r.defaultButton; }
    QString saveFileName(const FileDialogRequest&) override { return {}; }
    QString openFileName(const FileDialogRequest&) override { return {}; }
};

class SystemClockNow final : public Clock {
public:
    // Each call gives the same instant, so the generated table is the same from run to run.
    QDateTime now() const override { return QDateTime(QDate(2026, 1, 1), QTime(0, 0)); }
};

struct Fixture {
    QTemporaryDir dir;
    QString path;
    QString plainPath;
    RecordTable full;
    Fixture() {
        path = dir.filePath(QStringLiteral("programs.dat"));
        plainPath = dir.filePath(QStringLiteral("plain.dat"));
        SilentDialogs d;
        SystemClockNow clock;
        // Adds records until the table reports itself full; addNewRecord returns the new record's
        // index, which at() takes, and each long description gets 3000 characters so the file
        // carries real payload.
        while (!full.isFull()) {
            const int n = addNewRecord(full, ProductRecord(), clock, d);
            full.at(n).setText(Field::LongDesc, QString(3000, QLatin1Char('x')));
        }
        // The file is written once here; the load benchmark reads it and the save benchmark
        // overwrites it with the same table.
        saveRecords(full, path, d);
    }
};

Fixture& fixture() {
    // A function-local static, built on the first call and shared, with its temporary directory,
    // by all four benchmarks.
    static Fixture f;
    return f;
}

void BM_LoadRecords(benchmark::State& state) {
    SilentDialogs d;
    for (auto _ : state) {
        RecordTable table;
        loadRecords(table, fixture().path, d);
        benchmark::DoNotOptimize(table.count());
    }
}

void BM_PlainRead(benchmark::State& state) {
    for (auto _ : state) {
        // The same reserved block the table uses, so both allocate alike.
        RecordTable table;
        QFile f(fixture().path);
        f.open(QIODevice::ReadOnly);
        qint64 n = 0;
        // Reads Capacity blocks of Size bytes straight into the table's records, indexed from 1
        // like the table; n sums the bytes actually read.
        for (int i = 1; i <= RecordTable::Capacity; ++i)
            n += f.read(reinterpret_cast<char*>(table.at(i).bytes.data()), ProductRecord::Size);
        benchmark::DoNotOptimize(n);
    }
}

void BM_SaveRecords(benchmark::State& state) {
    SilentDialogs d;
    for (auto _ : state)
        benchmark::DoNotOptimize(saveRecords(fixture().full, fixture().path, d));
}

void BM_PlainWriteFsync(benchmark::State& state) {
    const RecordTable& t = fixture().full;
    for (auto _ : state) {
        QFile f(fixture().plainPath);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        // Writes each record's raw bytes in order; flush hands Qt's buffer to the system and fsync
        // waits for it to reach storage.
        for (int i = 1; i <= t.count(); ++i)
            f.write(reinterpret_cast<const char*>(t.at(i).bytes.data()), ProductRecord::Size);
        f.flush();
        ::fsync(f.handle());
        f.close();
    }
}

BENCHMARK(BM_LoadRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);
// Real time rather than CPU time, since waiting on the disk is not CPU time of this process.
BENCHMARK(BM_SaveRecords)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainWriteFsync)->Unit(benchmark::kMillisecond)->UseRealTime();

// Prints the usual table, then each operation as a multiple of plain I/O.
class RatioReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            times[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        auto ratio = [&](const char* a, const char* b) {
            // A pair prints only when both ran and the baseline is above zero, so a filtered-out
            // benchmark prints nothing; for example 6 ms against 2 ms prints 3.00x.
            if (times.count(a) && times.count(b) && times[b] > 0)
                std::printf("%-16s %.2fx %s (goal: at most 3x)\n", a, times[a] / times[b], b);
        };
        ratio("BM_LoadRecords", "BM_PlainRead");
        ratio("BM_SaveRecords/real_time", "BM_PlainWriteFsync/real_time");
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    // This reporter takes the place of the default console output, and its Finalize adds the ratio
    // lines after the table.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
