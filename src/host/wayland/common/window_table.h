#pragma once

// What the Wayland backends do alike with the windows a compositor reports, whatever the report looks like: how
// much of its text and how many windows they keep, the ids they give windows, how a dialog finds the window it
// belongs to, and the listing order where the compositor tells none.

#include "toolkit/core/text_cut.h"

#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

namespace pestrel {

// Titles, application ids, names and file names longer than this are cut, between characters.
inline constexpr std::size_t kMaxReportedBytes = 4096;
// More windows than any session has; reports beyond it are refused rather than kept.
inline constexpr std::size_t kMaxWindows = 4096;
// How far a chain of parents is followed: a report could make one go round in a circle.
inline constexpr int kMaxParentDepth = 8;

// Reported text as kept: at most kMaxReportedBytes bytes of UTF-8. A null `text` is empty.
inline std::string reportedText(const QString& text) {
    return cutUtf8(text.toStdString(), kMaxReportedBytes);
}
inline std::string reportedText(const char* text) {
    // One byte past the limit tells whether the cut falls inside a character.
    return text ? cutUtf8(std::string(text, strnlen(text, kMaxReportedBytes + 1)), kMaxReportedBytes) : std::string();
}

// Hands out window ids: counting up from 1, skipping 0 when they wrap (after 2^32 windows) and every id a window
// still holds, so that an id names one window for as long as it lives.
class WindowIdAllocator final {
public:
    // The next free id; `held(id)` says whether a window holds `id`.
    template <typename Held>
    std::uint32_t next(Held held) {
        for (;;) {
            if (++last_ == 0) last_ = 1;
            if (!held(last_)) return last_;
        }
    }

private:
    std::uint32_t last_ = 0;
};

// The ids a backend's windows hold, handed out by a WindowIdAllocator: taking and giving back an id costs the same
// however many windows there are (a backend keeps at most kMaxWindows, so the allocator skips at most that many).
class WindowIds final {
public:
    std::uint32_t take() {
        const std::uint32_t id =
            allocator_.next([this](std::uint32_t candidate) { return held_.count(candidate) > 0; });
        held_.insert(id);
        return id;
    }
    void release(std::uint32_t id) { held_.erase(id); }
    // Every id given back; ids still count on from the last one.
    void clear() { held_.clear(); }
    bool holds(std::uint32_t id) const { return held_.count(id) > 0; }
    std::size_t size() const { return held_.size(); }

private:
    WindowIdAllocator allocator_;
    std::unordered_set<std::uint32_t> held_;
};

// The window that `window` belongs to, as a dialog belongs to its main window: up the chain of parents, where
// `parentOf(window)` gives a window's parent (null for none, or for one not known), at most kMaxParentDepth steps.
template <typename Window, typename ParentOf>
const Window* rootOf(const Window* window, ParentOf parentOf) {
    for (int depth = 0; depth < kMaxParentDepth; ++depth) {
        const Window* parent = parentOf(*window);
        if (!parent) break;
        window = parent;
    }
    return window;
}

// Puts windows in listing order where the compositor tells no stacking order: the most recently activated first (a
// window's `activatedAt` counts activations, 0 for never), then the newest (the highest id).
template <typename Window>
void sortByActivation(std::vector<const Window*>& windows) {
    std::sort(windows.begin(), windows.end(), [](const Window* a, const Window* b) {
        if (a->activatedAt != b->activatedAt) return a->activatedAt > b->activatedAt;
        return a->windowId > b->windowId;
    });
}

}  // namespace pestrel
