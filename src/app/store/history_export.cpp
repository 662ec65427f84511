/*
 * Turns stored session records into CSV text and checks records read back from a file.
 * historyToCsv writes the header and then one CRLF-ended row per record, passing text fields
 * through csvField and focus time through seconds. importedRecord accepts only what isImportable
 * passes, then trims it.
 */
#include "store/history_export.h"

#include <cinttypes>
#include <cstdio>

#include "store/timer_prefs.h"

namespace pestrel {

namespace {

bool startsLikeFormula(const std::string& value) {
    if (value.empty()) return false;
    const char c = value.front();
    return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r';
}

std::string seconds(std::int64_t ms) {
    char text[32];
    const char* sign = ms < 0 ? "-" : "";
    // Negating in unsigned arithmetic keeps INT64_MIN from overflowing; for example, -1500 gives a
    // magnitude of 1500, which prints as "-1.500".
    const std::uint64_t magnitude = ms < 0 ? 0 - std::uint64_t(ms) : std::uint64_t(ms);
    std::snprintf(text, sizeof text, "%s%" PRIu64 ".%03" PRIu64, sign, magnitude / 1000, magnitude % 1000);
    return text;
}

}  // namespace

std::string csvField(const std::string& value) {
    // The apostrophe is added before quoting, so a value like "=a,b" becomes "'=a,b" and is then
    // wrapped in quotes.
    std::string text = startsLikeFormula(value) ? "'" + value : value;
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

std::string historyToCsv(const std::vector<SessionRecord>& records) {
    std::string out = kCsvHeader;
    out += "\r\n";
    // The reserve of 96 bytes per row is only a size hint; longer rows still append correctly.
    out.reserve(out.size() + records.size() * 96);
    for (const SessionRecord& r : records) {
        out += csvField(r.id);
        out += ',';
        out += csvField(r.name);
        out += ',';
        out += csvField(r.label);
        out += ',';
        out += std::to_string(r.scorePercent);
        out += ',';
        out += std::to_string(r.focusWindows);
        out += ',';
        out += seconds(r.totalFocusDuration);
        out += ',';
        out += csvField(r.completedAt);
        out += "\r\n";
    }
    return out;
}

bool isImportable(const SessionRecord& record) {
    return !record.id.empty() && record.scorePercent >= 0 && record.scorePercent <= 100 && record.focusWindows >= 0 &&
           record.totalFocusDuration >= 0 && parseIsoLocal(record.completedAt).has_value();
}

std::optional<SessionRecord> importedRecord(const SessionRecord& record) {
    if (!isImportable(record)) return std::nullopt;
    return record.withTextsCut().withFiguresInRange();
}

}  // namespace pestrel
