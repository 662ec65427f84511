#pragma once

// One finished session in the history, and its JSON object.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "store/timer_prefs.h"

namespace pestrel {

// The ranges of a record's figures that the app shows and sums. A score is a share in whole percent; no session
// runs anywhere near a week of focus time, and a week per record keeps every total over a history far from the end
// of std::int64_t.
inline constexpr int kMaxScorePercent = 100;
inline constexpr std::int64_t kMaxFocusDurationMs = std::int64_t{7} * 24 * 60 * 60 * 1000;
// The longest id, name, label or completion time in bytes of UTF-8 that an import keeps; longer text is cut
// between characters. Far longer than any a screen shows.
inline constexpr std::size_t kMaxRecordTextBytes = 1024;

struct SessionRecord {
    std::string id;    // microseconds since the Unix epoch at completion, in decimal
    std::string name;  // the stream or timer that ran; the user may rename it
    std::string label;
    int scorePercent = 0;
    int focusWindows = 0;
    std::int64_t totalFocusDuration = 0;  // milliseconds
    std::string completedAt;              // local ISO-8601 text, see formatIsoLocal

    // The record an object holds, or nothing unless all seven keys are there with the right JSON types.
    static std::optional<SessionRecord> fromJson(const Json& object);
    // The object with the seven keys in stored order.
    Json toJson() const;
    // This record with the given name and/or label; everything else unchanged.
    SessionRecord copyWith(std::optional<std::string> newName = std::nullopt,
                           std::optional<std::string> newLabel = std::nullopt) const;
    // This record with its score brought into 0..kMaxScorePercent, its focus time into 0..kMaxFocusDurationMs and
    // a negative window count to 0. A stored record is shown and counted so, whatever its file says.
    SessionRecord withFiguresInRange() const&;
    SessionRecord withFiguresInRange() &&;
    // This record with its texts cut to kMaxRecordTextBytes.
    SessionRecord withTextsCut() const;
};

}  // namespace pestrel
