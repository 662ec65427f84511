// One step of the session ticker inside a focus segment, with the user off task: engine tick, score tick and
// escalator tick, each delivering to a listener as the session controller would subscribe.

#include <benchmark/benchmark.h>

#include "audio/escalator.h"
#include "engine/scoring.h"
#include "engine/timer_engine.h"

using namespace pestrel;

static void BM_TickerStepOffTask(benchmark::State& state) {
    // Long enough that no step ever leaves the segment.
    const auto window = makeFocusWindow({"bench", std::chrono::hours(24 * 365 * 100), FeedbackMode::drill, {}, {}});
    TimerEngine engine(SessionStream::single(window));
    SessionScoreTracker tracker;
    Escalator escalator;

    std::int64_t seen = 0;
    const Subscription engineListener = engine.events().listen([&](const EngineEvent& event) {
        if (const auto* tick = std::get_if<TickUpdate>(&event)) seen += tick->remaining.count() & 1;
    });
    const Subscription escalatorListener =
        escalator.actions().listen([&](const EscalatorAction& action) { seen += static_cast<int>(action.index()); });

    engine.start();
    tracker.focusActive = true;
    tracker.onTask = false;
    escalator.start(FeedbackMode::drill);
    escalator.setOnTask(false);

    const Duration step = std::chrono::milliseconds(200);
    for (auto _ : state) {
        engine.tick(step);
        tracker.tick(step);
        escalator.tick(step);
    }
    benchmark::DoNotOptimize(seen);
    benchmark::DoNotOptimize(tracker.scorePercent());
}
BENCHMARK(BM_TickerStepOffTask);

BENCHMARK_MAIN();
