/*
 * Converts a session record to and from its JSON object and makes changed copies of it. fromJson
 * takes an object only when all seven keys hold the right JSON types and each integer fits its
 * field; otherwise it yields nothing. toJson writes the same seven keys back. withFiguresInRange
 * and withTextsCut return adjusted copies and leave the record they are called on as it was.
 */
#include "store/session_record.h"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>

#include "toolkit/core/text_cut.h"

namespace pestrel {

namespace {

// The integer under `key` as an int, or nothing when it is missing, not an integer or outside int.
// A value held as unsigned is compared as uint64 and never read as int64, where a value above
// INT64_MAX would wrap negative. For example, 3000000000 is above INT_MAX (2147483647) and gives
// nothing.
std::optional<int> intAt(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number_integer()) return std::nullopt;
    if (it->is_number_unsigned()) {
        const auto value = it->get<std::uint64_t>();
        if (value > std::uint64_t(std::numeric_limits<int>::max())) return std::nullopt;
        return int(value);
    }
    const auto value = it->get<std::int64_t>();
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return std::nullopt;
    return int(value);
}

}  // namespace

std::optional<SessionRecord> SessionRecord::fromJson(const Json& object) {
    if (!object.is_object()) return std::nullopt;
    // Returns a pointer into `object` and copies nothing, so each pointer is valid only while
    // `object` lives. The strings are copied once, when the record is built.
    const auto text = [&](const char* key) -> const std::string* {
        const auto it = object.find(key);
        return it != object.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
    };
    const std::string* id = text("id");
    const std::string* name = text("name");
    const std::string* label = text("label");
    const std::string* completedAt = text("completedAt");
    const auto score = intAt(object, "scorePercent");
    const auto windows = intAt(object, "focusWindows");
    const auto duration = object.find("totalFocusDuration");
    // The duration is kept as int64. An unsigned value above INT64_MAX is rejected rather than
    // wrapped. Figures are not clamped here: a score of 500 is read as 500.
    if (!id || !name || !label || !completedAt || !score || !windows || duration == object.end() ||
        !duration->is_number_integer() ||
        (duration->is_number_unsigned() &&
         duration->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max())))
        return std::nullopt;
    return SessionRecord{*id, *name, *label, *score, *windows, duration->get<std::int64_t>(), *completedAt};
}

Json SessionRecord::toJson() const {
    Json object = Json::object();
    object["id"] = id;
    object["name"] = name;
    object["label"] = label;
    object["scorePercent"] = scorePercent;
    object["focusWindows"] = focusWindows;
    object["totalFocusDuration"] = totalFocusDuration;
    object["completedAt"] = completedAt;
    return object;
}

SessionRecord SessionRecord::copyWith(std::optional<std::string> newName, std::optional<std::string> newLabel) const {
    SessionRecord copy = *this;
    if (newName) copy.name = std::move(*newName);
    if (newLabel) copy.label = std::move(*newLabel);
    return copy;
}

// Copies the record and hands the copy to the rvalue overload, so the clamping rules are written
// once.
SessionRecord SessionRecord::withFiguresInRange() const& {
    return SessionRecord(*this).withFiguresInRange();
}

SessionRecord SessionRecord::withFiguresInRange() && {
    // For example, a score of 140 becomes 100 and one of -5 becomes 0; a duration longer than a
    // week becomes exactly kMaxFocusDurationMs.
    scorePercent = std::clamp(scorePercent, 0, kMaxScorePercent);
    focusWindows = std::max(focusWindows, 0);
    totalFocusDuration = std::clamp<std::int64_t>(totalFocusDuration, 0, kMaxFocusDurationMs);
    return std::move(*this);
}

// Only the four texts pass through cutUtf8; the three figures are copied unchanged.
SessionRecord SessionRecord::withTextsCut() const {
    return SessionRecord{cutUtf8(id, kMaxRecordTextBytes),
                         cutUtf8(name, kMaxRecordTextBytes),
                         cutUtf8(label, kMaxRecordTextBytes),
                         scorePercent,
                         focusWindows,
                         totalFocusDuration,
                         cutUtf8(completedAt, kMaxRecordTextBytes)};
}

}  // namespace pestrel
