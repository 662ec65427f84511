#pragma once

// The values that travel over the channels: null, bool, 64-bit integer, double, UTF-8 string, byte array, list,
// and map with string keys. Plain value type; copying copies the whole tree.

#include <QByteArray>
#include <QString>

#include <concepts>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace pestrel {

class EncodableValue;

using EncodableBytes = std::vector<std::uint8_t>;
using EncodableList = std::vector<EncodableValue>;
using EncodableMap = std::map<std::string, EncodableValue>;

class EncodableValue final {
public:
    using Variant = std::variant<std::monostate, bool, std::int64_t, double, std::string, EncodableBytes, EncodableList,
                                 EncodableMap>;

    EncodableValue() = default;
    EncodableValue(std::nullptr_t) {}
    EncodableValue(bool value) : value_(value) {}
    template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>) EncodableValue(T value)
        : value_(static_cast<std::int64_t>(value)) {}
    EncodableValue(double value) : value_(value) {}
    EncodableValue(const char* value) : value_(std::string(value)) {}
    EncodableValue(std::string_view value) : value_(std::string(value)) {}
    EncodableValue(std::string value) : value_(std::move(value)) {}
    EncodableValue(const QString& value) : value_(value.toStdString()) {}
    EncodableValue(EncodableBytes value) : value_(std::move(value)) {}
    EncodableValue(EncodableList value) : value_(std::move(value)) {}
    EncodableValue(EncodableMap value) : value_(std::move(value)) {}

    // A byte array value holding a copy of `bytes`.
    static EncodableValue fromBytes(const QByteArray& bytes);

    bool isNull() const { return std::holds_alternative<std::monostate>(value_); }
    bool isBool() const { return std::holds_alternative<bool>(value_); }
    bool isInt() const { return std::holds_alternative<std::int64_t>(value_); }
    bool isDouble() const { return std::holds_alternative<double>(value_); }
    bool isString() const { return std::holds_alternative<std::string>(value_); }
    bool isBytes() const { return std::holds_alternative<EncodableBytes>(value_); }
    bool isList() const { return std::holds_alternative<EncodableList>(value_); }
    bool isMap() const { return std::holds_alternative<EncodableMap>(value_); }

    // Typed access: nothing (or null) when the value holds another type.
    std::optional<bool> asBool() const;
    std::optional<std::int64_t> asInt() const;
    std::optional<double> asDouble() const;
    const std::string* asString() const { return std::get_if<std::string>(&value_); }
    const EncodableBytes* asBytes() const { return std::get_if<EncodableBytes>(&value_); }
    const EncodableList* asList() const { return std::get_if<EncodableList>(&value_); }
    const EncodableMap* asMap() const { return std::get_if<EncodableMap>(&value_); }
    // The string as a QString; nothing when the value is not a string.
    std::optional<QString> asQString() const;
    // The bytes as a QByteArray; nothing when the value is not a byte array.
    std::optional<QByteArray> asQByteArray() const;

    // The entry under `key` when this is a map that has it; null otherwise.
    const EncodableValue* find(const std::string& key) const;

    const Variant& variant() const { return value_; }

    friend bool operator==(const EncodableValue&, const EncodableValue&) = default;

private:
    Variant value_;
};

// A readable rendering for test failures and debugging, e.g. {"a": [1, 2.5, null]}.
std::string toDebugString(const EncodableValue& value);

}  // namespace pestrel
