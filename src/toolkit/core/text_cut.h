#pragma once

// Text from outside cut to a byte limit between characters: the window-system backends keep titles, ids and names
// no longer than they can trust, and the store keeps imported names and labels no longer than it can show. A cut
// must not leave half a UTF-8 sequence at the end; cut between code points, UTF-8 that was valid stays valid, and
// as UTF-16 (QString) it never ends in half a surrogate pair. Standard library only, so that every backend can use
// it, whatever it links.

#include <cstddef>
#include <string>

namespace pestrel {

// `text` when it has at most `maxBytes` bytes; else its first `maxBytes` bytes, less the start of a character that
// the cut would split. Reads bytes only: text that is not UTF-8 is cut before a byte that would continue a sequence.
inline std::string cutUtf8(std::string text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    std::size_t end = maxBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
    return text;
}

}  // namespace pestrel
