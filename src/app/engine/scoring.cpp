#include "engine/scoring.h"

#include <algorithm>
#include <cstdint>

namespace pestrel {

void SessionScoreTracker::tick(Duration elapsed) {
    if (!focusActive || elapsed <= Duration::zero()) return;
    focusTime += elapsed;
    if (!onTask) offTaskTime += elapsed;
}

double SessionScoreTracker::onTaskFraction() const {
    if (focusTime <= Duration::zero()) return 1.0;
    return static_cast<double>((focusTime - offTaskTime).count()) / static_cast<double>(focusTime.count());
}

int SessionScoreTracker::scorePercent() const {
    if (focusTime <= Duration::zero()) return 100;
    // Exact integer rounding: a true half (say 14.5 %) must not fall to 14 through a binary fraction.
    const std::int64_t total = focusTime.count();
    const std::int64_t onTaskTime = std::clamp<std::int64_t>(total - offTaskTime.count(), 0, total);
    return static_cast<int>((200 * onTaskTime + total) / (2 * total));
}

}  // namespace pestrel
