#pragma once

// Draw-without-replacement bag: every item comes once per cycle, in an order shuffled anew for each cycle.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace pestrel {

// The pseudo-random generator every bag and voice choice owns. Tests construct it with a fixed seed.
using RandomEngine = std::mt19937;

// A generator seeded differently on every run.
RandomEngine freshRandomEngine();

template <typename T>
class ShuffleBag final {
public:
    // Copies `items` (never empty) and shuffles them at once. With `avoidRepeatAcrossRefill` the first item of a
    // new cycle never equals the last item of the previous one (when the bag holds more than one item).
    ShuffleBag(std::vector<T> items, bool avoidRepeatAcrossRefill, RandomEngine random = freshRandomEngine())
        : items_(std::move(items)), random_(random), avoidRepeatAcrossRefill_(avoidRepeatAcrossRefill) {
        refill();
    }

    // The next item; starts a new shuffled cycle when the current one is used up.
    T draw() {
        if (remaining_.empty()) refill();
        T item = std::move(remaining_.back());
        remaining_.pop_back();
        lastDrawn_ = item;
        return item;
    }

    // The items in the order given at construction.
    const std::vector<T>& items() const { return items_; }
    // Whether the repeat guard across cycles is on.
    bool avoidRepeatAcrossRefill() const { return avoidRepeatAcrossRefill_; }
    // Items not yet drawn in the current cycle; the next draw takes the last one.
    const std::vector<T>& remaining() const { return remaining_; }
    // The item the previous draw returned, absent before the first draw.
    const std::optional<T>& lastDrawn() const { return lastDrawn_; }

private:
    void refill() {
        remaining_ = items_;
        const std::size_t n = remaining_.size();
        // Fisher-Yates, from the last position down to 1.
        for (std::size_t p = n; p-- > 1;) {
            std::swap(remaining_[p], remaining_[uniform(p)]);
        }
        // Seam rule: the next draw must not repeat the previous draw.
        if (avoidRepeatAcrossRefill_ && lastDrawn_ && n > 1 && remaining_.back() == *lastDrawn_) {
            std::swap(remaining_[uniform(n - 2)], remaining_[n - 1]);
        }
    }

    // A uniform index in 0..upper.
    std::size_t uniform(std::size_t upper) { return std::uniform_int_distribution<std::size_t>(0, upper)(random_); }

    std::vector<T> items_;
    RandomEngine random_;
    bool avoidRepeatAcrossRefill_;
    std::vector<T> remaining_;
    std::optional<T> lastDrawn_;
};

extern template class ShuffleBag<int>;
extern template class ShuffleBag<std::string>;

}  // namespace pestrel
