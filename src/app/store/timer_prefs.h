#pragma once

// The settings document: its JSON codec for the segment model, the reading of its scalar keys, and the local
// ISO-8601 date-time text used by the settings and the history.
//
// JSON is nlohmann::ordered_json so keys stay in written order and integers stay apart from reals. Readers never
// trust the document: a value of the wrong JSON type reads as missing, a bad saved timer or segment is skipped
// by the caller that owns the list.

#include <QDateTime>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/models.h"
#include "engine/sound_levels.h"

namespace pestrel {

using Json = nlohmann::ordered_json;

// A stored object that cannot be read as the value it should hold.
class PrefsFormatError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// ---- Local date-times ------------------------------------------------------------------------------------

// "2025-03-04T09:15:02.120", or "2025-03-04T09:15:02.120045" when the microseconds are not zero.
std::string formatIsoLocal(LocalDateTime time);
// Reads "YYYY-MM-DD", optionally followed by 'T' or ' ' and "HH:MM", "HH:MM:SS" or "HH:MM:SS.f" (any number of
// fraction digits, microseconds kept). Text with a zone designator, or any other text, gives nothing.
std::optional<LocalDateTime> parseIsoLocal(std::string_view text);
// The same clock face as a local-time QDateTime (QDateTime keeps milliseconds; microseconds are dropped).
QDateTime toQDateTime(LocalDateTime time);
// The clock face of `time` in local time.
LocalDateTime fromQDateTime(const QDateTime& time);
// The current local date-time to the microsecond.
LocalDateTime currentLocalDateTime();

// ---- Segment model codec ---------------------------------------------------------------------------------

// A list of title words: at most this many, each at most this many bytes of UTF-8. Longer entries, blank ones and
// entries that are not strings are passed over when reading.
inline constexpr std::size_t kMaxTitlePhrases = 100;
inline constexpr std::size_t kMaxTitlePhraseBytes = 200;

// The title words stored under `key` in `object`; empty when the key is missing or not an array.
std::vector<std::string> phrasesAt(const Json& object, const char* key);

// {"name", "minutes" (whole, truncated), "mode", ["tickSound"], ["alarmSound"], ["taskWords"]}.
Json focusWindowToJson(const FocusWindow& window);
// Throws PrefsFormatError unless "name" is a string, "minutes" an integer, "mode" a mode name and the sounds
// missing, null or strings.
FocusWindowRef focusWindowFromJson(const Json& object);
// {"name", "segments": [segment...], ["taskWords"]}.
Json streamToJson(const SessionStream& stream);
// The stored stream, or null when it is malformed anywhere, empty, or starts or ends with a rest.
SessionStreamRef streamFromJson(const Json& value);
// The saved timers in list order.
Json savedTimersToJson(const std::vector<SavedTimerEntry>& entries);
// The readable saved timers in stored order; anything that is not an array gives an empty list.
std::vector<SavedTimerEntry> savedTimersFromJson(const Json& value);

// {"focus": window object} or {"restMinutes": whole minutes}.
Json segmentToJson(const Segment& segment);
// The segment, or nothing; "focus" wins over "restMinutes".
std::optional<Segment> segmentFromJson(const Json& object);
// The focus-window object followed by "lastUsedAtIso" when there is a last-used time.
Json savedTimerEntryToJson(const SavedTimerEntry& entry);
// Throws PrefsFormatError when the window cannot be read; an unreadable "lastUsedAtIso" is left out.
SavedTimerEntry savedTimerEntryFromJson(const Json& object);

// ---- The whole document ----------------------------------------------------------------------------------

// The number of focus windows the quick stream may have: what the count dialog offers.
inline constexpr std::int64_t kMinReadyWindows = 1;
inline constexpr std::int64_t kMaxReadyWindows = 20;

// What the settings document holds. Optional values are absent when the document does not give them; their
// defaults are the session controller's.
struct SettingsDocument {
    std::vector<SavedTimerEntry> savedTimers;
    SessionStreamRef savedStream;  // null: no stream selected
    std::optional<std::int64_t> readyFocusSeconds;
    std::optional<std::int64_t> readyRestSeconds;
    std::optional<std::int64_t> readyWindows;
    bool thumbnailAccessRequested = false;
    SoundLevels volumes;
    // The desktop: notifications on, seconds without input before a focus window pauses itself (0: never),
    // staying in the panel when the window closes during a session.
    std::optional<bool> notifications;
    std::optional<std::int64_t> awayAfterSeconds;
    std::optional<bool> keepInPanel;
    // Offering five more minutes near the end of focus (the button, the panel entry, the notification).
    std::optional<bool> offerExtend;
    // Music players paused while a rest runs, and played again when it ends.
    std::optional<bool> musicFollowsSegments;
    // The desktop's own do-not-disturb held while focus runs.
    std::optional<bool> doNotDisturb;
    // Pausing a focus window while the computer sleeps.
    std::optional<bool> pauseOnSuspend;
    // Words that make any window off task when its title holds them.
    std::vector<std::string> distractions;
};

// What the desktop keys mean when a document does not give them.
inline constexpr bool kDefaultNotifications = true;
inline constexpr std::int64_t kDefaultAwayAfterSeconds = 180;
inline constexpr bool kDefaultKeepInPanel = true;
inline constexpr bool kDefaultOfferExtend = true;
inline constexpr bool kDefaultMusicFollowsSegments = false;
inline constexpr bool kDefaultDoNotDisturb = true;
inline constexpr bool kDefaultPauseOnSuspend = true;
// The longest away threshold a document may give; a larger count reads as missing.
inline constexpr std::int64_t kMaxAwayAfterSeconds = 24 * 3600;

// Reads every key; the older "idleFocusMinutes"/"idleRestMinutes" stand in for missing seconds keys. Never fails.
SettingsDocument settingsFromJson(const Json& document);
// The document in written key order; the volumes always as reals, the minute keys never written.
Json settingsToJson(const SettingsDocument& settings);

}  // namespace pestrel
