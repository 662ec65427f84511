#pragma once

// Input idle time on a test's manual clock: the test says when the user last touched something, and the idle time
// grows with the clock from then on, as a desktop's does.

#include "session/idle_source.h"
#include "support/fake_clock.h"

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

}  // namespace pestrel::test
