// Opening the history page and the statistics page on a long history: from building the page to its first drawn
// frame, including the store read and the ranking or the figures. Histories of 1,000 to 100,000 records. And the
// memory the two pages hold with 100,000 records loaded, above what they hold with an empty history (printed as
// "memory of the history and statistics pages ...", and as the counter rss_delta_MB).

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>
#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "store/local_store.h"
#include "toolkit/core/clock.h"
#include "ui/history/history_screen_loader.h"
#include "ui/history/stats_screen.h"

namespace {

using namespace pestrel;

SessionRecord makeRecord(std::int64_t i) {
    char completedAt[32];
    std::snprintf(completedAt, sizeof completedAt, "2025-%02d-%02dT09:15:02.120045", int(i % 12) + 1, int(i % 28) + 1);
    return SessionRecord{std::to_string(1'741'079'702'120'045 + i),
                         "Deep work " + std::to_string(i % 17),
                         "",
                         int(i * 37 % 101),
                         3,
                         4'500'000 + i,
                         completedAt};
}

// A folder whose history file holds `count` records, and a store over it.
struct Fixture {
    QTemporaryDir root;
    std::unique_ptr<LocalStore> store;

    explicit Fixture(std::int64_t count) {
        const QString dir = root.path();
        Json history = Json::array();
        for (std::int64_t i = 0; i < count; ++i) history.push_back(makeRecord(i).toJson());
        QFile file(dir + "/sessions.json");
        if (!file.open(QIODevice::WriteOnly)) std::abort();
        file.write(QByteArray::fromStdString(history.dump()));
        file.close();
        store = std::make_unique<LocalStore>([dir] { return dir; });
    }
};

// Shows `page` and waits for its first load to be shown, then draws it.
template <typename Page>
void openAndDraw(Page& page) {
    page.resize(900, 720);
    QEventLoop loop;
    QObject::connect(&page, &Page::reloaded, &loop, &QEventLoop::quit);
    page.show();
    loop.exec();
    benchmark::DoNotOptimize(page.grab());
}

void openHistoryPage(benchmark::State& state) {
    Fixture fixture(state.range(0));
    for (auto _ : state) {
        HistoryScreenLoader page(*fixture.store, systemClock());
        openAndDraw(page);
    }
}

void openStatsPage(benchmark::State& state) {
    Fixture fixture(state.range(0));
    for (auto _ : state) {
        StatsScreen page(*fixture.store, systemClock());
        openAndDraw(page);
    }
}

// Resident memory of the process in bytes, after the allocator has handed back what it can.
double residentBytes() {
    malloc_trim(0);
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE));
}

// Both pages open over an empty history, then also over one of 100,000 records (what the user has open after going
// from the history to the statistics): the resident memory the second pair adds. Runs in a process of its own,
// so that no earlier benchmark's heap is counted.
double measurePagesMemory(std::int64_t count) {
    const auto openBoth = [](LocalStore& store) {
        auto history = std::make_unique<HistoryScreenLoader>(store, systemClock());
        openAndDraw(*history);
        auto stats = std::make_unique<StatsScreen>(store, systemClock());
        openAndDraw(*stats);
        return std::make_pair(std::move(history), std::move(stats));
    };
    Fixture empty(0);
    Fixture full(count);
    auto warm = openBoth(*empty.store);  // fonts, styles and caches that the first pages load once
    const double before = residentBytes();
    auto loaded = openBoth(*full.store);
    return residentBytes() - before;
}

constexpr char kMeasureMemory[] = "--measure-pages-memory";

void pagesMemory(benchmark::State& state) {
    double delta = 0;
    for (auto _ : state) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {kMeasureMemory, QString::number(state.range(0))});
        if (!child.waitForFinished(-1) || child.exitCode() != 0) std::abort();
        delta = child.readAllStandardOutput().trimmed().toDouble();
    }
    state.counters["rss_delta_MB"] = delta / 1e6;
    std::printf("memory of the history and statistics pages with %lld records: %.1f MB above empty\n",
                static_cast<long long>(state.range(0)), delta / 1e6);
}

}  // namespace

BENCHMARK(pagesMemory)->Arg(100'000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
// CPU time is the whole process's: the store's worker reads the file and the shared pool computes the figures.
BENCHMARK(openHistoryPage)
    ->Arg(1'000)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(openStatsPage)
    ->Arg(1'000)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 3 && std::string(argv[1]) == kMeasureMemory) {
        std::printf("%.0f\n", measurePagesMemory(std::stoll(argv[2])));
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
