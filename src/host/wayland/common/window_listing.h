#pragma once

// The answers of onScreenWindows and runningApplications, built alike by every Wayland backend from what it knows of
// its windows. The backends differ in what a compositor reports and in the order they list windows; the rules for
// the owner's name, the entries and the application list are the same.

#include "host/window_system.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pestrel {

class AppDirectory;

// One window, as a backend reports it to the listings.
struct WindowFacts {
    std::uint32_t windowId = 0;
    std::int32_t pid = 0;              // 0: the compositor names no process
    std::optional<std::string> appId;  // absent when the window has none
    std::optional<std::string> title;
    std::string appName;      // the application's name as the compositor gives it; empty when it gives none
    std::string desktopFile;  // the desktop entry the compositor names for the window; empty when none
    bool onScreen = true;     // false for a minimised window and for a dialog, which is part of its main window
};

// The name the window's owner goes by: the compositor's name for the application, else the Name of the desktop entry
// of the window's desktop file or application id, else the application id itself, else "Unknown application".
std::string ownerName(const WindowFacts& window, AppDirectory& apps);

// The entries of the windows on screen, in the order given, all of layer 0.
std::vector<WindowEntry> onScreenEntries(std::vector<WindowFacts> windows, AppDirectory& apps);

// What one running application stands for.
enum class ApplicationKey {
    process,  // one entry per process; windows without a pid are left out
    appId,    // one entry per application id, where the compositor names no processes; windows without one are left out
};
// The running applications of the windows, in the order of each one's first window, all regular.
std::vector<RunningApplication> runningApplicationList(std::vector<WindowFacts> windows, ApplicationKey key,
                                                       AppDirectory& apps);

}  // namespace pestrel
