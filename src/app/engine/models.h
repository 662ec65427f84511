#pragma once

// The immutable segment model: what one focus session runs.
//
// Values are built once and shared by reference (std::shared_ptr<const T>); editing a timer or a segment
// means building a new value and putting it in the old one's place. Nothing here compares values.

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace pestrel {

// Signed 64-bit microsecond count.
using Duration = std::chrono::microseconds;

// A local wall-clock date-time without a zone: microseconds since 1970-01-01T00:00:00 on the same clock face.
// Conversions to and from ISO-8601 text and Qt date-times live in the store.
struct LocalDateTime {
    std::int64_t microsecondsSinceEpoch = 0;
    friend constexpr auto operator<=>(const LocalDateTime&, const LocalDateTime&) = default;
};

enum class FeedbackMode { taunt, encourage, drill, explicit_ };

// Every mode in listing and cycling order.
inline constexpr std::array<FeedbackMode, 4> kFeedbackModes = {FeedbackMode::taunt, FeedbackMode::encourage,
                                                               FeedbackMode::drill, FeedbackMode::explicit_};

// The mode's text form: "taunt", "encourage", "drill", "explicit".
std::string_view feedbackModeName(FeedbackMode mode);
// The mode with that exact (case-sensitive) name, or nothing.
std::optional<FeedbackMode> feedbackModeFromName(std::string_view name);
// The mode after `mode` in listing order, wrapping from the last to the first.
FeedbackMode nextFeedbackMode(FeedbackMode mode);

enum class SegmentKind { focus, rest };

// One focus segment; also the form in which a single timer is held.
struct FocusWindow {
    std::string name;
    Duration duration{0};
    FeedbackMode mode = FeedbackMode::taunt;
    std::optional<std::string> tickSound;   // absent: the default tick sound
    std::optional<std::string> alarmSound;  // absent: the default alarm sound
    // Words whose presence in a window's title makes that window count as on task for this timer.
    std::vector<std::string> taskWords = {};
};

struct RestInterval {
    Duration duration{0};
};

using FocusWindowRef = std::shared_ptr<const FocusWindow>;
using RestIntervalRef = std::shared_ptr<const RestInterval>;

// A stream element: either a focus window or a rest interval; the held type is the kind.
using Segment = std::variant<FocusWindowRef, RestIntervalRef>;

inline FocusWindowRef makeFocusWindow(FocusWindow window) {
    return std::make_shared<const FocusWindow>(std::move(window));
}
inline RestIntervalRef makeRestInterval(Duration duration) {
    return std::make_shared<const RestInterval>(RestInterval{duration});
}

inline SegmentKind segmentKind(const Segment& segment) {
    return std::holds_alternative<FocusWindowRef>(segment) ? SegmentKind::focus : SegmentKind::rest;
}
// The focus window a segment holds, or null for a rest.
inline const FocusWindowRef* asFocusWindow(const Segment& segment) {
    return std::get_if<FocusWindowRef>(&segment);
}
Duration segmentDuration(const Segment& segment);

// What one session runs. A stream that is run holds at least one segment and starts with a focus window.
struct SessionStream {
    std::string name;
    std::vector<Segment> segments;
    // Words whose presence in a window's title makes that window count as on task during this stream.
    std::vector<std::string> taskWords = {};

    // A stream named after `window` holding just that window, with its task words.
    static std::shared_ptr<const SessionStream> single(const FocusWindowRef& window);

    // How many segments are focus windows; a window standing twice counts twice.
    int totalFocusWindows() const;
};

using SessionStreamRef = std::shared_ptr<const SessionStream>;

// A single timer the user saved.
struct SavedTimerEntry {
    FocusWindowRef window;
    std::optional<LocalDateTime> lastUsedAt;  // absent until a session is first started from it
};

}  // namespace pestrel
