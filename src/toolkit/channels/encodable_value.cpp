/*
 * EncodableValue's typed accessors return nothing when the variant holds another alternative. Map
 * lookup reports a non-map and a missing key alike. A recursive printer renders the variant tree
 * in a JSON-like form.
 */
#include "toolkit/channels/encodable_value.h"

#include <sstream>

namespace pestrel {

EncodableValue EncodableValue::fromBytes(const QByteArray& bytes) {
    // Reading as unsigned bytes stores values above 127 as 128 to 255 in the vector rather than as
    // negatives.
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    return EncodableValue(EncodableBytes(data, data + bytes.size()));
}

std::optional<bool> EncodableValue::asBool() const {
    if (const auto* v = std::get_if<bool>(&value_)) return *v;
    return std::nullopt;
}

std::optional<std::int64_t> EncodableValue::asInt() const {
    if (const auto* v = std::get_if<std::int64_t>(&value_)) return *v;
    return std::nullopt;
}

std::optional<double> EncodableValue::asDouble() const {
    if (const auto* v = std::get_if<double>(&value_)) return *v;
    return std::nullopt;
}

// Converts from UTF-8. An empty optional, not an empty QString, marks a non-string value.
std::optional<QString> EncodableValue::asQString() const {
    if (const auto* v = asString()) return QString::fromStdString(*v);
    return std::nullopt;
}

std::optional<QByteArray> EncodableValue::asQByteArray() const {
    if (const auto* v = asBytes()) {
        return QByteArray(reinterpret_cast<const char*>(v->data()), static_cast<qsizetype>(v->size()));
    }
    return std::nullopt;
}

// The returned pointer refers into this value's own map, so it lives only as long as that map
// entry.
const EncodableValue* EncodableValue::find(const std::string& key) const {
    const auto* map = asMap();
    if (!map) return nullptr;
    const auto it = map->find(key);
    return it == map->end() ? nullptr : &it->second;
}

namespace {

// Only quote and backslash are escaped, each with a backslash; newlines and other characters are
// written as they are. For example, say"hi becomes "say\"hi".
void writeQuoted(std::ostream& out, const std::string& text) {
    out << '"';
    for (const char c : text) {
        if (c == '"' || c == '\\') out << '\\';
        out << c;
    }
    out << '"';
}

// The final else handles the last alternative, EncodableMap. Iterating std::map prints its keys in
// sorted order.
void write(std::ostream& out, const EncodableValue& value) {
    std::visit(
        [&out](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                out << "null";
            } else if constexpr (std::is_same_v<T, bool>) {
                out << (v ? "true" : "false");
            } else if constexpr (std::is_same_v<T, std::int64_t> || std::is_same_v<T, double>) {
                // The stream's default formatting is used, so a double 2.5 prints as 2.5 but a
                // double 1.0 prints as 1, the same as an integer.
                out << v;
            } else if constexpr (std::is_same_v<T, std::string>) {
                writeQuoted(out, v);
            } else if constexpr (std::is_same_v<T, EncodableBytes>) {
                // Only the byte count is printed, never the contents: three bytes render as
                // bytes(3).
                out << "bytes(" << v.size() << ")";
            } else if constexpr (std::is_same_v<T, EncodableList>) {
                out << '[';
                for (std::size_t i = 0; i < v.size(); ++i) {
                    if (i) out << ", ";
                    write(out, v[i]);
                }
                out << ']';
            } else {
                out << '{';
                bool first = true;
                for (const auto& [key, item] : v) {
                    if (!first) out << ", ";
                    first = false;
                    writeQuoted(out, key);
                    out << ": ";
                    write(out, item);
                }
                out << '}';
            }
        },
        value.variant());
}

}  // namespace

std::string toDebugString(const EncodableValue& value) {
    std::ostringstream out;
    write(out, value);
    return out.str();
}

}  // namespace pestrel
