#pragma once

// What the Wayland backends do alike with the windows a compositor reports, whatever the report looks like: how
// much of its text and how many windows they keep.

#include "host/text_cut.h"

#include <QString>

#include <cstddef>
#include <cstring>
#include <string>

namespace pestrel {

// Titles, application ids, names and file names longer than this are cut, between characters.
inline constexpr std::size_t kMaxReportedBytes = 4096;
// More windows than any session has; reports beyond it are refused rather than kept.
inline constexpr std::size_t kMaxWindows = 4096;

// Reported text as kept: at most kMaxReportedBytes bytes of UTF-8. A null `text` is empty.
inline std::string reportedText(const QString& text) {
    return cutUtf8(text.toStdString(), kMaxReportedBytes);
}
inline std::string reportedText(const char* text) {
    // One byte past the limit tells whether the cut falls inside a character.
    return text ? cutUtf8(std::string(text, strnlen(text, kMaxReportedBytes + 1)), kMaxReportedBytes) : std::string();
}

}  // namespace pestrel
