#pragma once

// Synchronous delivery for an emitter whose listeners call it back.
//
// `dispatch` publishes an event to every listener inside the call. An operation of the emitter that a listener
// calls while an event is being delivered asks `defer` first: the call is queued and the operation returns at
// once. The queue runs in order right after the event has reached every listener, before the emitter goes on
// with what it was doing; a queued call that dispatches again drains the rest of the queue in its own dispatch.

#include <deque>
#include <functional>
#include <utility>

#include "engine/broadcast.h"

namespace pestrel {

template <typename Event>
class DeferredDispatch final {
public:
    // The events, for listeners.
    EventStream<Event>& events() { return broadcast_; }

    // While an event is being delivered: queues `call` and answers true (the caller returns). Otherwise false.
    template <typename Call>
    bool defer(Call&& call) {
        if (!dispatching_) return false;
        deferred_.emplace_back(std::forward<Call>(call));
        return true;
    }

    // Delivers `event`, then runs the calls queued meanwhile.
    void dispatch(const Event& event) {
        dispatching_ = true;
        broadcast_.publish(event);
        dispatching_ = false;
        while (!deferred_.empty()) {
            auto call = std::move(deferred_.front());
            deferred_.pop_front();
            call();
        }
    }

    // Ends the event stream.
    void close() { broadcast_.close(); }

private:
    Broadcast<Event> broadcast_;
    bool dispatching_ = false;
    std::deque<std::function<void()>> deferred_;
};

}  // namespace pestrel
