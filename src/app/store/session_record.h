#pragma once

// One finished session in the history, and its JSON object.

#include <cstdint>
#include <optional>
#include <string>

#include "store/timer_prefs.h"

namespace pestrel {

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
};

}  // namespace pestrel
