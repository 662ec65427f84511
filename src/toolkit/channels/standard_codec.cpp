/*
 * Encodes and decodes the standard message and method codecs. A Writer appends type bytes, sizes
 * and host-order numbers to one QByteArray, choosing what to write from the EncodableValue
 * variant. A Reader walks a byte buffer with a cursor, checks every read against the bytes left,
 * and records the first failure with its byte offset. The public functions build on these two: a
 * method call is two values back to back, and a reply envelope is a kind byte (0 success, 1 error)
 * followed by one or three values. Every decoder also refuses trailing bytes, so a message must
 * hold exactly what it claims.
 */
#include "toolkit/channels/standard_codec.h"

#include <bit>
#include <cstring>
#include <limits>

namespace pestrel {

namespace {

// Values 5 and 9 to 11 have no case in Reader::value, so they are refused as unknown type bytes.
enum TypeByte : std::uint8_t {
    kNull = 0,
    kTrue = 1,
    kFalse = 2,
    kInt32 = 3,
    kInt64 = 4,
    kFloat64 = 6,
    kString = 7,
    kBytes = 8,
    kList = 12,
    kMap = 13,
};

// Numbers are copied byte for byte from memory, so the bytes on the wire are little-endian only on
// a little-endian host, and the build stops on any other.
static_assert(std::endian::native == std::endian::little, "the codec writes host-order little-endian numbers");

class Writer final {
public:
    explicit Writer(QByteArray& out) : out_(out) {}

    void byte(std::uint8_t b) { out_.append(static_cast<char>(b)); }

    template <typename T>
    void raw(T value) {
        char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        out_.append(bytes, sizeof(T));
    }

    // Example: 253 is the single byte 253; 300 is 254 followed by the uint16 300, bytes 2c 01;
    // 70000 is 255 followed by four bytes.
    void size(std::size_t n) {
        if (n < 254) {
            byte(static_cast<std::uint8_t>(n));
        } else if (n <= 0xffff) {
            byte(254);
            raw(static_cast<std::uint16_t>(n));
        } else {
            byte(255);
            raw(static_cast<std::uint32_t>(n));
        }
    }

    // Padding is measured from the start of the whole output buffer, not of the value. A float64
    // after an envelope byte or a method name therefore still lands on an 8-byte offset of the
    // message, and Reader computes the same padding from its absolute position.
    void alignTo8() {
        while (out_.size() % 8 != 0) byte(0);
    }

    void blob(const void* data, std::size_t n) {
        size(n);
        out_.append(static_cast<const char*>(data), static_cast<qsizetype>(n));
    }

    // Each alternative of the variant goes to the matching write overload below, and the list and
    // map overloads call back here for their elements.
    void value(const EncodableValue& v) {
        std::visit([this](const auto& x) { write(x); }, v.variant());
    }

private:
    void write(std::monostate) { byte(kNull); }
    void write(bool b) { byte(b ? kTrue : kFalse); }
    // Example: 5 becomes 03 followed by four bytes. 3'000'000'000 is above the int32 maximum of
    // 2'147'483'647, so it becomes 04 followed by eight bytes.
    void write(std::int64_t i) {
        if (i >= std::numeric_limits<std::int32_t>::min() && i <= std::numeric_limits<std::int32_t>::max()) {
            byte(kInt32);
            raw(static_cast<std::int32_t>(i));
        } else {
            byte(kInt64);
            raw(i);
        }
    }
    // The type byte comes before the padding. With the type byte at offset 0, seven zero bytes
    // follow and the double starts at offset 8.
    void write(double d) {
        byte(kFloat64);
        alignTo8();
        raw(d);
    }
    void write(const std::string& s) {
        byte(kString);
        blob(s.data(), s.size());
    }
    void write(const EncodableBytes& b) {
        byte(kBytes);
        blob(b.data(), b.size());
    }
    void write(const EncodableList& list) {
        byte(kList);
        size(list.size());
        for (const auto& item : list) value(item);
    }
    // Keys are written as full string values with their own type byte, which is what Reader
    // requires when it insists on kString keys. Entries go out in the map's iteration order.
    void write(const EncodableMap& map) {
        byte(kMap);
        size(map.size());
        for (const auto& [key, item] : map) {
            write(key);
            value(item);
        }
    }

    QByteArray& out_;
};

// Whether `text` is well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool isValidUtf8(const std::uint8_t* s, std::size_t n) {
    std::size_t i = 0;
    while (i < n) {
        const std::uint8_t c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t extra = 0;
        std::uint32_t cp = 0;
        std::uint32_t min = 0;
        // The lead byte fixes how many continuation bytes follow and the smallest code point that
        // length may encode. A continuation byte (0x80 to 0xBF) or a byte of 0xF8 or above in the
        // lead position fails.
        if ((c & 0xe0) == 0xc0) {
            extra = 1, cp = c & 0x1f, min = 0x80;
        } else if ((c & 0xf0) == 0xe0) {
            extra = 2, cp = c & 0x0f, min = 0x800;
        } else if ((c & 0xf8) == 0xf0) {
            extra = 3, cp = c & 0x07, min = 0x10000;
        } else {
            return false;
        }
        // If fewer than extra + 1 bytes remain, the sequence is cut off at the end of the string.
        if (n - i <= extra) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            if ((s[i + k] & 0xc0) != 0x80) return false;
            cp = (cp << 6) | (s[i + k] & 0x3f);
        }
        // Example: E2 82 AC builds 0x2, then 0x82, then 0x20AC, which passes. C0 80 builds 0,
        // below the 0x80 minimum for two bytes, so this overlong form fails.
        if (cp < min || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
        i += extra + 1;
    }
    return true;
}

class Reader final {
public:
    explicit Reader(const QByteArray& in)
        : data_(reinterpret_cast<const std::uint8_t*>(in.constData())), size_(static_cast<std::size_t>(in.size())) {}

    bool atEnd() const { return pos_ == size_; }
    const std::string& error() const { return error_; }

    // Only the first failure's text and offset are kept. The method always returns false, so
    // callers can write return fail(...).
    bool fail(const char* what) {
        if (error_.empty()) error_ = std::string(what) + " at byte " + std::to_string(pos_);
        return false;
    }

    std::size_t remaining() const { return size_ - pos_; }

    bool byte(std::uint8_t& out) {
        if (remaining() < 1) return fail("truncated message");
        out = data_[pos_++];
        return true;
    }

    template <typename T>
    bool raw(T& out) {
        if (remaining() < sizeof(T)) return fail("truncated number");
        std::memcpy(&out, data_ + pos_, sizeof(T));
        pos_ += sizeof(T);
        return true;
    }

    // Mirrors Writer::size. A 254 or 255 marker without its following two or four bytes fails as a
    // truncated number.
    bool size(std::size_t& out) {
        std::uint8_t b = 0;
        if (!byte(b)) return false;
        if (b < 254) {
            out = b;
        } else if (b == 254) {
            std::uint16_t n = 0;
            if (!raw(n)) return false;
            out = n;
        } else {
            std::uint32_t n = 0;
            if (!raw(n)) return false;
            out = n;
        }
        return true;
    }

    // A size followed by that many bytes, which must all be present.
    bool blob(const std::uint8_t*& start, std::size_t& n) {
        if (!size(n)) return false;
        // Comparing n with remaining(), instead of adding n to pos_, cannot overflow, and it keeps
        // start to start + n inside the buffer.
        if (n > remaining()) return fail("length runs past the end");
        start = data_ + pos_;
        pos_ += n;
        return true;
    }

    bool string(std::string& out) {
        const std::uint8_t* start = nullptr;
        std::size_t n = 0;
        if (!blob(start, n)) return false;
        if (!isValidUtf8(start, n)) return fail("string is not UTF-8");
        out.assign(reinterpret_cast<const char*>(start), n);
        return true;
    }

    // depth counts the enclosing lists and maps, with the top-level value at 0. So at most
    // kMaxNestingDepth containers can nest before the checks below fail, which bounds recursion on
    // deeply nested input.
    bool value(EncodableValue& out, int depth) {
        std::uint8_t type = 0;
        if (!byte(type)) return false;
        switch (type) {
        case kNull: out = EncodableValue(); return true;
        case kTrue:
        case kFalse: out = EncodableValue(type == kTrue); return true;
        case kInt32: {
            std::int32_t i = 0;
            if (!raw(i)) return false;
            out = EncodableValue(i);
            return true;
        }
        case kInt64: {
            std::int64_t i = 0;
            if (!raw(i)) return false;
            out = EncodableValue(i);
            return true;
        }
        case kFloat64: {
            // Example: with the type byte at offset 4, pos_ is 5, so pad is 3 and the double is
            // read from offset 8. At pos_ 8, pad is 0.
            const std::size_t pad = (8 - pos_ % 8) % 8;
            if (remaining() < pad) return fail("truncated padding");
            pos_ += pad;
            double d = 0;
            if (!raw(d)) return false;
            out = EncodableValue(d);
            return true;
        }
        case kString: {
            std::string s;
            if (!string(s)) return false;
            out = EncodableValue(std::move(s));
            return true;
        }
        case kBytes: {
            const std::uint8_t* start = nullptr;
            std::size_t n = 0;
            if (!blob(start, n)) return false;
            out = EncodableValue(EncodableBytes(start, start + n));
            return true;
        }
        case kList: {
            if (depth >= kMaxNestingDepth) return fail("nested too deeply");
            std::size_t n = 0;
            if (!size(n)) return false;
            // Every element takes at least one byte, so a count beyond the rest of the message is a lie.
            if (n > remaining()) return fail("list count runs past the end");
            EncodableList list;
            // The reservation is bounded by the message size, because n was just checked against
            // the bytes left.
            list.reserve(n);
            for (std::size_t i = 0; i < n; ++i) {
                EncodableValue item;
                if (!value(item, depth + 1)) return false;
                list.push_back(std::move(item));
            }
            out = EncodableValue(std::move(list));
            return true;
        }
        case kMap: {
            if (depth >= kMaxNestingDepth) return fail("nested too deeply");
            std::size_t n = 0;
            if (!size(n)) return false;
            // Each entry needs at least its key's type byte and size byte, so a count above half
            // the bytes left cannot be met and is refused before the loop.
            if (n > remaining() / 2) return fail("map count runs past the end");
            EncodableMap map;
            for (std::size_t i = 0; i < n; ++i) {
                std::uint8_t keyType = 0;
                if (!byte(keyType)) return false;
                if (keyType != kString) return fail("map key is not a string");
                std::string key;
                if (!string(key)) return false;
                EncodableValue item;
                if (!value(item, depth + 1)) return false;
                // emplace reports false in second when the key is already present. Such a message
                // is refused instead of keeping either value.
                if (!map.emplace(std::move(key), std::move(item)).second) return fail("duplicate map key");
            }
            out = EncodableValue(std::move(map));
            return true;
        }
        // Steps back one byte so the reported offset points at the unknown type byte itself.
        default: --pos_; return fail("unknown type byte");
        }
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    std::string error_;
};

// The error out-parameter is optional: a null pointer means the caller only wants the nullopt.
void setError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

}  // namespace

QByteArray encodeMessage(const EncodableValue& value) {
    QByteArray out;
    Writer(out).value(value);
    return out;
}

// Decoding starts at depth 0. The atEnd check makes extra bytes after a valid value a failure as
// well.
std::optional<EncodableValue> decodeMessage(const QByteArray& message, std::string* error) {
    Reader reader(message);
    EncodableValue value;
    if (!reader.value(value, 0)) {
        setError(error, reader.error());
        return std::nullopt;
    }
    if (!reader.atEnd()) {
        setError(error, "trailing bytes after the value");
        return std::nullopt;
    }
    return value;
}

MethodResponse MethodResponse::success(EncodableValue value) {
    MethodResponse r;
    r.status = Status::success;
    r.result = std::move(value);
    return r;
}

MethodResponse MethodResponse::failure(MethodError error) {
    MethodResponse r;
    r.status = Status::error;
    r.error = std::move(error);
    return r;
}

// A default MethodResponse already has status notImplemented, with an empty result and error.
MethodResponse MethodResponse::notImplemented() {
    return MethodResponse();
}

QByteArray encodeMethodCall(const MethodCall& call) {
    QByteArray out;
    Writer writer(out);
    writer.value(EncodableValue(call.method));
    writer.value(call.arguments);
    return out;
}

std::optional<MethodCall> decodeMethodCall(const QByteArray& message, std::string* error) {
    Reader reader(message);
    EncodableValue name;
    MethodCall call;
    // Both values are read before the name's type is checked, so a truncation in the arguments is
    // reported ahead of a name that is not a string.
    if (!reader.value(name, 0) || !reader.value(call.arguments, 0)) {
        setError(error, reader.error());
        return std::nullopt;
    }
    if (!name.isString()) {
        setError(error, "method name is not a string");
        return std::nullopt;
    }
    if (!reader.atEnd()) {
        setError(error, "trailing bytes after the arguments");
        return std::nullopt;
    }
    call.method = *name.asString();
    return call;
}

// The leading 0 marks success. The value follows directly, so any float64 padding counts this
// byte.
QByteArray encodeSuccessEnvelope(const EncodableValue& result) {
    QByteArray out;
    Writer writer(out);
    writer.byte(0);
    writer.value(result);
    return out;
}

QByteArray encodeErrorEnvelope(const MethodError& error) {
    QByteArray out;
    Writer writer(out);
    writer.byte(1);
    writer.value(EncodableValue(error.code));
    writer.value(EncodableValue(error.message));
    writer.value(error.details);
    return out;
}

// An empty reply becomes notImplemented before any parsing. Otherwise the reply holds at least one
// byte, so reading the kind cannot fail and its result goes unchecked.
MethodResponse decodeEnvelope(const QByteArray& reply) {
    if (reply.isEmpty()) return MethodResponse::notImplemented();
    Reader reader(reply);
    const auto malformed = [](const std::string& why) {
        return MethodResponse::failure({kMalformedMessageCode, "malformed reply: " + why, {}});
    };
    std::uint8_t kind = 0;
    reader.byte(kind);
    if (kind == 0) {
        EncodableValue result;
        if (!reader.value(result, 0)) return malformed(reader.error());
        if (!reader.atEnd()) return malformed("trailing bytes");
        return MethodResponse::success(std::move(result));
    }
    if (kind == 1) {
        EncodableValue code;
        EncodableValue message;
        MethodError error;
        if (!reader.value(code, 0) || !reader.value(message, 0) || !reader.value(error.details, 0)) {
            return malformed(reader.error());
        }
        if (!code.isString()) return malformed("error code is not a string");
        // A null message is accepted and leaves error.message empty; a message of any other
        // non-string type makes the whole reply malformed.
        if (!message.isString() && !message.isNull()) return malformed("error message is not a string");
        if (!reader.atEnd()) return malformed("trailing bytes");
        error.code = *code.asString();
        if (const auto* text = message.asString()) error.message = *text;
        return MethodResponse::failure(std::move(error));
    }
    // A kind byte other than 0 or 1 yields a malformed-message failure carrying the number, such
    // as "unknown envelope kind 2".
    return malformed("unknown envelope kind " + std::to_string(kind));
}

}  // namespace pestrel
