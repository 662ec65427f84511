#pragma once

// The window system as the host's window logic sees it: the frontmost window and the announcement of its changes,
// on-screen windows, running applications, window capture, application icons, and what the system lets Pestrel
// read and capture.
//
// The portable logic (the frontmost-window watcher, window listing, thumbnails with icon fallback, the monitor
// channel's dispatcher) is written against this interface only. Backends: x11/ (X11 with EWMH), wayland/wlroots/
// (compositors built on wlroots), wayland/kwin/ (KDE Plasma), wayland/gnome/ (GNOME Shell), and the stand-in below
// that answers nothing; backend_choice picks one at start-up. Tests of the logic use FakeWindowSystem
// (tests/support/). A backend that cannot answer gives the empty answer: no windows, no frontmost window, false,
// nothing.
//
// Threads: captureWindow, windowOwnerPid, applicationIcon and windowIcon may be called from any thread; everything
// else, the frontmost listener included, runs on the thread that created the backend (the UI thread).

#include <QImage>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pestrel {

// A rectangle in global screen points, origin at the top left.
struct WindowRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    friend bool operator==(const WindowRect&, const WindowRect&) = default;
};

// One on-screen window as the window system describes it. A field the system did not give (or gave with the
// wrong type) is absent; the logic skips such windows where it needs the field.
struct WindowEntry {
    std::optional<std::int64_t> windowId;  // X11: the client window; Wayland: a number of ours, stable for its life
    std::optional<std::int64_t> ownerPid;
    std::optional<std::string> ownerName;  // the owning application's name
    std::optional<std::string> appId;      // the owning application's id, as frontmostWindow gives it
    std::optional<std::string> title;
    std::optional<std::int64_t> layer;  // 0 for normal application windows
    std::optional<WindowRect> bounds;
};

// The window the user works in.
struct FrontWindow {
    std::int64_t windowId = 0;
    std::optional<std::int32_t> pid;
    std::optional<std::string> appId;  // absent when the application has none
    // The window's title as it reads now (a browser's names the page it shows); absent when the backend cannot
    // read it. Held in memory only, never written anywhere.
    std::optional<std::string> title = std::nullopt;
    friend bool operator==(const FrontWindow&, const FrontWindow&) = default;
};

// A running application.
struct RunningApplication {
    std::int32_t pid = 0;
    std::optional<std::string> appId;  // absent when it has none
    std::optional<std::string> name;   // the name it goes by
    bool regular = true;               // an ordinary application (not an accessory or background agent)
};

// What the user can do so that Pestrel watches the session, when the backend does not watch it yet.
struct WatchingSetup {
    enum class Step {
        none,    // nothing (or nothing Pestrel can help with)
        turnOn,  // turnOnWatching() can do it
        logOut,  // the desktop takes it up at the next log-in
    };
    Step step = Step::none;
    std::string message;  // one line that says where things stand; empty when there is nothing to say
};

class WindowSystem {
public:
    WindowSystem() = default;
    virtual ~WindowSystem() = default;
    WindowSystem(const WindowSystem&) = delete;
    WindowSystem& operator=(const WindowSystem&) = delete;

    // The window that has the user's attention, when it is an application's normal window; a dialog or other
    // transient window counts as the window it belongs to. Nothing when no such window is in front.
    virtual std::optional<FrontWindow> frontmostWindow() = 0;
    // Announces changes: from now on `listener` runs (on this thread, never from inside a call into the backend)
    // whenever the frontmost window, its application id or its title may have changed. An empty function stops it. A
    // backend that learns of no changes never calls it; callers poll as well.
    virtual void setFrontmostListener(std::function<void()> listener) = 0;
    // Whether, as things stand, the listener hears of every change of the frontmost window, so that a poll only
    // guards against the unforeseen and can be rare. Backends that cannot promise it answer false.
    virtual bool announcesFrontmostChanges() const { return false; }

    // Windows on screen, desktop elements excluded, front to back, of every layer.
    virtual std::vector<WindowEntry> onScreenWindows() = 0;
    // Every running application that has windows, one entry per process, in the system's order.
    virtual std::vector<RunningApplication> runningApplications() = 0;

    // Whether window titles may be read; asking never prompts.
    virtual bool canReadTitles() = 0;
    // Asks the system (and the user, where it prompts) to let titles be read; whether they may be at that moment.
    virtual bool requestTitleAccess() = 0;

    // Whether window pictures may be captured; asking never prompts.
    virtual bool canCaptureWindows() = 0;
    // Asks for the capture of window pictures; whether they may be captured at that moment.
    virtual bool requestCaptureAccess() = 0;
    // Whether asking for capture could ever grant it. Where the system has no window capture at all,
    // thumbnails are application icons and there is nothing to ask for.
    virtual bool canRequestCaptureAccess() { return true; }

    // The window's picture without frame or shadow at full pixel density; nothing when it cannot be captured.
    virtual std::optional<QImage> captureWindow(std::uint32_t windowId) = 0;
    // The owner process of that one window; nothing when the window does not exist.
    virtual std::optional<std::int32_t> windowOwnerPid(std::uint32_t windowId) = 0;
    // The application's icon at its own size; nothing when there is none.
    virtual std::optional<QImage> applicationIcon(std::int32_t pid) = 0;
    // The icon of the application that owns the window; nothing when the window does not exist or its application
    // has no icon. Backends that know no process ids answer this from the window's application id.
    virtual std::optional<QImage> windowIcon(std::uint32_t windowId) {
        const auto owner = windowOwnerPid(windowId);
        return owner ? applicationIcon(*owner) : std::nullopt;
    }

    // Whether the backend sees the windows the user works with in this session. A backend that sees only some of
    // them (X11 inside a Wayland session sees XWayland's windows alone) or none (the stand-in, a compositor that
    // went away) answers false, and Pestrel then says that it cannot watch rather than guess.
    bool watchesSession() const { return watchesSession_; }
    // While the backend does not watch: what would let it. Turning on may take a second and may start a program.
    virtual WatchingSetup watchingSetup() { return {}; }
    virtual WatchingSetup turnOnWatching() { return watchingSetup(); }
    void setWatchesSession(bool watches) { watchesSession_ = watches; }

private:
    bool watchesSession_ = true;
};

// The stand-in when no backend can be used: nothing on screen, nothing running, no permissions, and it does not
// watch the session.
std::unique_ptr<WindowSystem> createNullWindowSystem();

// The best backend for this session (see backend_choice.h), or one that answers nothing.
std::unique_ptr<WindowSystem> createWindowSystem();

}  // namespace pestrel
