#pragma once

// The idle time of a desktop that does not answer "how long since the last input" but announces, once the user has
// given no input for a set time, that they are idle, and later that they are back. What the session asks of an
// IdleSource is derived from those two moments:
//  - after "idle", the last input was the set time before it: the idle time is that time plus the time since (but
//    never more than the time since the last "back", the latest input known);
//  - otherwise the last input was at the latest now and at the earliest the last "back" (or when the watch began,
//    before which nothing is known), and the desktop has not seen the set time pass without input. The idle time
//    given is the longest it can be, the time since then, held below the set time: so the session never counts the
//    user away early, and its next reading (timed for when the set time could first have passed) is never late.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>

#include "engine/models.h"

namespace pestrel {

class NotifiedIdle final {
public:
    // A new watch for `threshold` without input begins at `nowMicros` (monotonic); zero stops watching.
    void watch(Duration threshold, std::int64_t nowMicros) {
        threshold_ = std::max(Duration::zero(), threshold);
        activeSince_ = nowMicros;
        idledAt_.reset();
    }
    void idled(std::int64_t nowMicros) {
        if (!idledAt_) idledAt_ = nowMicros;
    }
    void resumed(std::int64_t nowMicros) {
        idledAt_.reset();
        activeSince_ = nowMicros;
    }
    // Nothing while nothing is watched.
    std::optional<Duration> idleTime(std::int64_t nowMicros) const {
        if (threshold_ <= Duration::zero()) return std::nullopt;
        const Duration since(std::max<std::int64_t>(0, nowMicros - activeSince_));
        // A compositor's timer may fire a little early (KWin's by up to 5%); the last input was no earlier than
        // the last "back" all the same.
        if (idledAt_) return std::min(since, threshold_ + Duration(std::max<std::int64_t>(0, nowMicros - *idledAt_)));
        return std::min(since, std::max(Duration::zero(), threshold_ - std::chrono::milliseconds(1)));
    }
    Duration threshold() const { return threshold_; }
    bool isIdle() const { return idledAt_.has_value(); }

private:
    Duration threshold_{0};
    std::int64_t activeSince_ = 0;
    std::optional<std::int64_t> idledAt_;
};

}  // namespace pestrel
