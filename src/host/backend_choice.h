#pragma once

// Which window backend serves this session, chosen once at start-up. In a Wayland session: the first native backend
// that answers (wlroots foreign-toplevel, then KWin, then GNOME Shell, each of the last two only in its own
// desktop's session or one that names none), never X11, which would see XWayland's windows alone. In an X11 session:
// X11. Otherwise, or when none answers: the stand-in that lists nothing. PESTREL_WINDOW_SYSTEM=<name> forces a backend
// by name, for diagnosis: one that cannot open gives the stand-in, a name that names no backend is passed over. Every
// backend the build has is one entry of availableBackends(); the choice itself only walks that table.

#include "host/window_system.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pestrel {

// What the choice reads of the environment.
struct SessionEnvironment {
    std::string sessionType;     // XDG_SESSION_TYPE
    std::string currentDesktop;  // XDG_CURRENT_DESKTOP
    std::string waylandDisplay;  // WAYLAND_DISPLAY
    std::string x11Display;      // DISPLAY
    std::string forced;          // PESTREL_WINDOW_SYSTEM

    static SessionEnvironment current();
    // A Wayland session: a Wayland display is named, or the login manager says so.
    bool isWayland() const;
};

// One window backend.
struct WindowBackend {
    enum class Kind {
        waylandNative,  // sees a Wayland session's windows through its compositor
        x11,            // sees an X server's windows
        none,           // the stand-in
    };
    std::string name;  // as PESTREL_WINDOW_SYSTEM names it
    Kind kind = Kind::none;
    // Opens the backend for this session; nothing when it cannot serve it, with the reason in `why`. On success
    // `why` may say what was found.
    std::function<std::unique_ptr<WindowSystem>(const SessionEnvironment&, std::string& why)> open;
};

struct BackendChoice {
    std::unique_ptr<WindowSystem> system;
    std::string name;    // the chosen backend's name
    std::string reason;  // one line: why this one
};

// The backends of this build: native Wayland ones first, then X11, then the stand-in "none".
std::vector<WindowBackend> availableBackends();

// Walks `backends` for `session`. Never fails: the stand-in ends every road. A backend that cannot see the
// session's windows comes back with watchesSession() false.
BackendChoice chooseBackend(const SessionEnvironment& session, const std::vector<WindowBackend>& backends);

}  // namespace pestrel
