#pragma once

// Sums that stop at the ends of their type instead of wrapping: totals over records read from files, which a
// damaged or hand-made file could push past any range.

#include <chrono>
#include <cstdint>
#include <limits>

namespace pestrel {

// a + b, or the largest (smallest) std::int64_t when the true sum lies above (below) it.
constexpr std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

// The same for microsecond counts (the engine's Duration).
constexpr std::chrono::microseconds saturatingAdd(std::chrono::microseconds a, std::chrono::microseconds b) {
    return std::chrono::microseconds(saturatingAdd(a.count(), b.count()));
}

}  // namespace pestrel
