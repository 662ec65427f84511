/*
 * Decides which window-system backend watches the desktop session, reading the session's type,
 * desktop names and displays from environment variables. Backends are listed in a fixed order,
 * each with a kind and an open function that returns a window system or sets a reason why it
 * cannot. chooseBackend first honours PESTREL_WINDOW_SYSTEM when it names a listed backend, then
 * tries backends of the session's own kind in list order, and otherwise returns a null window
 * system named "none". Each result carries a reason describing the session and any refusals, for
 * the log.
 */
#include "host/backend_choice.h"

#include "host/wayland/gnome/gnome_shell_window_system.h"
#include "host/wayland/kwin/kwin_window_system.h"
#ifdef PESTREL_HAVE_X11
#include "host/x11/x11_window_system.h"
#endif
#ifdef PESTREL_HAVE_WLROOTS
#include "host/wayland/wlroots/wlroots_window_system.h"
#endif

#include <QString>

#include <algorithm>
#include <cstdlib>

namespace pestrel {

namespace {

std::string environment(const char* name) {
    // Unset and empty variables both come back as an empty string, and the rest of this file
    // treats them alike.
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string lower(std::string text) {
    // Each byte is cast to unsigned char before std::tolower, which is undefined for negative
    // values other than EOF.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string names(const std::vector<WindowBackend>& backends) {
    std::string list;
    for (const auto& backend : backends) list += (list.empty() ? "" : ", ") + backend.name;
    return list;
}

// Whether XDG_CURRENT_DESKTOP (a colon-separated list) names `desktop`, in lower case.
bool desktopIs(const SessionEnvironment& session, const std::string& desktop) {
    // Both ends get a colon so only whole entries match: "KDE:Plasma" becomes ":kde:plasma:",
    // which contains ":kde:" but would not match "kd". `desktop` must already be lower case.
    const std::string list = ":" + lower(session.currentDesktop) + ":";
    return list.find(":" + desktop + ":") != std::string::npos;
}

// What the session is, for the log line.
std::string describe(const SessionEnvironment& session) {
    // A Wayland session is named as such even when DISPLAY is also set.
    std::string text =
        session.isWayland() ? "Wayland session" : (session.x11Display.empty() ? "no display" : "X11 session");
    if (!session.currentDesktop.empty()) text += " (" + session.currentDesktop + ")";
    return text;
}

// Opens `backend`; the result watches the session only when the backend is of the session's own kind.
BackendChoice open(const WindowBackend& backend, const SessionEnvironment& session, std::string& why) {
    // The reason starts empty; callers fill it in.
    BackendChoice choice{backend.open(session, why), backend.name, {}};
    if (choice.system && backend.kind == WindowBackend::Kind::x11 && session.isWayland()) {
        // XWayland's windows only: the native ones never show, and their activation looks like nothing changed.
        choice.system->setWatchesSession(false);
    }
    return choice;
}

BackendChoice standIn(std::string reason) {
    return BackendChoice{createNullWindowSystem(), "none", std::move(reason)};
}

}  // namespace

SessionEnvironment SessionEnvironment::current() {
    // Values are given in member order: session type, current desktop, Wayland display, X11
    // display, then the forced backend name.
    return SessionEnvironment{environment("XDG_SESSION_TYPE"), environment("XDG_CURRENT_DESKTOP"),
                              environment("WAYLAND_DISPLAY"), environment("DISPLAY"),
                              environment("PESTREL_WINDOW_SYSTEM")};
}

bool SessionEnvironment::isWayland() const {
    // A Wayland display alone is enough; otherwise XDG_SESSION_TYPE must equal "wayland", ignoring
    // case.
    return !waylandDisplay.empty() || lower(sessionType) == "wayland";
}

std::vector<WindowBackend> availableBackends() {
    // List order matters: tryKind takes the first backend of a kind that opens, so wlroots, when
    // compiled in, is tried before kwin and gnome.
    std::vector<WindowBackend> backends;
#ifdef PESTREL_HAVE_WLROOTS
    backends.push_back(
        {"wlroots", WindowBackend::Kind::waylandNative, [](const SessionEnvironment& session, std::string& why) {
             WlrootsOptions options;
             options.display = session.waylandDisplay;
             return createWlrootsWindowSystem(std::move(options), &why);
         }});
#endif
    backends.push_back({"kwin", WindowBackend::Kind::waylandNative,
                        [](const SessionEnvironment& session, std::string& why) -> std::unique_ptr<WindowSystem> {
                            // KWin's scripting interface is asked only in a KDE session (or one that names none).
                            if (!session.currentDesktop.empty() && !desktopIs(session, "kde")) {
                                why = "not a KDE session";
                                return nullptr;
                            }
                            return createKWinWindowSystem({}, &why);
                        }});
    backends.push_back({"gnome", WindowBackend::Kind::waylandNative,
                        [](const SessionEnvironment& session, std::string& why) -> std::unique_ptr<WindowSystem> {
                            // The Shell's extension is asked only in a GNOME session (or one that names none).
                            if (!session.currentDesktop.empty() && !desktopIs(session, "gnome")) {
                                why = "not a GNOME session";
                                return nullptr;
                            }
                            return createGnomeShellWindowSystem({}, &why);
                        }});
#ifdef PESTREL_HAVE_X11
    backends.push_back({"x11", WindowBackend::Kind::x11,
                        [](const SessionEnvironment& session, std::string& why) -> std::unique_ptr<WindowSystem> {
                            if (session.x11Display.empty()) {
                                why = "DISPLAY is not set";
                                return nullptr;
                            }
                            X11Options options;
                            options.display = session.x11Display;
                            auto system = createX11WindowSystem(std::move(options));
                            // why is set on success too, so the chosen reason names the display.
                            why =
                                system ? "display " + session.x11Display : "cannot open display " + session.x11Display;
                            return system;
                        }});
#endif
    // The none backend has its own kind, which chooseBackend never tries by kind; it is reached
    // only by naming it in PESTREL_WINDOW_SYSTEM.
    backends.push_back({"none", WindowBackend::Kind::none,
                        [](const SessionEnvironment&, std::string&) { return createNullWindowSystem(); }});
    return backends;
}

BackendChoice chooseBackend(const SessionEnvironment& session, const std::vector<WindowBackend>& backends) {
    std::string note;
    if (!session.forced.empty()) {
        // Matched in lower case against the listed names, which are all lower case, so "KWin"
        // selects kwin.
        const std::string wanted = lower(session.forced);
        const auto it = std::find_if(backends.begin(), backends.end(),
                                     [&](const WindowBackend& backend) { return backend.name == wanted; });
        if (it != backends.end()) {
            std::string why;
            BackendChoice choice = open(*it, session, why);
            const std::string forced = "forced by PESTREL_WINDOW_SYSTEM (" + describe(session) + ")";
            // A forced backend that fails to open does not fall back to the others; a null system
            // is returned with the reason.
            if (!choice.system) return standIn(forced + ", but " + it->name + " cannot serve it: " + why);
            choice.reason = forced + (why.empty() ? "" : "; " + why);
            // Forcing x11 in a Wayland session opens it with session watching off, and the reason
            // says so.
            if (!choice.system->watchesSession()) choice.reason += "; it cannot see this session's windows";
            return choice;
        }
        // An unknown name is noted at the front of the reason, and choosing continues as if
        // nothing were forced.
        note = "PESTREL_WINDOW_SYSTEM=" + session.forced + " names no backend (" + names(backends) +
               "), chosen as usual: ";
    }

    std::vector<std::string> refusals;
    const auto tryKind = [&](WindowBackend::Kind kind) -> std::optional<BackendChoice> {
        for (const auto& backend : backends) {
            if (backend.kind != kind) continue;
            std::string why;
            BackendChoice choice = open(backend, session, why);
            if (choice.system) {
                choice.reason = note + describe(session) + (why.empty() ? "" : "; " + why);
                return choice;
            }
            refusals.push_back(backend.name + ": " + why);
        }
        return std::nullopt;
    };
    const auto refused = [&] {
        std::string text;
        for (const auto& refusal : refusals) text += (text.empty() ? "" : "; ") + refusal;
        return text;
    };

    // In a Wayland session only native backends are tried, even when DISPLAY is also set.
    if (session.isWayland()) {
        if (auto choice = tryKind(WindowBackend::Kind::waylandNative)) return std::move(*choice);
        // X11 would see XWayland's windows alone and report a native window in front as no change at all.
        return standIn(note + describe(session) + " whose compositor offers no window protocol Pestrel supports" +
                       (refusals.empty() ? std::string() : " (" + refused() + ")"));
    }
    if (!session.x11Display.empty()) {
        if (auto choice = tryKind(WindowBackend::Kind::x11)) return std::move(*choice);
        return standIn(note + describe(session) + " that cannot be watched (" + refused() + ")");
    }
    // Reached when neither WAYLAND_DISPLAY nor DISPLAY is set and the session type is not wayland.
    return standIn(note + "no Wayland or X11 display in the environment");
}

}  // namespace pestrel
