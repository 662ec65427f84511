#pragma once

// How long the user has given the session no input (keys, pointer). The desktop supplies one where it can tell;
// the session reads it about once a second while focus runs.

#include <optional>

#include "engine/models.h"

namespace pestrel {

class IdleSource {
public:
    IdleSource() = default;
    IdleSource(const IdleSource&) = delete;
    IdleSource& operator=(const IdleSource&) = delete;
    virtual ~IdleSource() = default;

    // Time since the last input, or nothing when it cannot be read right now.
    virtual std::optional<Duration> idleTime() = 0;
    // The time without input the session counts as away (zero: not watched). A source that is told by the desktop
    // after a set time, rather than asked, watches for this one; one that can always be asked ignores it.
    virtual void setThreshold(Duration /*threshold*/) {}
};

}  // namespace pestrel
