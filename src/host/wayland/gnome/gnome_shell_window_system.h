#pragma once

// The window system of GNOME Shell (43 and later), which offers no window protocol to ordinary programs. Pestrel
// ships a Shell extension (extension/) that exports the Shell's windows on the session bus: the list (the Shell's
// window id, the application id, the title, the application's name, the pid), the focused window, a focus-changed
// signal and a picture of any window (PNG, at most 300 wide). The extension answers only a caller whose process runs
// a Pestrel program named in its metadata (the installed one; the installer writes its path there), and sends its
// signal to the last such caller alone, until that caller leaves the bus; owning Pestrel's bus name is not enough.
// This side hears only the Shell's own connection.
//
// The extension runs only when the user has enabled it. Installed but off, the backend still opens, does not watch
// the session and offers to turn it on (gnome-extensions enable); installed after the Shell started, the Shell
// finds it at the next log-in.

#include "host/window_system.h"

#include <QStringList>

#include <chrono>
#include <memory>
#include <string>

namespace pestrel {

struct GnomeShellOptions {
    // How long a call to the Shell may take before it counts as unanswered.
    std::chrono::milliseconds answerTimeout{3000};
    // Where desktop entries and icons are looked for; empty means the standard folders.
    QStringList dataDirs;
    QStringList iconDirs;
    // The icon theme; empty means Qt's current theme (when an application object exists).
    QString iconTheme;
    // The program that turns the extension on; empty means gnome-extensions from PATH.
    QString extensionsTool;
};

inline constexpr char kGnomeExtensionUuid[] = "pestrel-windows@pestrel.io";

// Connects to the GNOME Shell on the session bus; null when there is none (or it cannot be reached), with the
// reason in `why`. Needs an application object. When the extension does not answer, the backend comes back
// not watching the session, with what the user can do about it (see WindowSystem::watchingSetup).
std::unique_ptr<WindowSystem> createGnomeShellWindowSystem(GnomeShellOptions options = {}, std::string* why = nullptr);

}  // namespace pestrel
