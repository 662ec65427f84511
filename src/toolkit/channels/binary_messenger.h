#pragma once

// The transport under the named channels: opaque messages sent by channel name to the handler that the other side
// registered for that name, each answered by one reply.
//
// All calls happen on the UI thread. Delivery is never synchronous: a message reaches its handler, and a reply its
// sender, from the UI event loop after the sending call has returned. Every message and reply is copied on the way,
// so sender and receiver never share bytes.

#include <QByteArray>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace pestrel {

class EventSubscription;

// Receives the reply bytes; empty when nobody handles the channel or the handler does not implement the request.
using BinaryReply = std::function<void(const QByteArray& reply)>;
// Handles one message. `reply` must be called once, on the UI thread, now or later; calls after the first are
// ignored.
using BinaryMessageHandler = std::function<void(const QByteArray& message, BinaryReply reply)>;

class BinaryMessenger {
public:
    BinaryMessenger() = default;
    virtual ~BinaryMessenger() = default;
    BinaryMessenger(const BinaryMessenger&) = delete;
    BinaryMessenger& operator=(const BinaryMessenger&) = delete;

    // Sends a copy of `message` to the other side's handler for `channel`; `onReply` (optional) later receives
    // the reply.
    virtual void send(const std::string& channel, const QByteArray& message, BinaryReply onReply = {}) = 0;
    // Makes `handler` answer messages that the other side sends on `channel`; an empty handler removes it.
    // Replaces any earlier handler of that channel.
    virtual void setMessageHandler(const std::string& channel, BinaryMessageHandler handler) = 0;

    // The event channels' bookkeeping: the subscription that currently listens on each channel of this messenger
    // (a new listen replaces it). UI thread only.
    std::map<std::string, QPointer<EventSubscription>>& eventSubscriptions() { return eventSubscriptions_; }

private:
    std::map<std::string, QPointer<EventSubscription>> eventSubscriptions_;
};

// Two connected in-process messengers: what one sends, the other's handlers receive. The host keeps one end
// and gives the other to the app (through the app view).
class LocalMessengerPair final {
public:
    LocalMessengerPair();
    ~LocalMessengerPair();
    LocalMessengerPair(const LocalMessengerPair&) = delete;
    LocalMessengerPair& operator=(const LocalMessengerPair&) = delete;

    BinaryMessenger& host();
    BinaryMessenger& app();

private:
    class Endpoint;
    std::unique_ptr<Endpoint> host_;
    std::unique_ptr<Endpoint> app_;
};

}  // namespace pestrel
