#pragma once

// The window system of a Wayland compositor built on wlroots (sway, Hyprland, river, Wayfire, labwc, niri and
// others), read through the zwlr_foreign_toplevel_manager_v1 protocol on a Wayland connection of its own, so it
// works whatever platform Qt runs on.
//
// What the protocol gives and what it does not:
// - every toplevel window with its title, application id, states (activated, minimized, ...) and, from version 3,
//   the toplevel it belongs to. A window gets an id of ours, stable for its lifetime. At most kMaxWindows windows
//   are kept, as by the other Wayland backends; the compositor is told to forget any beyond them.
// - no process ids: every window's owner pid is 0, and the owner's name is the Name of the desktop entry installed
//   for the application id (or the id itself).
// - no stacking order: listings put the most recently activated window first.
// - no window pictures: thumbnails are the application's icon from its desktop entry and the icon theme, and
//   there is no permission to ask for.
// The compositor announces every activation and every title change, so the frontmost window and its title are
// known without polling. Titles are cut to kMaxReportedBytes as they arrive and kept in memory only.

#include "host/window_system.h"

#include <QStringList>

#include <chrono>
#include <memory>
#include <string>

namespace pestrel {

struct WlrootsOptions {
    // The Wayland display to connect to: a socket name in $XDG_RUNTIME_DIR or an absolute path; empty means
    // $WAYLAND_DISPLAY (or wayland-0).
    std::string display;
    // How long start-up waits for the compositor's first answers before it gives up on it.
    std::chrono::milliseconds answerTimeout{3000};
    // Where desktop entries and icons are looked for; empty means the standard folders.
    QStringList dataDirs;
    QStringList iconDirs;
    // The icon theme; empty means Qt's current theme (when an application object exists).
    QString iconTheme;
};

// Connects to the compositor; null when it cannot be reached or does not offer the protocol, with the reason in
// `why` (on success `why` names the protocol version found).
std::unique_ptr<WindowSystem> createWlrootsWindowSystem(WlrootsOptions options = {}, std::string* why = nullptr);

}  // namespace pestrel
