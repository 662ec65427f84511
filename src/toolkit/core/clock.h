#pragma once

// The time seam: everything in the app that needs "now" or a timer takes a Clock, so tests can run a
// one-minute session in milliseconds with a manual clock (tests/support/fake_clock.h).

#include <QDateTime>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace pestrel {

// A running timer; destroying the handle cancels it.
class ClockTimer {
public:
    ClockTimer() = default;
    virtual ~ClockTimer() = default;
    ClockTimer(const ClockTimer&) = delete;
    ClockTimer& operator=(const ClockTimer&) = delete;

    // Stops the timer; its callback is not called again.
    virtual void cancel() = 0;
    // Whether the callback may still be called.
    virtual bool isActive() const = 0;
};

class Clock {
public:
    Clock() = default;
    virtual ~Clock() = default;
    Clock(const Clock&) = delete;
    Clock& operator=(const Clock&) = delete;

    // Monotonic microseconds since an arbitrary start; never goes back, unaffected by changes of the wall clock.
    virtual std::int64_t monotonicMicros() const = 0;
    // Microseconds on a clock that, unlike the monotonic one, runs on while the computer sleeps, from an arbitrary
    // start. Only how far it gets ahead of the monotonic clock means anything: that growth is time spent asleep.
    // A clock that cannot tell never sleeps.
    virtual std::int64_t bootMicros() const { return monotonicMicros(); }
    // Calls `step` every `interval` on the UI event loop until the returned handle is cancelled or destroyed.
    virtual std::unique_ptr<ClockTimer> periodic(std::chrono::milliseconds interval, std::function<void()> step) = 0;
    // Calls `fire` once after `delay` unless the returned handle is cancelled or destroyed first.
    virtual std::unique_ptr<ClockTimer> singleShot(std::chrono::milliseconds delay, std::function<void()> fire) = 0;
    // The local wall-clock date-time.
    virtual QDateTime localNow() const = 0;
    // Microseconds since the Unix epoch on the wall clock: the same instant as localNow, at full resolution.
    virtual std::int64_t epochMicros() const { return localNow().toMSecsSinceEpoch() * 1000; }
};

// A stopwatch over a Clock: microseconds since the last reset.
class Stopwatch final {
public:
    explicit Stopwatch(const Clock& clock) : clock_(&clock) {}
    void reset() { start_ = clock_->monotonicMicros(); }
    std::int64_t elapsedMicros() const { return clock_->monotonicMicros() - start_; }
    // The microseconds since the last reset or lap, and a new start from now: consecutive laps add up exactly.
    std::int64_t lap() {
        const std::int64_t now = clock_->monotonicMicros();
        const std::int64_t elapsed = now - start_;
        start_ = now;
        return elapsed;
    }

private:
    const Clock* clock_;
    std::int64_t start_ = 0;
};

// The real clock: QElapsedTimer and QTimer on the calling thread's event loop.
Clock& systemClock();

}  // namespace pestrel
