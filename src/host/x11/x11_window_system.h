#pragma once

#include "host/window_system.h"

#include <memory>

namespace pestrel {

// The window system of the X11 display named by $DISPLAY, read through EWMH and its own xcb connection (so it
// works whatever platform Qt runs on). Null when no display can be opened.
std::unique_ptr<WindowSystem> createX11WindowSystem();

}  // namespace pestrel
