/*
 * Keeps the saved timers, an optional saved stream and the quick stream's focus, rest and
 * window-count values, with the active timer tracked by index. While a stream is set it takes
 * precedence over the active timer in currentSelection, taskWords and setTaskWords, and pick, add
 * and replace drop it. Edits never change a window in place: they copy it, change the copy and
 * store a new entry built with makeFocusWindow. The list is made non-empty in the constructor and
 * remove keeps it so, which lets active() index it without a check.
 */
#include "session/saved_timers.h"

#include <algorithm>

namespace pestrel {

namespace {

// Truncates toward zero, so 1.9 s is written as 1.
std::int64_t wholeSeconds(Duration d) {
    return std::chrono::duration_cast<std::chrono::seconds>(d).count();
}

}  // namespace

FocusWindowRef defaultTimerWindow() {
    // Built on the first call; every later call returns the same window.
    static const FocusWindowRef window =
        makeFocusWindow({"Focus Session", std::chrono::seconds(1200), FeedbackMode::taunt, {}, {}});
    return window;
}

SavedTimers::SavedTimers(std::vector<SavedTimerEntry> timers, SessionStreamRef stream,
                         std::optional<std::int64_t> focusSeconds, std::optional<std::int64_t> restSeconds,
                         std::optional<std::int64_t> windows)
    : timers_(std::move(timers)), stream_(std::move(stream)) {
    if (timers_.empty()) timers_.push_back(SavedTimerEntry{defaultTimerWindow(), std::nullopt});
    // Without a saved focus length the quick stream starts at the active timer's duration;
    // activeIndex_ is still 0 here, so that is the first timer.
    focusLength_ = focusSeconds ? Duration(std::chrono::seconds(*focusSeconds)) : active().window->duration;
    restLength_ = std::chrono::seconds(restSeconds.value_or(300));
    windows_ = static_cast<int>(windows.value_or(1));
}

SessionStreamRef SavedTimers::currentSelection() const {
    if (stream_) return stream_;
    const FocusWindow& t = *active().window;
    const auto w = makeFocusWindow({t.name, focusLength_, t.mode, t.tickSound, t.alarmSound, t.taskWords});
    // A window count of zero or less is run as a single window.
    if (windows_ <= 1) return SessionStream::single(w);
    SessionStream stream{t.name, {}, t.taskWords};
    // Example: 3 windows with 300 s rests give five segments: focus, rest, focus, rest, focus.
    for (int i = 0; i < windows_; ++i) {
        if (i > 0 && restLength_ > Duration::zero()) stream.segments.emplace_back(makeRestInterval(restLength_));
        stream.segments.emplace_back(w);
    }
    return std::make_shared<const SessionStream>(std::move(stream));
}

std::vector<int> SavedTimers::displayOrder() const {
    std::vector<int> order(timers_.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        const auto& ta = timers_[static_cast<std::size_t>(a)].lastUsedAt;
        const auto& tb = timers_[static_cast<std::size_t>(b)].lastUsedAt;
        // Entries with a time come before those without; two without compare equal, so stable_sort
        // keeps their list order.
        if (!ta || !tb) return ta.has_value() && !tb.has_value();
        return *ta > *tb;
    });
    return order;
}

void SavedTimers::markActiveUsed(LocalDateTime now) {
    active() = SavedTimerEntry{active().window, now};
}

bool SavedTimers::pick(int i) {
    if (!valid(i)) return false;
    activeIndex_ = i;
    stream_.reset();
    focusLength_ = active().window->duration;
    return true;
}

void SavedTimers::add(FocusWindowRef window) {
    timers_.push_back(SavedTimerEntry{window, std::nullopt});
    activeIndex_ = static_cast<int>(timers_.size()) - 1;
    stream_.reset();
    focusLength_ = window->duration;
}

bool SavedTimers::replace(int i, FocusWindowRef window) {
    if (!valid(i)) return false;
    auto& entry = timers_[static_cast<std::size_t>(i)];
    if (window->taskWords.empty() && !entry.window->taskWords.empty()) {
        FocusWindow kept = *window;
        kept.taskWords = entry.window->taskWords;
        window = makeFocusWindow(std::move(kept));
    }
    entry = SavedTimerEntry{window, entry.lastUsedAt};
    activeIndex_ = i;
    stream_.reset();
    focusLength_ = window->duration;
    return true;
}

std::optional<bool> SavedTimers::remove(int i) {
    // The list never becomes empty: the last timer cannot be deleted.
    if (!valid(i) || timers_.size() < 2) return std::nullopt;
    // A timer counts as the active selection only while no stream is active, so removing it then
    // returns false.
    const bool wasActive = i == activeIndex_ && !stream_;
    timers_.erase(timers_.begin() + i);
    const int last = static_cast<int>(timers_.size()) - 1;
    // Example: active 3, remove 1 gives active 2, the same timer; removing the active last of five
    // (index 4) leaves last at 3, so active becomes 3.
    if (i < activeIndex_) {
        activeIndex_ -= 1;
    } else if (activeIndex_ > last) {
        activeIndex_ = last;
    }
    // The focus length follows the new active timer only when the removed one was the selection.
    if (wasActive) focusLength_ = active().window->duration;
    return wasActive;
}

void SavedTimers::setStream(SessionStreamRef stream) {
    // Only applies when a stream replaces another stream; a null stream or none before is stored
    // as given.
    if (stream && stream_ && stream->taskWords.empty() && !stream_->taskWords.empty()) {
        SessionStream kept = *stream;
        kept.taskWords = stream_->taskWords;
        stream = std::make_shared<const SessionStream>(std::move(kept));
    }
    stream_ = std::move(stream);
}

const std::vector<std::string>& SavedTimers::taskWords() const {
    return stream_ ? stream_->taskWords : active().window->taskWords;
}

void SavedTimers::setTaskWords(std::vector<std::string> words) {
    if (stream_) {
        SessionStream changed = *stream_;
        changed.taskWords = std::move(words);
        stream_ = std::make_shared<const SessionStream>(std::move(changed));
        return;
    }
    FocusWindow w = *active().window;
    w.taskWords = std::move(words);
    active() = SavedTimerEntry{makeFocusWindow(std::move(w)), active().lastUsedAt};
}

void SavedTimers::setFocusLength(Duration length) {
    focusLength_ = length;
    // With a stream active only the quick stream's value changes; the saved timer keeps its
    // duration.
    if (stream_) return;
    FocusWindow w = *active().window;
    w.duration = length;
    active() = SavedTimerEntry{makeFocusWindow(std::move(w)), active().lastUsedAt};
}

void SavedTimers::writeTo(SettingsDocument& document) const {
    document.savedTimers = timers_;
    document.savedStream = stream_;
    // Lengths are stored as whole seconds, so sub-second parts are lost on the next start.
    document.readyFocusSeconds = wholeSeconds(focusLength_);
    document.readyRestSeconds = wholeSeconds(restLength_);
    document.readyWindows = windows_;
}

}  // namespace pestrel
