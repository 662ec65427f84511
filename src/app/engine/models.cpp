/*
 * Names and cycles feedback modes by their position in kFeedbackModes, reads a segment's duration
 * whichever kind it holds, and builds or counts the segments of session streams.
 */
#include "engine/models.h"

#include <algorithm>

namespace pestrel {

std::string_view feedbackModeName(FeedbackMode mode) {
    switch (mode) {
    case FeedbackMode::taunt: return "taunt";
    case FeedbackMode::encourage: return "encourage";
    case FeedbackMode::drill: return "drill";
    case FeedbackMode::explicit_: return "explicit";
    }
    // Reached only for a value outside the enumerators.
    return "taunt";
}

std::optional<FeedbackMode> feedbackModeFromName(std::string_view name) {
    for (FeedbackMode mode : kFeedbackModes) {
        if (feedbackModeName(mode) == name) return mode;
    }
    return std::nullopt;
}

FeedbackMode nextFeedbackMode(FeedbackMode mode) {
    const auto index = static_cast<std::size_t>(mode);
    // Relies on the enum's order matching kFeedbackModes: explicit_ has index 3, (3 + 1) % 4 = 0,
    // so it wraps to taunt.
    return kFeedbackModes[(index + 1) % kFeedbackModes.size()];
}

Duration segmentDuration(const Segment& segment) {
    return std::visit([](const auto& ref) { return ref->duration; }, segment);
}

std::shared_ptr<const SessionStream> SessionStream::single(const FocusWindowRef& window) {
    // The stream takes the window's name and task words and holds that one window as its only
    // segment.
    return std::make_shared<const SessionStream>(SessionStream{window->name, {Segment{window}}, window->taskWords});
}

int SessionStream::totalFocusWindows() const {
    return static_cast<int>(std::count_if(segments.begin(), segments.end(),
                                          [](const Segment& s) { return segmentKind(s) == SegmentKind::focus; }));
}

}  // namespace pestrel
