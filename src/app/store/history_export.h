#pragma once

// The history in the forms it leaves the app in: CSV for spreadsheets, and the stored JSON array.

#include <optional>
#include <string>
#include <vector>

#include "store/session_record.h"

namespace pestrel {

// The file formats an export can take.
enum class ExportFormat { csv, json };

// What an import did with the records of a file.
struct ImportSummary {
    int added = 0;
    int alreadyPresent = 0;  // their id was in the history already (or earlier in the same file)
    int unreadable = 0;      // not a complete record, or one whose values cannot be right
};

// The CSV columns, in order.
inline constexpr const char* kCsvHeader = "id,name,label,scorePercent,focusWindows,focusSeconds,completedAt";

// A CSV document of `records`: the header row, then one row per record, lines ending in CRLF. Fields holding a
// comma, a quotation mark or a line break are quoted, with quotation marks doubled. Focus time is in seconds with
// three decimals; completedAt is the stored ISO-8601 local time. A name or label that a spreadsheet would run as a
// formula (it starts with =, +, -, @, a tab or a carriage return) is written with a leading apostrophe, so it
// opens as text.
std::string historyToCsv(const std::vector<SessionRecord>& records);

// One CSV field as written by historyToCsv.
std::string csvField(const std::string& value);

// Whether an imported record holds values the app can show: an id, a readable completion time, a score from
// 0 to 100 and counts that are not negative.
bool isImportable(const SessionRecord& record);

// The record an import adds for `record` as read from a file: nothing when it is not importable; else the record
// with its texts cut to kMaxRecordTextBytes and a focus time beyond kMaxFocusDurationMs brought down to it, so
// that the session is kept with everything else it says.
std::optional<SessionRecord> importedRecord(const SessionRecord& record);

}  // namespace pestrel
