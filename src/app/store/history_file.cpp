#include "store/history_file.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>

#include "store/bounded_json.h"

namespace pestrel {

namespace {

constexpr bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
constexpr bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

struct Cursor {
    std::string_view text;
    std::size_t pos = 0;

    bool at(char c) const { return pos < text.size() && text[pos] == c; }
    void skipSpace() {
        while (pos < text.size() && isSpace(text[pos])) ++pos;
    }
};

// Length of the well-formed UTF-8 sequence of two to four bytes at `i`, or 0.
std::size_t utf8Sequence(std::string_view s, std::size_t i) {
    const auto byte = [&](std::size_t k) { return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0u; };
    const auto cont = [&](std::size_t k, unsigned lo = 0x80, unsigned hi = 0xBF) {
        return byte(k) >= lo && byte(k) <= hi;
    };
    const unsigned lead = byte(0);
    if (lead >= 0xC2 && lead <= 0xDF) return cont(1) ? 2 : 0;
    if (lead == 0xE0) return cont(1, 0xA0) && cont(2) ? 3 : 0;
    if (lead == 0xED) return cont(1, 0x80, 0x9F) && cont(2) ? 3 : 0;  // no surrogates
    if (lead >= 0xE1 && lead <= 0xEF) return cont(1) && cont(2) ? 3 : 0;
    if (lead == 0xF0) return cont(1, 0x90) && cont(2) && cont(3) ? 4 : 0;
    if (lead >= 0xF1 && lead <= 0xF3) return cont(1) && cont(2) && cont(3) ? 4 : 0;
    if (lead == 0xF4) return cont(1, 0x80, 0x8F) && cont(2) && cont(3) ? 4 : 0;
    return 0;
}

// Whether any of the eight bytes of `word` is a quote, a backslash, a control character or not ASCII: a byte a
// string's plain run of ASCII stops at. May also say so when such a byte comes before another one (a borrow
// carries over), never when there is none.
constexpr bool endsAsciiRun(std::uint64_t word) {
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    constexpr std::uint64_t kHighs = 0x8080808080808080;
    const auto zeroByte = [](std::uint64_t v) { return (v - kOnes) & ~v; };
    return ((zeroByte(word ^ (kOnes * '"')) | zeroByte(word ^ (kOnes * '\\')) | ((word - kOnes * 0x20) & ~word) |
             word) &
            kHighs) != 0;
}

// A string without escapes at the cursor, as its content; false (cursor unmoved) for anything else.
bool plainString(Cursor& c, std::string_view& out) {
    if (!c.at('"')) return false;
    const char* data = c.text.data();
    for (std::size_t i = c.pos + 1; i < c.text.size();) {
        // Runs of plain ASCII eight bytes at a time; the byte that ends one is looked at below.
        for (std::uint64_t word = 0; i + sizeof word <= c.text.size(); i += sizeof word) {
            std::memcpy(&word, data + i, sizeof word);
            if (endsAsciiRun(word)) break;
        }
        if (i >= c.text.size()) break;
        const auto ch = static_cast<unsigned char>(c.text[i]);
        if (ch == '"') {
            out = c.text.substr(c.pos + 1, i - c.pos - 1);
            c.pos = i + 1;
            return true;
        }
        if (ch == '\\' || ch < 0x20) return false;
        if (ch < 0x80) {
            ++i;
            continue;
        }
        const std::size_t n = utf8Sequence(c.text, i);
        if (n == 0) return false;
        i += n;
    }
    return false;
}

// A JSON integer (no fraction, no exponent) that fits 64 bits; false (cursor unmoved) for anything else.
bool plainInteger(Cursor& c, std::int64_t& out) {
    std::size_t i = c.pos;
    const bool negative = c.at('-');
    if (negative) ++i;
    if (i >= c.text.size() || !isDigit(c.text[i])) return false;
    std::uint64_t magnitude = 0;
    const std::uint64_t limit = std::uint64_t(std::numeric_limits<std::int64_t>::max()) + (negative ? 1 : 0);
    if (c.text[i] == '0') {
        ++i;
    } else {
        for (; i < c.text.size() && isDigit(c.text[i]); ++i) {
            const auto digit = std::uint64_t(c.text[i] - '0');
            if (magnitude > (limit - digit) / 10) return false;
            magnitude = magnitude * 10 + digit;
        }
    }
    if (i < c.text.size() && (isDigit(c.text[i]) || c.text[i] == '.' || c.text[i] == 'e' || c.text[i] == 'E'))
        return false;
    out = negative ? std::int64_t(0 - magnitude) : std::int64_t(magnitude);
    c.pos = i;
    return true;
}

// A record object with the seven keys once each, plain strings and integers that fit, and nothing else.
// Anything else (cursor unmoved) is left to the general parser, which also decides whether it is valid JSON.
std::optional<SessionRecord> plainRecord(Cursor& c) {
    static constexpr std::array<std::string_view, 7> kKeys = {
        "id", "name", "label", "scorePercent", "focusWindows", "totalFocusDuration", "completedAt"};
    std::array<std::string_view, 7> texts{};
    std::array<std::int64_t, 7> numbers{};
    unsigned seen = 0;
    std::size_t count = 0;  // of the keys seen
    Cursor r = c;
    if (!r.at('{')) return std::nullopt;
    ++r.pos;
    r.skipSpace();
    for (;;) {
        std::string_view key;
        if (!plainString(r, key)) return std::nullopt;
        r.skipSpace();
        if (!r.at(':')) return std::nullopt;
        ++r.pos;
        r.skipSpace();
        // The keys come in the order this application writes them, as a rule.
        std::size_t k = count++;
        if (k >= kKeys.size() || kKeys[k] != key) {
            k = 0;
            while (k < kKeys.size() && kKeys[k] != key) ++k;
        }
        if (k == kKeys.size() || (seen & (1u << k)) != 0) return std::nullopt;
        seen |= 1u << k;
        const bool integer = k >= 3 && k <= 5;
        if (integer ? !plainInteger(r, numbers[k]) : !plainString(r, texts[k])) return std::nullopt;
        r.skipSpace();
        if (r.at('}')) break;
        if (!r.at(',')) return std::nullopt;
        ++r.pos;
        r.skipSpace();
    }
    ++r.pos;
    constexpr auto intMax = std::numeric_limits<int>::max();
    constexpr auto intMin = std::numeric_limits<int>::min();
    if (seen != 0x7F || numbers[3] < intMin || numbers[3] > intMax || numbers[4] < intMin || numbers[4] > intMax)
        return std::nullopt;
    c = r;
    return SessionRecord{std::string(texts[0]), std::string(texts[1]), std::string(texts[2]),
                         int(numbers[3]),       int(numbers[4]),       numbers[5],
                         std::string(texts[6])};
}

// Moves past one JSON value without judging it, so that the general parser can be given exactly its text.
bool skipValue(Cursor& c) {
    const std::size_t start = c.pos;
    std::size_t depth = 0;
    while (c.pos < c.text.size()) {
        const char ch = c.text[c.pos];
        if (ch == '"') {
            for (++c.pos; c.pos < c.text.size() && c.text[c.pos] != '"'; ++c.pos)
                if (c.text[c.pos] == '\\') ++c.pos;
            if (c.pos >= c.text.size()) return false;
            ++c.pos;
        } else if (ch == '{' || ch == '[') {
            ++depth;
            ++c.pos;
        } else if (ch == '}' || ch == ']') {
            if (depth == 0) break;
            --depth;
            ++c.pos;
        } else if (depth == 0 && (ch == ',' || isSpace(ch))) {
            break;
        } else {
            ++c.pos;
        }
        if (depth == 0 && (ch == '"' || ch == '}' || ch == ']')) break;
    }
    return depth == 0 && c.pos > start;
}

}  // namespace

bool visitHistory(std::string_view text, const HistoryVisitor& visit) {
    Cursor c{text};
    if (text.substr(0, 3) == "\xEF\xBB\xBF") c.pos = 3;  // a byte-order mark is allowed at the start
    c.skipSpace();
    if (!c.at('[')) return false;
    ++c.pos;
    c.skipSpace();
    if (c.at(']')) {
        ++c.pos;
    } else {
        for (;;) {
            const std::size_t start = c.pos;
            std::optional<SessionRecord> record = plainRecord(c);
            if (!record) {
                // The general parser passes over a byte-order mark at the start of what it is given, which is not
                // JSON anywhere but at the start of the file.
                if (c.at('\xEF') || !skipValue(c)) return false;
                const Json value = parseBoundedJson(text.substr(start, c.pos - start));
                if (value.is_discarded()) return false;
                record = SessionRecord::fromJson(value);
            }
            visit(text.substr(start, c.pos - start), std::move(record));
            c.skipSpace();
            if (c.at(']')) {
                ++c.pos;
                break;
            }
            if (!c.at(',')) return false;
            ++c.pos;
            c.skipSpace();
        }
    }
    c.skipSpace();
    return c.pos == text.size();
}

std::optional<std::vector<HistoryElement>> parseHistory(std::string_view text) {
    std::vector<HistoryElement> elements;
    const bool valid = visitHistory(text, [&](std::string_view element, std::optional<SessionRecord>&& record) {
        elements.push_back({element, std::move(record)});
    });
    if (!valid) return std::nullopt;
    return elements;
}

std::size_t joinedSize(const std::vector<std::string_view>& elements) {
    std::size_t size = 2 + (elements.empty() ? 0 : elements.size() - 1);  // the brackets and the commas
    for (const auto& element : elements) size += element.size();
    return size;
}

std::string joinHistory(const std::vector<std::string_view>& elements) {
    std::string out;
    out.reserve(joinedSize(elements));
    out += '[';
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (i > 0) out += ',';
        out += elements[i];
    }
    out += ']';
    return out;
}

}  // namespace pestrel
