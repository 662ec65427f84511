#pragma once

#include "host/window_system.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

struct xcb_connection_t;

namespace pestrel {

struct X11Options {
    // The display to open; empty means $DISPLAY.
    std::string display;
    // Whether to ask the X-Resource extension which local process made a window. Tests turn it off to stand for
    // a server without it (or a client it cannot place).
    bool useResourceExtension = true;
    // Test seam: runs on the UI connection while one window is being described, after the first of its requests
    // went out and before the rest; a test destroys the window there to make it vanish mid-describe.
    std::function<void(xcb_connection_t* connection, std::uint32_t window)> whileDescribing;
};

// What the backend has asked the server on its UI connection so far.
struct X11Statistics {
    std::uint64_t roundTrips = 0;        // waits for a batch of replies
    std::uint64_t windowsDescribed = 0;  // windows whose class, pid, type and state were read
};

// The window system of an X11 display, read through EWMH and connections of its own (so it works whatever
// platform Qt runs on). Null when the display cannot be opened.
std::unique_ptr<WindowSystem> createX11WindowSystem(X11Options options = {});

// The statistics of a window system made by createX11WindowSystem (zero for any other).
X11Statistics x11Statistics(const WindowSystem& windowSystem);

}  // namespace pestrel
