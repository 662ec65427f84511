/*
 * Turns the window facts a backend gathers into listing entries and a list of running
 * applications, naming each owner through AppDirectory when the backend gave no name.
 */
#include "host/wayland/common/window_listing.h"

#include "host/wayland/common/app_directory.h"

#include <QCoreApplication>

#include <algorithm>

namespace pestrel {

std::string ownerName(const WindowFacts& window, AppDirectory& apps) {
    if (!window.appName.empty()) return window.appName;
    const std::string noId;
    // The desktop file name is tried before the app id; a missing id becomes an empty string and
    // is skipped.
    for (const std::string* key : {&window.desktopFile, window.appId ? &*window.appId : &noId}) {
        if (key->empty()) continue;
        if (auto name = apps.name(*key)) return std::move(*name);
    }
    // Without any entry, the raw id stands in for a name, and after it a translatable placeholder.
    if (window.appId && !window.appId->empty()) return *window.appId;
    return QCoreApplication::translate("WindowListing", "Unknown application").toStdString();
}

std::vector<WindowEntry> onScreenEntries(std::vector<WindowFacts> windows, AppDirectory& apps) {
    std::vector<WindowEntry> entries;
    for (WindowFacts& window : windows) {
        if (!window.onScreen) continue;
        WindowEntry entry;
        entry.windowId = window.windowId;
        entry.ownerPid = window.pid;
        entry.ownerName = ownerName(window, apps);
        entry.appId = std::move(window.appId);
        entry.title = std::move(window.title);
        entry.layer = 0;
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<RunningApplication> runningApplicationList(std::vector<WindowFacts> windows, ApplicationKey key,
                                                       AppDirectory& apps) {
    const bool byProcess = key == ApplicationKey::process;
    std::vector<RunningApplication> list;
    for (WindowFacts& window : windows) {
        // Windows without a pid (when grouping by process) or without an id (when grouping by app
        // id) cannot be grouped and are left out.
        if (byProcess ? window.pid <= 0 : !window.appId) continue;
        // The linear scan keeps each group's first window for its name and keeps the windows'
        // order.
        const bool listed = std::any_of(list.begin(), list.end(), [&](const RunningApplication& app) {
            return byProcess ? app.pid == window.pid : app.appId == window.appId;
        });
        if (listed) continue;
        std::string name = ownerName(window, apps);
        list.push_back(RunningApplication{window.pid, std::move(window.appId), std::move(name), true});
    }
    return list;
}

}  // namespace pestrel
