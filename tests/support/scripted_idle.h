#pragma once

// An input idle time the test sets by hand.

#include "session/idle_source.h"

namespace pestrel::test {

struct ScriptedIdle final : IdleSource {
    std::optional<Duration> idleTime() override { return value; }
    Duration value{0};
};

}  // namespace pestrel::test
