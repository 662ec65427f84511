#pragma once

// Input idle time on a test's manual clock: the test says when the user last touched something, and the idle time
// grows with the clock from then on, as a desktop's does.

#include "session/idle_source.h"
#include "session/notified_idle.h"
#include "support/fake_clock.h"

#include <memory>

namespace pestrel::test {

struct InputIdle final : IdleSource {
    explicit InputIdle(FakeClock& c) : clock(c) {}
    std::optional<Duration> idleTime() override {
        ++reads;
        return Duration(clock.monotonicMicros() - lastInput);
    }
    void input() { lastInput = clock.monotonicMicros(); }
    FakeClock& clock;
    std::int64_t lastInput = 0;
    int reads = 0;
};

// The same user on a desktop that announces idleness instead of answering: once the threshold the session set has
// passed without input (counted from the last input or from when the watch began, whichever is later) it says
// "idle", and at the next input "back", each at the moment it happens on the clock, as a compositor's events arrive.
// What the session reads is what NotifiedIdle makes of them.
struct NotifiedInputIdle final : IdleSource {
    explicit NotifiedInputIdle(FakeClock& c) : clock(c) {}
    std::optional<Duration> idleTime() override {
        ++reads;
        return notified.idleTime(clock.monotonicMicros());
    }
    void setThreshold(Duration threshold) override {
        notified.watch(threshold, clock.monotonicMicros());
        arm();
    }
    void input() {
        if (notified.isIdle()) notified.resumed(clock.monotonicMicros());
        arm();
    }
    // The desktop's timer restarts with each input.
    void arm() {
        timer.reset();
        if (notified.threshold() <= Duration::zero()) return;
        timer = clock.singleShot(std::chrono::duration_cast<std::chrono::milliseconds>(notified.threshold()),
                                 [this] { notified.idled(clock.monotonicMicros()); });
    }
    FakeClock& clock;
    NotifiedIdle notified;
    std::unique_ptr<ClockTimer> timer;
    int reads = 0;
};

}  // namespace pestrel::test
