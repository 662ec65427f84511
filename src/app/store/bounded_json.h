#pragma once

// JSON from files that anyone may have written. nlohmann's parser keeps its own stack, but copying or comparing a
// parsed value recurses once per level, so a document nested a few hundred thousand levels deep would overflow the
// stack long after it was read. Such text is refused before it is parsed.

#include <cstddef>
#include <string_view>

#include "store/timer_prefs.h"

namespace pestrel {

// No document this application writes nests deeper than a handful of levels.
inline constexpr std::size_t kMaxJsonDepth = 64;

// Whether the arrays and objects of `text` nest at most `maxDepth` deep. Brackets inside strings do not count.
// Says nothing about whether the text is valid JSON.
bool jsonNestingWithin(std::string_view text, std::size_t maxDepth = kMaxJsonDepth);

// `text` parsed as one JSON value, or a discarded value (is_discarded()) when it is not valid JSON (a NUL byte
// anywhere included) or nests deeper than kMaxJsonDepth.
Json parseBoundedJson(std::string_view text);

}  // namespace pestrel
