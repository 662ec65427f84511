#pragma once

// The saved timers, the saved stream and the quick stream's values, and which of them is the active selection.
// Plain data and rules, no widgets: the controller changes it, then redraws, persists and loads the selection.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/models.h"
#include "store/timer_prefs.h"

namespace pestrel {

// "Focus Session", 1200 s, taunt, default sounds: the timer used when none is saved.
FocusWindowRef defaultTimerWindow();

class SavedTimers final {
public:
    // The values as read at start-up; a list without timers gets the default timer. The quick stream's focus
    // length defaults to the active timer's, its rest to 300 s, its window count to 1.
    SavedTimers(std::vector<SavedTimerEntry> timers, SessionStreamRef stream, std::optional<std::int64_t> focusSeconds,
                std::optional<std::int64_t> restSeconds, std::optional<std::int64_t> windows);

    const std::vector<SavedTimerEntry>& timers() const { return timers_; }
    int activeIndex() const { return activeIndex_; }
    // The active saved stream; null when a timer is active.
    const SessionStreamRef& stream() const { return stream_; }
    Duration focusLength() const { return focusLength_; }
    Duration restLength() const { return restLength_; }
    int windows() const { return windows_; }

    // The saved stream when one is active, otherwise the active timer run as the quick stream: `windows()`
    // focus windows of `focusLength()` with rests of `restLength()` between them (none when it is zero).
    SessionStreamRef currentSelection() const;
    // The task words of the active selection: the saved stream's when one is active, else the active timer's.
    const std::vector<std::string>& taskWords() const;
    // Replaces the active selection's task words.
    void setTaskWords(std::vector<std::string> words);
    // Indexes of the timers in display order: latest use first, never-used last, stable otherwise.
    std::vector<int> displayOrder() const;

    // Stamps the active timer as used at `now`.
    void markActiveUsed(LocalDateTime now);
    // Makes timer i active (drops a saved stream). False when there is no timer i.
    bool pick(int i);
    // Appends `window` as a never-used timer and makes it active.
    void add(FocusWindowRef window);
    // Replaces timer i's window (keeping its last use, and its task words, which the timer editor does not show)
    // and makes it active. False when there is no timer i.
    bool replace(int i, FocusWindowRef window);
    // Removes timer i, never the last one; the active index follows the same timer or its successor. Nothing
    // when it cannot be removed; otherwise whether the active selection changed.
    std::optional<bool> remove(int i);
    // Makes `stream` the active selection. A stream without task words keeps those of the saved stream it
    // replaces (the stream builder does not show them).
    void setStream(SessionStreamRef stream);
    // The quick stream's focus length, which is also the active timer's length while no stream is active.
    void setFocusLength(Duration length);
    void setRestLength(Duration length) { restLength_ = length; }
    void setWindows(int windows) { windows_ = windows; }

    // Writes the timers, the stream and the quick stream's values into `document`.
    void writeTo(SettingsDocument& document) const;

private:
    bool valid(int i) const { return i >= 0 && i < static_cast<int>(timers_.size()); }
    SavedTimerEntry& active() { return timers_[static_cast<std::size_t>(activeIndex_)]; }
    const SavedTimerEntry& active() const { return timers_[static_cast<std::size_t>(activeIndex_)]; }

    std::vector<SavedTimerEntry> timers_;
    int activeIndex_ = 0;
    SessionStreamRef stream_;
    Duration focusLength_{0};
    Duration restLength_{0};
    int windows_ = 1;
};

}  // namespace pestrel
