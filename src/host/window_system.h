#pragma once

// The window system as the host's window logic sees it: on-screen windows, the frontmost application, running
// applications, accessibility windows, window capture, application icons and permissions.
//
// The portable logic (the frontmost-window watcher, window listing with title matching, thumbnails with icon
// fallback, the monitor channel's dispatcher) is written against this interface only. Backends: x11/ (X11 with
// EWMH) and fake/ (in memory, for tests). A backend that cannot answer gives the empty answer: no windows, no
// frontmost application, false, nothing.

#include <QImage>

#include <cstdint>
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
    std::optional<std::int64_t> number;  // the window's number (X11: the client window id)
    std::optional<std::int64_t> ownerPid;
    std::optional<std::string> ownerName;
    std::optional<std::int64_t> layer;  // 0 for normal application windows
    std::optional<WindowRect> bounds;
};

// A running application.
struct RunningApplication {
    std::int32_t pid = 0;
    std::optional<std::string> bundleId;  // application id; absent when it has none
    std::optional<std::string> localizedName;
    bool regular = true;  // an ordinary application (not an accessory or background agent)
};

// One of an application's windows as its accessibility interface reports it.
struct AccessibilityWindow {
    std::optional<WindowRect> frame;   // absent when position or size cannot be read
    std::optional<std::string> title;  // absent when the title cannot be read
};

class WindowSystem {
public:
    WindowSystem() = default;
    virtual ~WindowSystem() = default;
    WindowSystem(const WindowSystem&) = delete;
    WindowSystem& operator=(const WindowSystem&) = delete;

    // Windows on screen, desktop elements excluded, front to back, of every layer.
    virtual std::vector<WindowEntry> onScreenWindows() = 0;
    // The frontmost application, if any.
    virtual std::optional<RunningApplication> frontmostApplication() = 0;
    // Every running application in the system's order.
    virtual std::vector<RunningApplication> runningApplications() = 0;
    // The running application with that process id, if any.
    virtual std::optional<RunningApplication> runningApplication(std::int32_t pid) = 0;

    // Whether window titles may be read; asking never prompts.
    virtual bool accessibilityTrusted() = 0;
    // Asks the system (and the user, where it prompts) for that trust; the trust at that moment.
    virtual bool requestAccessibilityTrust() = 0;
    // The accessibility windows of the application with that process id, in the application's order.
    virtual std::vector<AccessibilityWindow> accessibilityWindows(std::int32_t pid) = 0;

    // Whether window pictures may be captured; asking never prompts.
    virtual bool screenCaptureAllowed() = 0;
    // Asks for that permission; the permission at that moment.
    virtual bool requestScreenCapture() = 0;

    // The following three may be called from a background thread, concurrently with everything else.
    // The window's picture without frame or shadow at full pixel density; nothing when it cannot be captured.
    virtual std::optional<QImage> captureWindow(std::uint32_t number) = 0;
    // The owner process of that one window; nothing when the window does not exist.
    virtual std::optional<std::int32_t> windowOwnerPid(std::uint32_t number) = 0;
    // The application's icon at its own size; nothing when there is none.
    virtual std::optional<QImage> applicationIcon(std::int32_t pid) = 0;
};

// The best backend for this session (X11 when a display is reachable), or one that answers nothing.
std::unique_ptr<WindowSystem> createWindowSystem();

}  // namespace pestrel
