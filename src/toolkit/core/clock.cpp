/*
 * Supplies the real Clock behind systemClock(). Monotonic time comes from a QElapsedTimer started
 * when the clock is built, and boot time from CLOCK_BOOTTIME measured from that same moment. Wall
 * time comes from Qt and std::chrono. Timers are QtClockTimer handles, each owning a QTimer that
 * runs on the event loop of the thread that created it.
 */
#include "toolkit/core/clock.h"

#include <QElapsedTimer>
#include <QTimer>

#include <time.h>

namespace pestrel {
namespace {

class QtClockTimer final : public ClockTimer {
public:
    QtClockTimer(std::chrono::milliseconds interval, bool repeat, std::function<void()> callback)
        : callback_(std::move(callback)) {
        // PreciseTimer asks Qt to keep millisecond accuracy instead of letting a coarse timer
        // drift by a few percent.
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setSingleShot(!repeat);
        timer_.setInterval(interval);
        // Using timer_ as the connection's context ties the connection to the QTimer, so once the
        // handle is destroyed no timeout can reach this lambda.
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
            // The callback may cancel or destroy this handle; copy what we need first.
            auto step = callback_;
            step();
        });
        timer_.start();
    }
    void cancel() override { timer_.stop(); }
    // A single-shot timer reports inactive once it has fired, as well as after cancel.
    bool isActive() const override { return timer_.isActive(); }

private:
    QTimer timer_;
    std::function<void()> callback_;
};

// CLOCK_BOOTTIME: the monotonic clock plus the time the system was suspended.
std::int64_t bootTimeMicros() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    // Example: 5 s and 2'500'000 ns give 5'002'500 µs.
    return std::int64_t{now.tv_sec} * 1'000'000 + now.tv_nsec / 1000;
}

class SystemClock final : public Clock {
public:
    // bootStart_ and elapsed_ start together, so both readings begin near zero and their
    // difference grows only by time spent suspended.
    SystemClock() : bootStart_(bootTimeMicros()) { elapsed_.start(); }
    std::int64_t monotonicMicros() const override { return elapsed_.nsecsElapsed() / 1000; }
    std::int64_t bootMicros() const override { return bootTimeMicros() - bootStart_; }
    std::unique_ptr<ClockTimer> periodic(std::chrono::milliseconds interval, std::function<void()> step) override {
        return std::make_unique<QtClockTimer>(interval, true, std::move(step));
    }
    std::unique_ptr<ClockTimer> singleShot(std::chrono::milliseconds delay, std::function<void()> fire) override {
        return std::make_unique<QtClockTimer>(delay, false, std::move(fire));
    }
    QDateTime localNow() const override { return QDateTime::currentDateTime(); }
    std::int64_t epochMicros() const override {
        using namespace std::chrono;
        return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    }

private:
    std::int64_t bootStart_;
    QElapsedTimer elapsed_;
};

}  // namespace

// A function-local static is built on the first call, only once even if first calls happen
// concurrently, and lives until the program exits.
Clock& systemClock() {
    static SystemClock clock;
    return clock;
}

}  // namespace pestrel
