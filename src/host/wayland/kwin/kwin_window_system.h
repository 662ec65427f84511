#pragma once

// The window system of KDE Plasma's compositor, KWin (Plasma 5.27 and 6), which offers no window protocol to
// ordinary programs but runs scripts. Pestrel loads a small script of its own (window_reports.js) through KWin's
// scripting D-Bus interface; the script reports every application window (a stable id, the resource class, the
// caption, the pid, the desktop file name, the window it belongs to) and every activation back to an object that
// Pestrel exports. It reports to the unique bus name of the connection that loaded it, written into the script at
// load time, so no program that takes Pestrel's well-known name later hears it; on this side only calls from the
// current owner of org.kde.KWin are heard.
//
// The script goes by a fixed plugin name: it is unloaded when the backend goes. One left by a Pestrel that crashed
// stops reporting, and asks KWin to unload it, at its first report after that Pestrel's connection is gone; a start
// that still finds one unloads it before loading a fresh one.
//
// Window pictures: KWin hands them only to programs granted the screenshot interface through their desktop
// entry, which an ordinary program does not have; thumbnails are the application's icon.

#include "host/window_system.h"

#include <QStringList>

#include <chrono>
#include <memory>
#include <string>

namespace pestrel {

struct KWinOptions {
    // How long start-up waits for the script's first report of the windows.
    std::chrono::milliseconds answerTimeout{5000};
    // Where desktop entries and icons are looked for; empty means the standard folders.
    QStringList dataDirs;
    QStringList iconDirs;
    // The icon theme; empty means Qt's current theme (when an application object exists).
    QString iconTheme;
};

// The plugin name the script is loaded under.
inline constexpr char kKWinScriptName[] = "io.pestrel.Pestrel.windows";

// Loads the script into the KWin on the session bus; null when KWin is not there, refuses the script or the script
// does not report, with the reason in `why`. Needs an application object (the reports arrive through its event
// loop) and the session bus, on which it owns Pestrel's name.
std::unique_ptr<WindowSystem> createKWinWindowSystem(KWinOptions options = {}, std::string* why = nullptr);

}  // namespace pestrel
