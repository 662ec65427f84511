#pragma once

// The desktop's idle time for away detection: on X11 the MIT-SCREEN-SAVER extension's time since the last input,
// on a GNOME Wayland session Mutter's idle monitor on the session bus, on other Wayland compositors their idle
// announcements (wayland_idle_source.h) where they make them. Other sessions have none.

#include <memory>

#include "session/idle_source.h"

namespace pestrel {

// The source for this session, or null when it has none. X11 wins when both could answer (an X11 session with
// Mutter): the server sees every input of its own clients directly. Mutter's monitor comes before announcements,
// which are asked for one threshold at a time.
std::unique_ptr<IdleSource> createIdleSource();

// The X server named by `display` (null: $DISPLAY), or null when it cannot be reached or lacks the extension.
std::unique_ptr<IdleSource> createX11IdleSource(const char* display = nullptr);

}  // namespace pestrel
