/*
 * Reads and writes the settings document and its parts (focus windows, rest intervals, streams and
 * saved timers) as JSON, and converts local date-times to and from ISO-8601 text and QDateTime.
 * settingsFromJson starts from the defaults and takes each key only when its type and range are
 * right, so one bad key never loses the others. Inside a focus window, a bad required field throws
 * PrefsFormatError. segmentFromJson and savedTimersFromJson catch it and drop that one item, while
 * streamFromJson drops the whole stream when any segment fails. A LocalDateTime counts
 * microseconds of local wall time from the epoch, as if it were UTC, and is split into a calendar
 * day and a time of day by floor division.
 */
#include "store/timer_prefs.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>
#include <utility>

namespace pestrel {

namespace {

using namespace std::chrono;

constexpr std::int64_t kMicrosPerSecond = 1'000'000;
constexpr std::int64_t kMicrosPerMinute = 60 * kMicrosPerSecond;
constexpr std::int64_t kMicrosPerDay = 86'400 * kMicrosPerSecond;

// A whole count of `unit` microseconds as a Duration, or nothing when it does not fit.
std::optional<Duration> scaledDuration(std::int64_t count, std::int64_t unit) {
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    // The limit is checked before multiplying so the product cannot overflow. With minutes (unit
    // 60,000,000), the largest count allowed is INT64_MAX / 60,000,000 = 153,722,867,280. Negative
    // counts get the same limit.
    if (count > max / unit || count < -(max / unit)) return std::nullopt;
    return Duration(count * unit);
}

// The value under `key` when it is a JSON integer that fits a signed 64-bit count.
std::optional<std::int64_t> integerAt(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number_integer()) return std::nullopt;
    // As in the record reader: a value held as unsigned above INT64_MAX is refused and never
    // wrapped to a negative count.
    if (it->is_number_unsigned() && it->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
        return std::nullopt;
    return it->get<std::int64_t>();
}

// Points into `object`; nothing is copied.
const std::string* stringAt(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
}

// Missing or null gives nothing; a string gives itself; anything else is a format error.
std::optional<std::string> optionalSoundAt(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return std::nullopt;
    if (!it->is_string()) throw PrefsFormatError(std::string("\"") + key + "\" is not a string");
    return it->get<std::string>();
}

// Truncates toward zero, so 90 seconds is written as 1 minute; any part below a whole minute is
// lost when written.
std::int64_t wholeMinutes(Duration duration) {
    return duration.count() / kMicrosPerMinute;
}

// Reads exactly `width` decimal digits at `pos`.
bool digits(std::string_view text, std::size_t pos, std::size_t width, int& out) {
    // The range is checked before any character is read, so a short text fails cleanly. A sign or
    // space counts as a non-digit.
    if (pos + width > text.size()) return false;
    out = 0;
    for (std::size_t i = pos; i < pos + width; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        out = out * 10 + (text[i] - '0');
    }
    return true;
}

// The calendar date of a local date-time and the microseconds into that day.
std::pair<year_month_day, std::int64_t> splitDay(LocalDateTime time) {
    const std::int64_t us = time.microsecondsSinceEpoch;
    // Floor division keeps times before the epoch on the previous day. For us = -1: dayCount =
    // -((1 - 1) / D) - 1 = -1, and the time in day is -1 + D, the last microsecond of that day.
    const std::int64_t dayCount = us >= 0 ? us / kMicrosPerDay : -((-us - 1) / kMicrosPerDay) - 1;
    return {year_month_day{sys_days{days{dayCount}}}, us - dayCount * kMicrosPerDay};
}

std::int64_t dayStart(const year_month_day& date) {
    return std::int64_t(sys_days{date}.time_since_epoch().count()) * kMicrosPerDay;
}

// The seconds key wins. The minutes key is read only when the seconds key gives nothing; for
// example, 25 minutes gives 1500 seconds.
std::optional<std::int64_t> readReadySeconds(const Json& document, const char* secondsKey, const char* minutesKey) {
    // A count that cannot be held as a microsecond duration, or a negative one, is as unusable as a string: read it
    // as missing.
    if (const auto seconds = integerAt(document, secondsKey);
        seconds && *seconds >= 0 && scaledDuration(*seconds, kMicrosPerSecond))
        return seconds;
    if (const auto minutes = integerAt(document, minutesKey);
        minutes && *minutes >= 0 && scaledDuration(*minutes, kMicrosPerMinute))
        return *minutes * 60;
    return std::nullopt;
}

std::optional<bool> booleanAt(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_boolean()) return std::nullopt;
    return it->get<bool>();
}

double readVolume(const Json& document, const char* key) {
    const auto it = document.find(key);
    // Any JSON number, integer or real, is read as a double. A missing key or a non-number gives
    // 1.0.
    return it != document.end() && it->is_number() ? it->get<double>() : 1.0;
}

}  // namespace

// ---- Local date-times ------------------------------------------------------------------------------------

std::string formatIsoLocal(LocalDateTime time) {
    // Milliseconds are always written; three more digits follow only when there are microseconds
    // left over. For example, a fraction of 345678 µs writes ".345" and then "678", while one of
    // 345000 µs writes only ".345".
    const auto [date, inDay] = splitDay(time);
    const auto secondsInDay = inDay / kMicrosPerSecond;
    const auto fraction = inDay % kMicrosPerSecond;
    std::array<char, 48> buffer{};
    int n = std::snprintf(buffer.data(), buffer.size(), "%04d-%02u-%02uT%02d:%02d:%02d.%03d", int(date.year()),
                          unsigned(date.month()), unsigned(date.day()), int(secondsInDay / 3600),
                          int(secondsInDay / 60 % 60), int(secondsInDay % 60), int(fraction / 1000));
    if (fraction % 1000 != 0)
        n += std::snprintf(buffer.data() + n, buffer.size() - std::size_t(n), "%03d", int(fraction % 1000));
    return std::string(buffer.data(), std::size_t(n));
}

std::optional<LocalDateTime> parseIsoLocal(std::string_view text) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    // The date part is required and must be a real calendar date: a 30th of February parses as
    // digits but fails date.ok().
    if (!digits(text, 0, 4, y) || text.size() < 10 || text[4] != '-' || !digits(text, 5, 2, mo) || text[7] != '-' ||
        !digits(text, 8, 2, d))
        return std::nullopt;
    const year_month_day date{year{y}, month{unsigned(mo)}, day{unsigned(d)}};
    if (!date.ok()) return std::nullopt;
    std::int64_t micros = 0;
    std::size_t pos = 10;
    // A date alone means midnight. After 'T' or a space, HH:MM is required, the seconds are
    // optional, and a fraction may follow only the seconds.
    if (pos < text.size()) {
        if ((text[pos] != 'T' && text[pos] != ' ') || !digits(text, pos + 1, 2, h) || text.size() < pos + 6 ||
            text[pos + 3] != ':' || !digits(text, pos + 4, 2, mi))
            return std::nullopt;
        pos += 6;
        if (pos < text.size() && text[pos] == ':') {
            if (!digits(text, pos + 1, 2, s)) return std::nullopt;
            pos += 3;
            if (pos < text.size() && text[pos] == '.') {
                ++pos;
                const std::size_t start = pos;
                // The first fraction digit is worth 100000 µs, so ".5" gives 500000 and ".123456"
                // gives 123456. Digits past the sixth get a scale of 0 and add nothing.
                std::int64_t scale = 100'000;
                for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos, scale /= 10)
                    micros += (text[pos] - '0') * scale;
                if (pos == start) return std::nullopt;
            }
        }
        // Trailing text fails the parse, including a zone suffix such as "Z" or an offset, and so
        // does a second of 60.
        if (pos != text.size() || h > 23 || mi > 59 || s > 59) return std::nullopt;
    }
    return LocalDateTime{dayStart(date) + (h * 3600 + mi * 60 + s) * kMicrosPerSecond + micros};
}

QDateTime toQDateTime(LocalDateTime time) {
    // Only millisecond precision reaches Qt; the microseconds below it are dropped.
    const auto [date, inDay] = splitDay(time);
    return QDateTime(QDate(int(date.year()), int(unsigned(date.month())), int(unsigned(date.day()))),
                     QTime::fromMSecsSinceStartOfDay(int(inDay / 1000)), Qt::LocalTime);
}

LocalDateTime fromQDateTime(const QDateTime& time) {
    // Converts to local time first, so a UTC QDateTime yields the local wall time.
    const QDateTime local = time.toLocalTime();
    const QDate date = local.date();
    const year_month_day ymd{year{date.year()}, month{unsigned(date.month())}, day{unsigned(date.day())}};
    return LocalDateTime{dayStart(ymd) + std::int64_t(local.time().msecsSinceStartOfDay()) * 1000};
}

LocalDateTime currentLocalDateTime() {
    // Adds the UTC offset Qt reports for this instant to the UTC microseconds. The result is the
    // local wall time counted as if it were UTC, the form splitDay expects.
    const std::int64_t utc = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    const auto offset = QDateTime::fromMSecsSinceEpoch(utc / 1000).offsetFromUtc();
    return LocalDateTime{utc + std::int64_t(offset) * kMicrosPerSecond};
}

// ---- Segment model codec ---------------------------------------------------------------------------------

std::vector<std::string> phrasesAt(const Json& object, const char* key) {
    // Keeps at most kMaxTitlePhrases entries. Non-strings, texts over kMaxTitlePhraseBytes and
    // whitespace-only texts are skipped and do not count toward that limit. A missing key or a
    // non-array gives an empty list.
    std::vector<std::string> phrases;
    const auto it = object.find(key);
    if (it == object.end() || !it->is_array()) return phrases;
    for (const Json& element : *it) {
        if (phrases.size() == kMaxTitlePhrases) break;
        if (!element.is_string()) continue;
        const auto& text = element.get_ref<const std::string&>();
        if (text.size() > kMaxTitlePhraseBytes || text.find_first_not_of(" \t\n\r") == std::string::npos) continue;
        phrases.push_back(text);
    }
    return phrases;
}

Json focusWindowToJson(const FocusWindow& window) {
    Json object = Json::object();
    object["name"] = window.name;
    // Stored in whole minutes, so a duration below a minute in length is written as 0.
    object["minutes"] = wholeMinutes(window.duration);
    object["mode"] = std::string(feedbackModeName(window.mode));
    if (window.tickSound) object["tickSound"] = *window.tickSound;
    if (window.alarmSound) object["alarmSound"] = *window.alarmSound;
    // Written only when there are some: a timer without them reads the same in releases that know no task words.
    if (!window.taskWords.empty()) object["taskWords"] = window.taskWords;
    return object;
}

FocusWindowRef focusWindowFromJson(const Json& object) {
    // Throws on the first bad required field. The sound keys may be missing or null, but when
    // present they must be strings. The task words never fail; bad ones are filtered out by
    // phrasesAt.
    if (!object.is_object()) throw PrefsFormatError("focus window is not an object");
    const std::string* name = stringAt(object, "name");
    if (!name) throw PrefsFormatError("\"name\" is not a string");
    const auto minutes = integerAt(object, "minutes");
    const auto duration = minutes ? scaledDuration(*minutes, kMicrosPerMinute) : std::nullopt;
    if (!duration) throw PrefsFormatError("\"minutes\" is not a whole number of minutes");
    const std::string* modeName = stringAt(object, "mode");
    const auto mode = modeName ? feedbackModeFromName(*modeName) : std::nullopt;
    if (!mode) throw PrefsFormatError("\"mode\" is not a feedback mode");
    return makeFocusWindow({*name, *duration, *mode, optionalSoundAt(object, "tickSound"),
                            optionalSoundAt(object, "alarmSound"), phrasesAt(object, "taskWords")});
}

Json segmentToJson(const Segment& segment) {
    Json object = Json::object();
    if (const auto* window = asFocusWindow(segment))
        object["focus"] = focusWindowToJson(**window);
    else
        object["restMinutes"] = wholeMinutes(segmentDuration(segment));
    return object;
}

std::optional<Segment> segmentFromJson(const Json& object) {
    if (!object.is_object()) return std::nullopt;
    // A "focus" object that fails yields nothing and does not fall back to "restMinutes". A
    // "focus" key that is not an object is ignored, and the object is then read as a rest
    // interval.
    if (const auto focus = object.find("focus"); focus != object.end() && focus->is_object()) {
        try {
            return Segment{focusWindowFromJson(*focus)};
        } catch (const PrefsFormatError&) {
            return std::nullopt;
        }
    }
    const auto minutes = integerAt(object, "restMinutes");
    const auto duration = minutes ? scaledDuration(*minutes, kMicrosPerMinute) : std::nullopt;
    if (!duration) return std::nullopt;
    return Segment{makeRestInterval(*duration)};
}

Json streamToJson(const SessionStream& stream) {
    Json segments = Json::array();
    for (const Segment& segment : stream.segments) segments.push_back(segmentToJson(segment));
    Json object = Json::object();
    object["name"] = stream.name;
    object["segments"] = std::move(segments);
    if (!stream.taskWords.empty()) object["taskWords"] = stream.taskWords;
    return object;
}

SessionStreamRef streamFromJson(const Json& value) {
    // Gives nullptr on any problem: a single unreadable segment loses the whole stream. The stream
    // must also begin and end with a focus window. A missing name becomes "Stream".
    if (!value.is_object()) return nullptr;
    const auto segments = value.find("segments");
    if (segments == value.end() || !segments->is_array()) return nullptr;
    std::vector<Segment> read;
    for (const Json& element : *segments) {
        auto segment = segmentFromJson(element);
        if (!segment) return nullptr;
        read.push_back(std::move(*segment));
    }
    if (read.empty() || segmentKind(read.front()) != SegmentKind::focus ||
        segmentKind(read.back()) != SegmentKind::focus)
        return nullptr;
    const std::string* name = stringAt(value, "name");
    return std::make_shared<const SessionStream>(
        SessionStream{name ? *name : "Stream", std::move(read), phrasesAt(value, "taskWords")});
}

Json savedTimerEntryToJson(const SavedTimerEntry& entry) {
    Json object = focusWindowToJson(*entry.window);
    // The focus window's keys plus the last-use time, in the same object.
    if (entry.lastUsedAt) object["lastUsedAtIso"] = formatIsoLocal(*entry.lastUsedAt);
    return object;
}

SavedTimerEntry savedTimerEntryFromJson(const Json& object) {
    SavedTimerEntry entry{focusWindowFromJson(object), std::nullopt};
    // A time that does not parse leaves lastUsedAt empty instead of failing the timer.
    if (const std::string* iso = stringAt(object, "lastUsedAtIso")) entry.lastUsedAt = parseIsoLocal(*iso);
    return entry;
}

Json savedTimersToJson(const std::vector<SavedTimerEntry>& entries) {
    Json array = Json::array();
    for (const SavedTimerEntry& entry : entries) array.push_back(savedTimerEntryToJson(entry));
    return array;
}

std::vector<SavedTimerEntry> savedTimersFromJson(const Json& value) {
    std::vector<SavedTimerEntry> entries;
    // A non-array gives no timers. The loop keeps every readable entry in order.
    if (!value.is_array()) return entries;
    for (const Json& element : value) {
        try {
            entries.push_back(savedTimerEntryFromJson(element));
        } catch (const PrefsFormatError&) {
            // An unreadable timer is skipped alone.
        }
    }
    return entries;
}

// ---- The whole document ----------------------------------------------------------------------------------

SettingsDocument settingsFromJson(const Json& document) {
    SettingsDocument settings;
    // A non-object document gives the defaults of SettingsDocument unchanged.
    if (!document.is_object()) return settings;
    if (const auto it = document.find("savedTimers"); it != document.end())
        settings.savedTimers = savedTimersFromJson(*it);
    if (const auto it = document.find("savedStream"); it != document.end()) settings.savedStream = streamFromJson(*it);
    settings.readyFocusSeconds = readReadySeconds(document, "idleFocusSeconds", "idleFocusMinutes");
    settings.readyRestSeconds = readReadySeconds(document, "idleRestSeconds", "idleRestMinutes");
    // Held to the range the count dialog offers: a huge count would build that many segments at every start.
    if (const auto windows = integerAt(document, "idleWindows"))
        settings.readyWindows = std::clamp<std::int64_t>(*windows, kMinReadyWindows, kMaxReadyWindows);
    if (const auto it = document.find("thumbnailAccessRequested"); it != document.end() && it->is_boolean())
        settings.thumbnailAccessRequested = it->get<bool>();
    settings.volumes = SoundLevels(readVolume(document, "vol.master"), readVolume(document, "vol.tick"),
                                   readVolume(document, "vol.alarm"), readVolume(document, "vol.voice"),
                                   readVolume(document, "vol.sfx"));
    settings.notifications = booleanAt(document, "notifications");
    // A value outside 0..kMaxAwayAfterSeconds is ignored, which leaves the setting unset. The
    // window count above is clamped instead.
    if (const auto seconds = integerAt(document, "awayAfterSeconds");
        seconds && *seconds >= 0 && *seconds <= kMaxAwayAfterSeconds)
        settings.awayAfterSeconds = seconds;
    settings.keepInPanel = booleanAt(document, "keepInPanel");
    settings.offerExtend = booleanAt(document, "offerExtend");
    settings.musicFollowsSegments = booleanAt(document, "musicFollowsSegments");
    settings.doNotDisturb = booleanAt(document, "doNotDisturb");
    settings.pauseOnSuspend = booleanAt(document, "pauseOnSuspend");
    settings.distractions = phrasesAt(document, "distractions");
    return settings;
}

Json settingsToJson(const SettingsDocument& settings) {
    Json document = Json::object();
    // savedTimers, savedStream (null when there is none), thumbnailAccessRequested and the five
    // volumes are always written. Each optional key is written only when set, so a key that was
    // absent when read stays absent after a save.
    document["savedTimers"] = savedTimersToJson(settings.savedTimers);
    document["savedStream"] = settings.savedStream ? streamToJson(*settings.savedStream) : Json(nullptr);
    if (settings.readyFocusSeconds) document["idleFocusSeconds"] = *settings.readyFocusSeconds;
    if (settings.readyRestSeconds) document["idleRestSeconds"] = *settings.readyRestSeconds;
    if (settings.readyWindows) document["idleWindows"] = *settings.readyWindows;
    document["thumbnailAccessRequested"] = settings.thumbnailAccessRequested;
    // Stored as reals even when whole: 1.0 stays 1.0.
    document["vol.master"] = settings.volumes.master();
    document["vol.tick"] = settings.volumes.tick();
    document["vol.alarm"] = settings.volumes.alarm();
    document["vol.voice"] = settings.volumes.voice();
    document["vol.sfx"] = settings.volumes.sfx();
    // Written only once chosen, like the ready-row keys: a document from before they existed stays as it was.
    if (settings.notifications) document["notifications"] = *settings.notifications;
    if (settings.awayAfterSeconds) document["awayAfterSeconds"] = *settings.awayAfterSeconds;
    if (settings.keepInPanel) document["keepInPanel"] = *settings.keepInPanel;
    if (settings.offerExtend) document["offerExtend"] = *settings.offerExtend;
    if (settings.musicFollowsSegments) document["musicFollowsSegments"] = *settings.musicFollowsSegments;
    if (settings.doNotDisturb) document["doNotDisturb"] = *settings.doNotDisturb;
    if (settings.pauseOnSuspend) document["pauseOnSuspend"] = *settings.pauseOnSuspend;
    if (!settings.distractions.empty()) document["distractions"] = settings.distractions;
    return document;
}

}  // namespace pestrel
