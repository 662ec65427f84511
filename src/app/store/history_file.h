#pragma once

// The text of "sessions.json": a JSON array of session-record objects.
//
// Reading splits the array into its elements and keeps each element's own text, so a write can put back, byte for
// byte, every element it could not read as a record. Flat record objects are read directly from the text; any
// other element goes through the general JSON parser. The text is accepted exactly when it is one valid JSON
// array whose elements nest no deeper than kMaxJsonDepth.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/session_record.h"

namespace pestrel {

struct HistoryElement {
    std::string_view text;                // the element as stored
    std::optional<SessionRecord> record;  // what it holds when it is a readable record
};

// The elements of a history text in stored order, or nothing when the text is not one valid JSON array.
// The views point into `text`.
std::optional<std::vector<HistoryElement>> parseHistory(std::string_view text);

// Hands each element of a history text to `visit` in stored order, as parseHistory reads them, without keeping
// them; whether the text is one valid JSON array. When it is not, the elements visited before that was found out
// are to be disregarded.
using HistoryVisitor = std::function<void(std::string_view text, std::optional<SessionRecord>&& record)>;
bool visitHistory(std::string_view text, const HistoryVisitor& visit);

// A compact JSON array of the given element texts, in order.
std::string joinHistory(const std::vector<std::string_view>& elements);
// The length in bytes of joinHistory(elements).
std::size_t joinedSize(const std::vector<std::string_view>& elements);

}  // namespace pestrel
