// What the session controller does when a session completes: add the record, read the history back, take the
// top ten. Histories of 1,000 to 100,000 records; each iteration adds one more, so the size grows by the
// iteration count (small next to the history). Beside it each step alone: reading the history, adding one record
// with the flushes to disk and without them (what the write costs besides waiting for the disk), the ranking. The
// adds alone start from a store that has read the history once, as the running app has.

#include <benchmark/benchmark.h>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>
#include <string>

#include "store/file_ops.h"
#include "store/local_store.h"

namespace {

using pestrel::FileOps;
using pestrel::Json;
using pestrel::LocalStore;
using pestrel::SessionRecord;

SessionRecord makeRecord(std::int64_t i) {
    return SessionRecord{std::to_string(1'741'079'702'120'045 + i),
                         "Deep work " + std::to_string(i % 17),
                         "",
                         int(i * 37 % 101),
                         3,
                         4'500'000 + i,
                         "2025-03-04T09:15:02.120045"};
}

// The system's file operations without the flushes to disk.
class UnflushedFileOps final : public FileOps {
public:
    int syncFile(int /*fd*/) override { return 0; }
    int syncFolder(const char* /*path*/) override { return 0; }
};

// A store over a fresh folder whose history holds `count` records.
struct Fixture {
    QTemporaryDir root;
    std::unique_ptr<LocalStore> store;

    explicit Fixture(std::int64_t count, FileOps& ops = pestrel::systemFileOps()) {
        const QString dir = root.path();
        Json history = Json::array();
        for (std::int64_t i = 0; i < count; ++i) history.push_back(makeRecord(i).toJson());
        QFile file(dir + "/sessions.json");
        if (!file.open(QIODevice::WriteOnly)) std::abort();
        file.write(QByteArray::fromStdString(history.dump()));
        file.close();
        store = std::make_unique<LocalStore>([dir] { return dir; }, ops);
    }
};

// The records a load gives, as the future holds them (QFuture::result() would copy them). They go with the
// future, at the end of the full expression, as they go when a page or the session is done with them.
const std::vector<SessionRecord>& loaded(LocalStore& store, QFuture<std::vector<SessionRecord>>&& future = {}) {
    future = store.loadSessions();
    future.waitForFinished();
    return *future.constBegin();
}

void addLoadTop10(benchmark::State& state) {
    Fixture fixture(state.range(0));
    std::int64_t next = state.range(0);
    for (auto _ : state) {
        fixture.store->addSession(makeRecord(next++)).waitForFinished();
        benchmark::DoNotOptimize(LocalStore::top10(loaded(*fixture.store)));
    }
}

// Adding one record; range(1) says whether the writes are flushed to disk.
void addOnly(benchmark::State& state) {
    UnflushedFileOps unflushed;
    Fixture fixture(state.range(0), state.range(1) != 0 ? pestrel::systemFileOps() : unflushed);
    fixture.store->loadSessions().waitForFinished();  // as the app has, once it has shown or counted the history
    std::int64_t next = state.range(0);
    for (auto _ : state) fixture.store->addSession(makeRecord(next++)).waitForFinished();
}

// What the session's end does: adding one record through the path that also takes in held-back sessions.
void addKeepingPending(benchmark::State& state) {
    Fixture fixture(state.range(0));
    fixture.store->loadSessions().waitForFinished();
    std::int64_t next = state.range(0);
    for (auto _ : state) fixture.store->addSessionsKeepingPending({makeRecord(next++)}).waitForFinished();
}

void loadOnly(benchmark::State& state) {
    Fixture fixture(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(loaded(*fixture.store).size());
}

void top10Only(benchmark::State& state) {
    std::vector<SessionRecord> records;
    for (std::int64_t i = 0; i < state.range(0); ++i) records.push_back(makeRecord(i));
    for (auto _ : state) benchmark::DoNotOptimize(LocalStore::top10(records));
}

}  // namespace

// The work runs on the store's worker: wall-clock time, and CPU time of the whole process (which leaves out the
// time spent waiting for the disk to confirm a write).
BENCHMARK(addLoadTop10)
    ->Arg(1'000)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(addOnly)
    ->ArgNames({"records", "flushed"})
    ->Args({100'000, 0})
    ->Args({100'000, 1})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(addKeepingPending)->Arg(100'000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(loadOnly)
    ->Arg(1'000)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(top10Only)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
