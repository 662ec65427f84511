// Opening the history page on a long history: from building the page to its first drawn frame, including the
// store read and the ranking. Histories of 1,000 and 10,000 records.

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>
#include <string>

#include "store/local_store.h"
#include "ui/history/history_screen_loader.h"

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

void openHistoryPage(benchmark::State& state) {
    QTemporaryDir root;
    const QString dir = root.path();
    Json history = Json::array();
    for (std::int64_t i = 0; i < state.range(0); ++i) history.push_back(makeRecord(i).toJson());
    QFile file(dir + "/sessions.json");
    if (!file.open(QIODevice::WriteOnly)) std::abort();
    file.write(QByteArray::fromStdString(history.dump()));
    file.close();
    LocalStore store([dir] { return dir; });

    for (auto _ : state) {
        HistoryScreenLoader page(store);
        page.resize(900, 720);
        page.show();
        QEventLoop loop;
        QObject::connect(&page, &HistoryScreenLoader::reloaded, &loop, &QEventLoop::quit);
        loop.exec();
        benchmark::DoNotOptimize(page.grab());
    }
}

}  // namespace

BENCHMARK(openHistoryPage)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
