#include "store/bounded_json.h"

#include <nlohmann/json.hpp>

namespace pestrel {

bool jsonNestingWithin(std::string_view text, std::size_t maxDepth) {
    std::size_t depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                ++i;  // the escaped character, a quote included, ends nothing
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        switch (c) {
        case '"': inString = true; break;
        case '[':
        case '{':
            if (++depth > maxDepth) return false;
            break;
        case ']':
        case '}':
            // Unbalanced closers make the text invalid; the parser says so.
            if (depth > 0) --depth;
            break;
        default: break;
        }
    }
    return true;
}

Json parseBoundedJson(std::string_view text) {
    // The parser takes a NUL byte for the end of the input and would accept "5\0garbage" as 5. JSON has no place
    // for a raw NUL, not even inside a string.
    if (text.find('\0') != std::string_view::npos || !jsonNestingWithin(text)) return Json(Json::value_t::discarded);
    return Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
}

}  // namespace pestrel
