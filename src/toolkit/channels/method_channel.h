#pragma once

// Request/response over a named channel with the standard method codec.
//
//   MethodChannel channel(messenger, "pestrel/monitor");
//   channel.invokeMethod("listWindows", {}, [](const MethodResponse& r) { ... });   // or: QFuture version
//   channel.setMethodCallHandler([](const MethodCall& call, MethodResult result) { result.success(42); });
//
// A channel object is a light handle: the messenger keeps the registered handler, so the channel object may go
// away. The messenger must outlive every channel made on it and every call in flight.

#include "toolkit/channels/binary_messenger.h"
#include "toolkit/channels/standard_codec.h"

#include <QFuture>

#include <functional>
#include <string>

namespace pestrel {

// The answer side of one call: the first of success, error or notImplemented is sent; later ones are ignored.
// Copyable; call it on the UI thread, now or later.
class MethodResult final {
public:
    explicit MethodResult(BinaryReply reply) : reply_(std::move(reply)) {}

    void success(const EncodableValue& result = {}) const;
    void error(const std::string& code, const std::string& message, const EncodableValue& details = {}) const;
    void notImplemented() const;

private:
    BinaryReply reply_;
};

using MethodCallHandler = std::function<void(const MethodCall& call, MethodResult result)>;
using MethodResponseCallback = std::function<void(const MethodResponse& response)>;

class MethodChannel final {
public:
    MethodChannel(BinaryMessenger& messenger, std::string name);

    const std::string& name() const { return name_; }

    // Calls `method` on the other side; `callback` later receives the answer on the UI event loop.
    void invokeMethod(const std::string& method, const EncodableValue& arguments,
                      MethodResponseCallback callback) const;
    // The same, as a future that finishes with the answer.
    QFuture<MethodResponse> invokeMethod(const std::string& method, const EncodableValue& arguments = {}) const;

    // Makes `handler` answer the calls that the other side makes; an empty handler removes it. A message that is
    // not a well-formed call is answered with a kMalformedMessageCode error without reaching the handler.
    void setMethodCallHandler(MethodCallHandler handler) const;

private:
    BinaryMessenger& messenger_;
    std::string name_;
};

}  // namespace pestrel
