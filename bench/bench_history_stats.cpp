// The statistics page's figures on long histories: from the records in memory (what runs off the UI thread each
// time the page loads), and from the history file through the store (read, parse, compute). 10,000 and 100,000
// records spread over three years, every hour of the day used.

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "store/history_stats.h"
#include "store/local_store.h"

namespace {

using namespace pestrel;

const QDate kToday(2025, 6, 1);

std::vector<SessionRecord> history(std::int64_t n) {
    std::vector<SessionRecord> records;
    records.reserve(std::size_t(n));
    for (std::int64_t i = 0; i < n; ++i) {
        const QDate date = kToday.addDays(-(i * 1096 / n));
        char time[32];
        std::snprintf(time, sizeof time, "T%02d:%02d:02.120045", int(i % 24), int(i * 7 % 60));
        records.push_back(SessionRecord{std::to_string(1'741'079'702'120'045 + i),
                                        "Deep work " + std::to_string(i % 17), "", int(i * 37 % 101), 3, 1'500'000 + i,
                                        date.toString(Qt::ISODate).toStdString() + time});
    }
    return records;
}

void figuresFromRecords(benchmark::State& state) {
    const auto records = history(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(computeHistoryStats(records, kToday, Qt::Sunday));
}

void figuresFromFile(benchmark::State& state) {
    QTemporaryDir root;
    const QString dir = root.path();
    Json array = Json::array();
    for (const SessionRecord& r : history(state.range(0))) array.push_back(r.toJson());
    QFile file(dir + "/sessions.json");
    if (!file.open(QIODevice::WriteOnly)) std::abort();
    file.write(QByteArray::fromStdString(array.dump()));
    file.close();
    LocalStore store([dir] { return dir; });
    for (auto _ : state) {
        auto figures = store.loadSessions().then(QtFuture::Launch::Async, [](const std::vector<SessionRecord>& r) {
            return computeHistoryStats(r, kToday, Qt::Sunday);
        });
        benchmark::DoNotOptimize(figures.result());
    }
}

}  // namespace

// CPU time is the whole process's (the store's worker and the pool do the work); on a busy machine it is the
// figure to read, as the wall-clock time then mostly measures the wait for a core.
BENCHMARK(figuresFromRecords)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(figuresFromFile)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
