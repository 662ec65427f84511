/*
 * Measures how long the user has been idle through a Wayland compositor's ext_idle_notifier_v1.
 * `open` connects, and `start` binds the notifier and the first seat during a round trip limited
 * to kAnswerTimeout. `setThreshold` then keeps one idle notification at a time, whose idle and
 * resumed events are stamped into `notified_`, and `idleTime` answers from that record. Events are
 * read when the socket turns readable and again before each `idleTime`, using libwayland's
 * prepare, read or cancel cycle. A failed connection or a withdrawn global calls `lose`, after
 * which no idle time is reported.
 */
#include "presence/wayland_idle_source.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <poll.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <limits>

#include "ext-idle-notify-v1-client-protocol.h"
#include "toolkit/core/clock.h"

namespace pestrel {

namespace {

constexpr const char* kNotifierInterface = "ext_idle_notifier_v1";
// Version 2 adds the request that counts input alone.
constexpr std::uint32_t kMaxNotifierVersion = 2;
// A compositor answers from memory, but one still busy bringing up a session (Pestrel started at log-in, or both
// cores taken) can be silent for a few seconds; giving up then would leave the whole run without away detection.
// A longer silence means it is stuck, and Pestrel goes on without.
constexpr std::chrono::milliseconds kAnswerTimeout{5000};

}  // namespace

// On success `why` gets the bound version, on failure the reason. The object takes the display
// before `start` runs, so a failed start disconnects it in the destructor.
std::unique_ptr<WaylandIdleSource> WaylandIdleSource::open(const char* display, const Clock& clock, std::string* why) {
    std::string reason;
    wl_display* connection = wl_display_connect(display);
    if (!connection) {
        if (why) *why = std::string("cannot connect to the Wayland display (") + std::strerror(errno) + ")";
        return nullptr;
    }
    std::unique_ptr<WaylandIdleSource> source(new WaylandIdleSource(connection, clock));
    const bool started = source->start(reason);
    if (why) *why = reason;
    if (!started) return nullptr;
    return source;
}

WaylandIdleSource::WaylandIdleSource(wl_display* display, const Clock& clock) : display_(display), clock_(clock) {}

WaylandIdleSource::~WaylandIdleSource() {
    // The socket notifier goes first, then the notification, the notifier, the seat and the
    // registry, and last the display they all belong to.
    events_.reset();
    dropNotification();
    if (notifier_) ext_idle_notifier_v1_destroy(notifier_);
    if (seat_) wl_seat_destroy(seat_);
    if (registry_) wl_registry_destroy(registry_);
    wl_display_disconnect(display_);
}

bool WaylandIdleSource::start(std::string& why) {
    // Static, because libwayland keeps the pointer to the listener; `data` is this source.
    static const wl_registry_listener registryListener = {
        [](void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
            auto* self = static_cast<WaylandIdleSource*>(data);
            // Only the first notifier and the first seat are bound; later announcements of either
            // are ignored.
            if (!self->notifier_ && std::strcmp(interface, kNotifierInterface) == 0) {
                self->notifierName_ = name;
                // A compositor offering version 3 is bound at 2, one offering 1 at 1.
                self->notifierVersion_ = std::min(version, kMaxNotifierVersion);
                self->notifier_ = static_cast<ext_idle_notifier_v1*>(
                    wl_registry_bind(registry, name, &ext_idle_notifier_v1_interface, self->notifierVersion_));
            } else if (!self->seat_ && std::strcmp(interface, "wl_seat") == 0) {
                // The first seat is the user's; its requests are not needed, only its name in ours.
                self->seatName_ = name;
                self->seat_ = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
            }
        },
        [](void* data, wl_registry*, std::uint32_t name) {
            auto* self = static_cast<WaylandIdleSource*>(data);
            // A removed global that is not ours changes nothing.
            if ((self->notifier_ && name == self->notifierName_) || (self->seat_ && name == self->seatName_)) {
                self->lose("the compositor withdrew its idle notifier or its seat");
            }
        },
    };
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &registryListener, this);
    // The round trip makes the compositor announce every global, so afterwards both are bound or
    // missing.
    if (!roundTrip()) {
        why = "the compositor did not answer";
        return false;
    }
    if (!notifier_) {
        why = std::string("the compositor offers no ") + kNotifierInterface;
        return false;
    }
    if (!seat_) {
        why = "the compositor offers no seat";
        return false;
    }
    why = std::string(kNotifierInterface) + " version " + std::to_string(notifierVersion_);
    // Announcements are read as they arrive, so "idle" and "back" carry the moment they came.
    if (QCoreApplication::instance()) {
        events_ = std::make_unique<QSocketNotifier>(wl_display_get_fd(display_), QSocketNotifier::Read);
        QObject::connect(events_.get(), &QSocketNotifier::activated, events_.get(), [this] { readEvents(); });
    }
    return true;
}

std::optional<Duration> WaylandIdleSource::idleTime() {
    // Whatever arrived since the event loop last ran counts before the answer.
    readEvents();
    if (lost_) return std::nullopt;
    return notified_.idleTime(clock_.monotonicMicros());
}

void WaylandIdleSource::setThreshold(Duration threshold) {
    // A negative threshold counts as zero.
    threshold = std::max(Duration::zero(), threshold);
    // An unchanged threshold with a live notification is left alone. Zero keeps no notification,
    // so every call with zero restarts the watch.
    if (lost_ || (notification_ && threshold == notified_.threshold())) return;
    dropNotification();
    notified_.watch(threshold, clock_.monotonicMicros());
    // Zero asks for no notification; the flush still sends the destroy of the previous one.
    if (threshold == Duration::zero()) {
        wl_display_flush(display_);
        return;
    }
    static const ext_idle_notification_v1_listener listener = {
        [](void* data, ext_idle_notification_v1*) {
            auto* self = static_cast<WaylandIdleSource*>(data);
            self->notified_.idled(self->clock_.monotonicMicros());
        },
        [](void* data, ext_idle_notification_v1*) {
            auto* self = static_cast<WaylandIdleSource*>(data);
            self->notified_.resumed(self->clock_.monotonicMicros());
        },
    };
    // Rounded up to whole milliseconds and kept between 1 and the protocol's 32-bit limit: 1.2 ms
    // becomes 2, and anything beyond about 49.7 days is capped.
    const auto ms = std::clamp<std::int64_t>(std::chrono::ceil<std::chrono::milliseconds>(threshold).count(), 1,
                                             std::numeric_limits<std::uint32_t>::max());
    const auto timeout = static_cast<std::uint32_t>(ms);
    // Version 2 and later use the input-only request; version 1 has only the plain one.
    notification_ = notifierVersion_ >= 2 ? ext_idle_notifier_v1_get_input_idle_notification(notifier_, timeout, seat_)
                                          : ext_idle_notifier_v1_get_idle_notification(notifier_, timeout, seat_);
    ext_idle_notification_v1_add_listener(notification_, &listener, this);
    // A full socket only delays the request to the next read.
    if (wl_display_flush(display_) < 0 && errno != EAGAIN) lose(failure("sending"));
}

void WaylandIdleSource::dropNotification() {
    if (notification_) ext_idle_notification_v1_destroy(notification_);
    notification_ = nullptr;
}

void WaylandIdleSource::readEvents() {
    if (lost_) return;
    // prepare_read fails while events wait in the queue, so those are dispatched first. Each
    // successful prepare must then end in exactly one read or cancel.
    while (wl_display_prepare_read(display_) != 0) {
        if (wl_display_dispatch_pending(display_) < 0) return lose(failure("handling events"));
    }
    if (wl_display_flush(display_) < 0 && errno != EAGAIN) {
        wl_display_cancel_read(display_);
        return lose(failure("sending"));
    }
    // A zero timeout means this never blocks: with nothing to read, the read is cancelled.
    pollfd fd{wl_display_get_fd(display_), POLLIN, 0};
    if (poll(&fd, 1, 0) > 0) {
        if (wl_display_read_events(display_) < 0) return lose(failure("reading"));
    } else {
        wl_display_cancel_read(display_);
    }
    // Hands what was just read to the listeners, which stamp it with the current time.
    if (wl_display_dispatch_pending(display_) < 0) lose(failure("handling events"));
}

std::string WaylandIdleSource::failure(const char* what) const {
    // The display's own error is preferred, and errno is used when it has none.
    const int error = wl_display_get_error(display_);
    return std::string("the connection to the compositor failed while ") + what + " (" +
           std::strerror(error ? error : errno) + ")";
}

// Waits at most kAnswerTimeout for a sync callback, using readEvents' cycle but with a poll
// bounded by the time left.
bool WaylandIdleSource::roundTrip() {
    bool answered = false;
    static const wl_callback_listener listener = {
        [](void* data, wl_callback*, std::uint32_t) { *static_cast<bool*>(data) = true; }};
    wl_callback* callback = wl_display_sync(display_);
    wl_callback_add_listener(callback, &listener, &answered);
    const auto deadline = std::chrono::steady_clock::now() + kAnswerTimeout;
    while (!answered && !lost_) {
        if (wl_display_prepare_read(display_) != 0) {
            if (wl_display_dispatch_pending(display_) < 0) lose(failure("handling events"));
            continue;
        }
        wl_display_flush(display_);
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd fd{wl_display_get_fd(display_), POLLIN, 0};
        // Running out of time or a failed poll cancels the read and ends the wait with `answered`
        // still false.
        if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) <= 0) {
            wl_display_cancel_read(display_);
            break;
        }
        if (wl_display_read_events(display_) < 0) {
            lose(failure("reading"));
            break;
        }
        if (wl_display_dispatch_pending(display_) < 0) lose(failure("handling events"));
    }
    // The callback's listener points at this frame's flag: it must not outlive it.
    wl_callback_destroy(callback);
    return answered;
}

void WaylandIdleSource::lose(const std::string& why) {
    // Only the first loss counts: its reason is the one logged.
    if (lost_) return;
    lost_ = true;
    qWarning("away detection: %s; nobody is counted away from now on", why.c_str());
    // This may run inside the socket notifier's own signal: it goes once that has returned.
    if (events_) {
        events_->setEnabled(false);
        // Released first, so `events_` is empty at once while the object itself is deleted later.
        events_.release()->deleteLater();
    }
}

}  // namespace pestrel
