#pragma once

// A stream of events over a named channel with the standard method codec.
//
// The listening side sends the call "listen" (with arguments) and later "cancel"; the streaming side answers
// them through its StreamHandler and sends each event as a success envelope, an error event as an error
// envelope, and the end of the stream as an empty message.
//
//   Streaming side: EventChannel(messenger, "pestrel/frontmost_window").setStreamHandler(handler);
//   Listening side: auto sub = EventChannel(messenger, "pestrel/frontmost_window").listen();
//                   QObject::connect(sub.get(), &EventSubscription::event, ...);   // destroying sub cancels
//
// One listener per channel and messenger: a new listen() replaces the earlier subscription, which then goes
// quiet without sending "cancel". The messenger must outlive every channel and subscription made on it.

#include "toolkit/channels/binary_messenger.h"
#include "toolkit/channels/standard_codec.h"

#include <QObject>

#include <memory>
#include <optional>
#include <string>

namespace pestrel {

// Where the streaming side sends the events of one listen. Copyable; after the listener cancels or listens
// anew, the sink goes inactive and drops whatever it is given.
class EventSink final {
public:
    struct State;
    explicit EventSink(std::shared_ptr<State> state) : state_(std::move(state)) {}

    // Sends one event.
    void success(const EncodableValue& event) const;
    // Sends one error event.
    void error(const std::string& code, const std::string& message, const EncodableValue& details = {}) const;
    // Ends the stream; the sink goes inactive.
    void endOfStream() const;
    // Whether events sent now still reach the listener.
    bool isActive() const;

private:
    std::shared_ptr<State> state_;
};

// The streaming side's answers to listen and cancel.
class StreamHandler {
public:
    StreamHandler() = default;
    virtual ~StreamHandler() = default;
    StreamHandler(const StreamHandler&) = delete;
    StreamHandler& operator=(const StreamHandler&) = delete;

    // The other side started listening; send events to `sink`. An error refuses the listen.
    virtual std::optional<MethodError> onListen(const EncodableValue& arguments, EventSink sink) = 0;
    // The other side stopped listening.
    virtual std::optional<MethodError> onCancel(const EncodableValue& arguments) = 0;
};

// The listening side of one listen. Destroying it cancels.
class EventSubscription final : public QObject {
    Q_OBJECT
public:
    ~EventSubscription() override;

    // Stops listening: sends "cancel" unless the stream already ended or a newer listen replaced this one.
    void cancel();
    // Whether events still arrive here.
    bool isActive() const { return active_; }

signals:
    // One event from the stream.
    void event(const pestrel::EncodableValue& value);
    // One error event, a refused listen, or a message that could not be decoded.
    void errorEvent(const pestrel::MethodError& error);
    // The streaming side ended the stream.
    void done();

private:
    friend class EventChannel;
    EventSubscription(BinaryMessenger& messenger, std::string name);
    void receive(const QByteArray& message);
    void deactivate();

    BinaryMessenger& messenger_;
    std::string name_;
    bool active_ = true;
};

class EventChannel final {
public:
    EventChannel(BinaryMessenger& messenger, std::string name);

    const std::string& name() const { return name_; }

    // Streaming side: `handler` answers listen and cancel; the messenger keeps it alive. Null removes it.
    void setStreamHandler(std::shared_ptr<StreamHandler> handler) const;

    // Listening side: starts listening with `arguments`.
    std::unique_ptr<EventSubscription> listen(const EncodableValue& arguments = {}) const;

private:
    BinaryMessenger& messenger_;
    std::string name_;
};

}  // namespace pestrel
