#pragma once

// A small synchronous event broadcast.
//
// `publish` delivers an event to every current listener inside the call. Listeners may call back into whatever
// emits, subscribe new listeners (they get only later events) and cancel themselves or others while an event is
// being delivered; a listener cancelled during delivery receives nothing more, not even the rest of that event.
// `close` ends the stream: every listener gets its end-of-stream callback once, and later events are dropped.
//
// The emitter must stay alive while it emits: a listener must not destroy the object that is delivering to it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace pestrel {

namespace detail {

template <typename Event>
struct BroadcastState {
    struct Entry {
        std::uint64_t id = 0;
        std::function<void(const Event&)> onEvent;
        std::function<void()> onDone;
        bool active = true;
    };

    std::vector<std::unique_ptr<Entry>> entries;
    std::uint64_t nextId = 1;
    int delivering = 0;  // nesting depth of publish/close
    bool closed = false;
    bool hasCancelled = false;

    void cancel(std::uint64_t id) {
        for (auto& entry : entries) {
            if (entry->id == id) entry->active = false;
        }
        hasCancelled = true;
        sweep();
    }

    // Drops cancelled entries once nothing is delivering (entries stay put while a delivery walks them).
    void sweep() {
        if (delivering > 0 || !hasCancelled) return;
        std::erase_if(entries, [](const std::unique_ptr<Entry>& entry) { return !entry->active; });
        hasCancelled = false;
    }
};

}  // namespace detail

// Handle of one listener. Cancels the listener when cancelled or destroyed; outliving the stream is harmless.
class Subscription final {
public:
    Subscription() = default;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    Subscription(Subscription&& other) noexcept : cancel_(std::exchange(other.cancel_, {})) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            cancel();
            cancel_ = std::exchange(other.cancel_, {});
        }
        return *this;
    }
    ~Subscription() { cancel(); }

    // Stops delivery to this listener at once, even in the middle of delivering an event.
    void cancel() {
        if (auto fn = std::exchange(cancel_, {})) fn();
    }
    // Whether this handle still holds a listener.
    bool active() const { return static_cast<bool>(cancel_); }

private:
    template <typename Event>
    friend class EventStream;
    explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}

    std::function<void()> cancel_;
};

// The listening side of a broadcast: what a component hands out to those who want its events.
template <typename Event>
class EventStream {
public:
    EventStream(const EventStream&) = delete;
    EventStream& operator=(const EventStream&) = delete;

    // Registers a listener for events emitted from now on; `onDone` runs once when the stream is closed.
    // On a closed stream `onDone` runs at once and the handle is inactive.
    [[nodiscard]] Subscription listen(std::function<void(const Event&)> onEvent, std::function<void()> onDone = {}) {
        if (state_->closed) {
            if (onDone) onDone();
            return {};
        }
        const std::uint64_t id = state_->nextId++;
        auto entry = std::make_unique<typename State::Entry>();
        entry->id = id;
        entry->onEvent = std::move(onEvent);
        entry->onDone = std::move(onDone);
        state_->entries.push_back(std::move(entry));
        return Subscription([weak = std::weak_ptr<State>(state_), id] {
            if (auto state = weak.lock()) state->cancel(id);
        });
    }

    // Number of listeners currently subscribed.
    std::size_t listenerCount() const {
        std::size_t n = 0;
        for (const auto& entry : state_->entries) n += entry->active ? 1 : 0;
        return n;
    }

protected:
    using State = detail::BroadcastState<Event>;
    EventStream() : state_(std::make_shared<State>()) {}
    ~EventStream() = default;

    std::shared_ptr<State> state_;
};

// The emitting side, owned by the component whose events these are.
template <typename Event>
class Broadcast final : public EventStream<Event> {
public:
    Broadcast() = default;

    // Delivers `event` to every listener subscribed before this call, in subscription order.
    void publish(const Event& event) {
        State& state = *this->state_;
        if (state.closed) return;
        const std::size_t count = state.entries.size();
        ++state.delivering;
        for (std::size_t i = 0; i < count && !state.closed; ++i) {
            auto& entry = *state.entries[i];
            if (entry.active) entry.onEvent(event);
        }
        --state.delivering;
        state.sweep();
    }

    // Ends the stream: every listener gets its end-of-stream callback, then all are dropped.
    void close() {
        State& state = *this->state_;
        if (state.closed) return;
        state.closed = true;
        ++state.delivering;
        for (std::size_t i = 0; i < state.entries.size(); ++i) {
            auto& entry = *state.entries[i];
            if (!entry.active) continue;
            entry.active = false;
            if (entry.onDone) entry.onDone();
        }
        --state.delivering;
        state.hasCancelled = true;
        state.sweep();
    }

    // Whether `close` has run.
    bool closed() const { return this->state_->closed; }

private:
    using State = typename EventStream<Event>::State;
};

}  // namespace pestrel
