/*
 * Turns method calls into bytes for the messenger and back. invokeMethod encodes the call with
 * encodeMethodCall and decodes the reply with decodeEnvelope. setMethodCallHandler registers a
 * messenger handler that decodes each incoming call and hands the handler a MethodResult, which
 * encodes one envelope and passes it to the messenger's reply.
 */
#include "toolkit/channels/method_channel.h"

#include <QPromise>

#include <memory>

namespace pestrel {

void MethodResult::success(const EncodableValue& result) const {
    reply_(encodeSuccessEnvelope(result));
}

void MethodResult::error(const std::string& code, const std::string& message, const EncodableValue& details) const {
    reply_(encodeErrorEnvelope({code, message, details}));
}

void MethodResult::notImplemented() const {
    // An empty reply is the method codec's sign for a missing method, and decodeEnvelope on the
    // calling side turns it back into a notImplemented response.
    reply_(QByteArray());
}

MethodChannel::MethodChannel(BinaryMessenger& messenger, std::string name)
    : messenger_(messenger), name_(std::move(name)) {}

void MethodChannel::invokeMethod(const std::string& method, const EncodableValue& arguments,
                                 MethodResponseCallback callback) const {
    BinaryReply onReply;
    // Without a callback no reply function reaches the messenger, so the answer is never decoded.
    if (callback) {
        onReply = [callback = std::move(callback)](const QByteArray& reply) { callback(decodeEnvelope(reply)); };
    }
    messenger_.send(name_, encodeMethodCall({method, arguments}), std::move(onReply));
}

QFuture<MethodResponse> MethodChannel::invokeMethod(const std::string& method, const EncodableValue& arguments) const {
    // The callback captures the shared promise, so it stays alive after this function returns the
    // future, until the reply arrives and finishes it.
    auto promise = std::make_shared<QPromise<MethodResponse>>();
    promise->start();
    QFuture<MethodResponse> future = promise->future();
    invokeMethod(method, arguments, [promise](const MethodResponse& response) {
        promise->addResult(response);
        promise->finish();
    });
    return future;
}

void MethodChannel::setMethodCallHandler(MethodCallHandler handler) const {
    if (!handler) {
        messenger_.setMessageHandler(name_, {});
        return;
    }
    messenger_.setMessageHandler(name_, [handler = std::move(handler)](const QByteArray& message, BinaryReply reply) {
        std::string why;
        const auto call = decodeMethodCall(message, &why);
        if (!call) {
            reply(encodeErrorEnvelope({kMalformedMessageCode, "malformed method call: " + why, {}}));
            return;
        }
        handler(*call, MethodResult(std::move(reply)));
    });
}

}  // namespace pestrel
