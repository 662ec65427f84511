#pragma once

// The whole way from a change on the desktop to the on-task answer, inside one process: a real window system, the
// monitor plug-in serving it on the host's side of a local messenger pair, and the app's monitor service on the
// other side. A benchmark picks the window in front, makes a change and waits here for the answer it should give.

#include "host/monitor_plugin.h"
#include "monitor/monitor_service.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pestrel::bench {

class OnTaskRig final {
public:
    // Serves `system` and applies `distractions` to the titles.
    OnTaskRig(std::shared_ptr<WindowSystem> system, const std::vector<std::string>& distractions)
        : system_(std::move(system)),
          plugin_(MonitorPlugin::registerWith(messengers_.host(), system_)),
          service_(std::make_unique<MonitorService>(messengers_.app())) {
        clock_.start();
        subscription_ = service_->onTask().listen([this](const bool& onTask) {
            last_ = onTask;
            answeredAt_ = clock_.nsecsElapsed();
            if (waiting_) waiting_->quit();
        });
        // The answer so far, which the service may have given before anyone listened.
        last_ = service_->isOnTask();
        service_->setTitleRules({PhraseList(distractions), PhraseList()});
    }
    ~OnTaskRig() {
        subscription_.cancel();
        service_.reset();
        plugin_.reset();
    }
    OnTaskRig(const OnTaskRig&) = delete;
    OnTaskRig& operator=(const OnTaskRig&) = delete;

    // Picks the window the service last heard of as the frontmost, once it heard of one whose application id is
    // `appId`; false when it did not within `timeout`.
    bool pickFrontmost(const std::optional<std::string>& appId, std::chrono::milliseconds timeout) {
        QElapsedTimer waited;
        waited.start();
        while (service_->frontmostAppId() != appId || !system_->frontmostWindow()) {
            if (waited.elapsed() > timeout.count()) return false;
            wait(std::chrono::milliseconds(50));
        }
        const auto front = system_->frontmostWindow();
        service_->setSelectedWindows({{front->windowId, front->appId}});
        return true;
    }

    // A mark on the rig's clock, taken just before a change is made.
    std::int64_t now() const { return clock_.nsecsElapsed(); }

    // Waits until the service has emitted `onTask` as its latest answer; the seconds from `since` (a mark of now())
    // to that emission, or nothing when it did not come within `timeout`.
    std::optional<double> waitFor(bool onTask, std::int64_t since, std::chrono::milliseconds timeout) {
        QElapsedTimer waited;
        waited.start();
        while (last_ != onTask) {
            const auto left = timeout.count() - waited.elapsed();
            if (left <= 0) return std::nullopt;
            wait(std::chrono::milliseconds(left));
        }
        return static_cast<double>(answeredAt_ - since) / 1e9;
    }

    MonitorService& service() { return *service_; }

private:
    // Runs the event loop until an answer comes or `most` has passed; a loop of its own, so that the answer ends
    // the wait at once (QTest::qWaitFor would add its naps to the figures).
    void wait(std::chrono::milliseconds most) {
        QEventLoop loop;
        waiting_ = &loop;
        QTimer::singleShot(most, &loop, &QEventLoop::quit);
        loop.exec();
        waiting_ = nullptr;
    }

    std::shared_ptr<WindowSystem> system_;
    LocalMessengerPair messengers_;
    std::shared_ptr<MonitorPlugin> plugin_;
    std::unique_ptr<MonitorService> service_;
    Subscription subscription_;
    QElapsedTimer clock_;
    std::optional<bool> last_;
    std::int64_t answeredAt_ = 0;
    QEventLoop* waiting_ = nullptr;
};

// Adds the median and the slowest of the benchmark's iterations, in milliseconds, to its figures.
inline void reportSpread(benchmark::State& state, std::vector<double> seconds) {
    if (seconds.empty()) return;
    std::sort(seconds.begin(), seconds.end());
    state.counters["median_ms"] = seconds[seconds.size() / 2] * 1e3;
    state.counters["max_ms"] = seconds.back() * 1e3;
}

// The rounds of a title benchmark: each iteration gives the window in front a title with a distraction in it, then
// `ownTitle` again, and times the change to off task (`toOffTask`) or the one back to on task; the other change of
// the round is made and waited for, not timed. `setTitle` makes the change on the desktop; `afterRound` runs
// after each round.
template <typename SetTitle, typename AfterRound>
void timeTitleRounds(benchmark::State& state, OnTaskRig& rig, bool toOffTask, const char* ownTitle,
                     std::chrono::milliseconds patience, SetTitle setTitle, AfterRound afterRound) {
    std::vector<double> timed;
    for (auto _ : state) {
        const std::int64_t offSince = rig.now();
        setTitle("Funny cats - YouTube - Chromium");
        const auto off = rig.waitFor(false, offSince, patience);
        const std::int64_t onSince = rig.now();
        setTitle(ownTitle);
        const auto on = rig.waitFor(true, onSince, patience);
        afterRound();
        if (!off || !on) {
            state.SkipWithError("the on-task answer did not follow the title");
            break;
        }
        state.SetIterationTime(toOffTask ? *off : *on);
        timed.push_back(toOffTask ? *off : *on);
    }
    reportSpread(state, std::move(timed));
}

}  // namespace pestrel::bench
