/*
 * Keeps each window id's owner (pid and application id) in one table behind one mutex, so every
 * member locks only for its own read or change. pid, applicationIcon and windowIcon answer from
 * that table, and icons are looked up in the AppDirectory only after the lock is released.
 */
#include "host/wayland/common/window_owners.h"

#include "host/wayland/common/app_directory.h"

namespace pestrel {

void WindowOwners::set(std::uint32_t windowId, Owner owner) {
    std::lock_guard lock(mutex_);
    owners_[windowId] = std::move(owner);
}

void WindowOwners::erase(std::uint32_t windowId) {
    std::lock_guard lock(mutex_);
    owners_.erase(windowId);
}

void WindowOwners::clear() {
    std::lock_guard lock(mutex_);
    owners_.clear();
}

void WindowOwners::replace(std::unordered_map<std::uint32_t, Owner> owners) {
    std::lock_guard lock(mutex_);
    owners_ = std::move(owners);
}

std::optional<WindowOwners::Owner> WindowOwners::find(std::uint32_t windowId) const {
    std::lock_guard lock(mutex_);
    const auto it = owners_.find(windowId);
    if (it == owners_.end()) return std::nullopt;
    return it->second;
}

std::optional<std::int32_t> WindowOwners::pid(std::uint32_t windowId) const {
    const auto owner = find(windowId);
    // A pid of 0 or below stands for no process, so it is never handed out as an owner.
    if (!owner || owner->pid <= 0) return std::nullopt;
    return owner->pid;
}

std::optional<QImage> WindowOwners::applicationIcon(std::int32_t pid, AppDirectory& apps) const {
    std::string appId;
    {
        std::lock_guard lock(mutex_);
        // The first matching window with an application id decides; unordered_map order is
        // unspecified, so which one wins is unspecified when a process's windows carry different
        // ids. With no match, appId stays empty and is still passed on.
        for (const auto& [windowId, owner] : owners_) {
            if (owner.pid == pid && !owner.appId.empty()) {
                appId = owner.appId;
                break;
            }
        }
    }
    // Looked up outside the lock: the icon theme may read files.
    return apps.icon(appId);
}

std::optional<QImage> WindowOwners::windowIcon(std::uint32_t windowId, AppDirectory& apps) const {
    const auto owner = find(windowId);
    if (!owner) return std::nullopt;
    return apps.icon(owner->appId);
}

}  // namespace pestrel
