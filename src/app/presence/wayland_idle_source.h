#pragma once

// Away detection on Wayland compositors that announce idleness (the ext-idle-notify interface: sway and the other
// wlroots compositors, KWin, COSMIC). Pestrel opens a connection of its own to the compositor, asks to be told
// once the user has given no input for the session's away threshold, and reads the answers as they arrive on the
// event loop; NotifiedIdle turns them into the idle time the session reads.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "session/idle_source.h"
#include "session/notified_idle.h"

class QSocketNotifier;
struct wl_display;
struct wl_registry;
struct wl_seat;
struct ext_idle_notifier_v1;
struct ext_idle_notification_v1;

namespace pestrel {

class Clock;

class WaylandIdleSource final : public IdleSource {
public:
    // The compositor at `display` (null: $WAYLAND_DISPLAY), or null, with the reason in `why`, when it cannot be
    // reached, does not answer in time or offers no idle notifier. `clock` must be the session's.
    static std::unique_ptr<WaylandIdleSource> open(const char* display, const Clock& clock, std::string* why = nullptr);
    ~WaylandIdleSource() override;

    std::optional<Duration> idleTime() override;
    void setThreshold(Duration threshold) override;

    // The notifier's version as bound. From 2 on Pestrel asks for input alone, so a video that keeps the screen on
    // does not count as someone at the keyboard.
    std::uint32_t notifierVersion() const { return notifierVersion_; }

private:
    WaylandIdleSource(wl_display* display, const Clock& clock);
    bool start(std::string& why);
    // Dispatches what the compositor sent, without waiting for more.
    void readEvents();
    // Waits, up to a deadline, until the compositor has answered everything sent so far.
    bool roundTrip();
    // Stops for good: from now on the idle time cannot be read.
    void lose(const std::string& why);
    std::string failure(const char* what) const;
    void dropNotification();

    wl_display* display_;
    const Clock& clock_;
    wl_registry* registry_ = nullptr;
    wl_seat* seat_ = nullptr;
    std::uint32_t seatName_ = 0;
    ext_idle_notifier_v1* notifier_ = nullptr;
    std::uint32_t notifierName_ = 0;
    std::uint32_t notifierVersion_ = 0;
    ext_idle_notification_v1* notification_ = nullptr;
    NotifiedIdle notified_;
    std::unique_ptr<QSocketNotifier> events_;
    bool lost_ = false;
};

}  // namespace pestrel
