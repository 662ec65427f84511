/*
 * Event streams run over method channels. listen installs a raw message handler for the channel,
 * takes the messenger's per-channel subscription slot and sends a "listen" call. setStreamHandler
 * answers "listen" and "cancel", giving each listen a fresh EventSink whose shared State is
 * switched off when replaced or cancelled. Events travel as success or error envelopes, and an
 * empty message ends the stream.
 */
#include "toolkit/channels/event_channel.h"

#include "toolkit/channels/method_channel.h"

#include <QPointer>

#include <map>
#include <utility>

namespace pestrel {

struct EventSink::State {
    BinaryMessenger* messenger;
    std::string channel;
    bool active = true;
};

void EventSink::success(const EncodableValue& event) const {
    if (isActive()) state_->messenger->send(state_->channel, encodeSuccessEnvelope(event));
}

void EventSink::error(const std::string& code, const std::string& message, const EncodableValue& details) const {
    if (isActive()) state_->messenger->send(state_->channel, encodeErrorEnvelope({code, message, details}));
}

// Deactivating before sending drops any later success or error on every copy of this sink. The
// empty message is what the subscriber reads as end of stream.
void EventSink::endOfStream() const {
    if (!isActive()) return;
    state_->active = false;
    state_->messenger->send(state_->channel, QByteArray());
}

bool EventSink::isActive() const {
    return state_ && state_->active;
}

EventSubscription::EventSubscription(BinaryMessenger& messenger, std::string name)
    : messenger_(messenger), name_(std::move(name)) {}

EventSubscription::~EventSubscription() {
    cancel();
}

void EventSubscription::deactivate() {
    active_ = false;
    auto& current = messenger_.eventSubscriptions();
    const auto it = current.find(name_);
    // Only the subscription that still owns the slot removes the handler, so an older subscription
    // replaced by a newer listen cannot unregister the newer one.
    if (it != current.end() && it->second == this) {
        current.erase(it);
        messenger_.setMessageHandler(name_, {});
    }
}

void EventSubscription::cancel() {
    if (!active_) return;
    deactivate();
    // Tells the streaming side to stop; its reply is ignored.
    MethodChannel(messenger_, name_).invokeMethod("cancel", {}, MethodResponseCallback());
}

void EventSubscription::receive(const QByteArray& message) {
    if (!active_) return;
    if (message.isEmpty()) {
        deactivate();
        emit done();
        return;
    }
    const MethodResponse response = decodeEnvelope(message);
    if (response.isSuccess()) {
        emit event(response.result);
    } else {
        emit errorEvent(response.error);
    }
}

EventChannel::EventChannel(BinaryMessenger& messenger, std::string name)
    : messenger_(messenger), name_(std::move(name)) {}

void EventChannel::setStreamHandler(std::shared_ptr<StreamHandler> handler) const {
    if (!handler) {
        MethodChannel(messenger_, name_).setMethodCallHandler({});
        return;
    }
    auto sink = std::make_shared<std::shared_ptr<EventSink::State>>();
    BinaryMessenger* messenger = &messenger_;
    const std::string name = name_;
    MethodChannel(messenger_, name_)
        .setMethodCallHandler([handler, sink, messenger, name](const MethodCall& call, const MethodResult& result) {
            std::optional<MethodError> error;
            if (call.method == "listen") {
                // A new listen switches off the previous sink, so events sent through the old sink
                // stop reaching the channel.
                if (*sink) (*sink)->active = false;
                *sink = std::make_shared<EventSink::State>(EventSink::State{messenger, name});
                error = handler->onListen(call.arguments, EventSink(*sink));
            } else if (call.method == "cancel") {
                if (*sink) (*sink)->active = false;
                sink->reset();
                error = handler->onCancel(call.arguments);
            } else {
                result.notImplemented();
                return;
            }
            if (error) {
                result.error(error->code, error->message, error->details);
            } else {
                result.success();
            }
        });
}

std::unique_ptr<EventSubscription> EventChannel::listen(const EncodableValue& arguments) const {
    std::unique_ptr<EventSubscription> subscription(new EventSubscription(messenger_, name_));
    auto& slot = messenger_.eventSubscriptions()[name_];
    // An earlier subscription on this channel is silenced directly, without sending cancel. The
    // new one takes over its slot and message handler.
    if (slot) slot->active_ = false;
    slot = subscription.get();

    QPointer<EventSubscription> target(subscription.get());
    messenger_.setMessageHandler(name_, [target](const QByteArray& message, const BinaryReply& reply) {
        // Each incoming event is acknowledged with an empty reply before dispatch. The QPointer
        // drops messages that arrive after the subscription is destroyed.
        reply(QByteArray());
        if (target) target->receive(message);
    });
    MethodChannel(messenger_, name_).invokeMethod("listen", arguments, [target](const MethodResponse& response) {
        // Only a failed listen is reported, as an error event; a successful reply emits nothing.
        if (target && target->isActive() && response.isError()) emit target->errorEvent(response.error);
    });
    return subscription;
}

}  // namespace pestrel
