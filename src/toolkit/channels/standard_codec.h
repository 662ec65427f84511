#pragma once

// The channels' standard encoding.
//
// Message codec: little-endian; one type byte, then the value: 0 null, 1 true, 2 false, 3 int32, 4 int64,
// 6 float64 (padded with zero bytes to an 8-byte boundary of the message before the value), 7 UTF-8 string,
// 8 byte array, 12 list, 13 map (keys are strings). Sizes are one byte below 254, 254 then a uint16, or 255 then
// a uint32. Integers that fit in 32 bits are written as int32.
//
// Method codec: a call is the encoded method name followed by the encoded arguments; a reply is 0 then the
// result, or 1 then code, message and details; an empty reply means the method is not implemented.
//
// Decoding trusts nothing: every size, type byte and nesting level is checked against the bytes at hand, and any
// malformation gives an error, never an out-of-bounds read.

#include "toolkit/channels/encodable_value.h"

#include <QByteArray>

#include <optional>
#include <string>

namespace pestrel {

// Error codes the channels themselves produce.
inline constexpr char kMalformedMessageCode[] = "malformed_message";

// The deepest nesting of lists and maps that decoding accepts.
inline constexpr int kMaxNestingDepth = 128;

// Encodes one value as a whole message.
QByteArray encodeMessage(const EncodableValue& value);
// Decodes a message holding exactly one value; nothing (with `error` set when given) when malformed.
std::optional<EncodableValue> decodeMessage(const QByteArray& message, std::string* error = nullptr);

// A method call: name and arguments.
struct MethodCall {
    std::string method;
    EncodableValue arguments;
    friend bool operator==(const MethodCall&, const MethodCall&) = default;
};

// An error answer: machine-readable code, human-readable message, optional details.
struct MethodError {
    std::string code;
    std::string message;
    EncodableValue details;
    friend bool operator==(const MethodError&, const MethodError&) = default;
};

// What a method call came back with.
struct MethodResponse {
    enum class Status { success, error, notImplemented };
    Status status = Status::notImplemented;
    EncodableValue result;  // with success
    MethodError error;      // with error

    bool isSuccess() const { return status == Status::success; }
    bool isError() const { return status == Status::error; }
    bool isNotImplemented() const { return status == Status::notImplemented; }

    static MethodResponse success(EncodableValue value);
    static MethodResponse failure(MethodError error);
    static MethodResponse notImplemented();
    friend bool operator==(const MethodResponse&, const MethodResponse&) = default;
};

QByteArray encodeMethodCall(const MethodCall& call);
// Decodes a call; nothing (with `error` set when given) when malformed or the name is not a string.
std::optional<MethodCall> decodeMethodCall(const QByteArray& message, std::string* error = nullptr);

QByteArray encodeSuccessEnvelope(const EncodableValue& result);
QByteArray encodeErrorEnvelope(const MethodError& error);
// Decodes a reply. Empty bytes are notImplemented; malformed bytes are an error with kMalformedMessageCode.
MethodResponse decodeEnvelope(const QByteArray& reply);

}  // namespace pestrel
