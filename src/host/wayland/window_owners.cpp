/*
 * Keeps a mutex-guarded map from window numbers to owners (pid and application id), filled one
 * entry at a time or replaced whole, and answers owner, pid and icon queries from it. Icon lookups
 * copy what they need under the lock, then ask the application directory.
 */
#include "host/wayland/window_owners.h"

#include "host/wayland/app_directory.h"

namespace pestrel {

void WindowOwners::set(std::uint32_t number, Owner owner) {
    std::lock_guard lock(mutex_);
    owners_[number] = std::move(owner);
}

void WindowOwners::erase(std::uint32_t number) {
    std::lock_guard lock(mutex_);
    owners_.erase(number);
}

void WindowOwners::clear() {
    std::lock_guard lock(mutex_);
    owners_.clear();
}

void WindowOwners::replace(std::unordered_map<std::uint32_t, Owner> owners) {
    std::lock_guard lock(mutex_);
    owners_ = std::move(owners);
}

std::optional<WindowOwners::Owner> WindowOwners::find(std::uint32_t number) const {
    std::lock_guard lock(mutex_);
    const auto it = owners_.find(number);
    if (it == owners_.end()) return std::nullopt;
    return it->second;
}

std::optional<std::int32_t> WindowOwners::pid(std::uint32_t number) const {
    const auto owner = find(number);
    // A pid of zero or less counts as unknown, so owners recorded with only an application id give
    // no pid.
    if (!owner || owner->pid <= 0) return std::nullopt;
    return owner->pid;
}

std::optional<QImage> WindowOwners::applicationIcon(std::int32_t pid, AppDirectory& apps) const {
    std::string appId;
    {
        std::lock_guard lock(mutex_);
        // Takes the first owner with this pid and an id, in the map's unspecified order, so one
        // process whose windows carry different ids may give either.
        for (const auto& [number, owner] : owners_) {
            if (owner.pid == pid && !owner.appId.empty()) {
                appId = owner.appId;
                break;
            }
        }
    }
    // Looked up outside the lock: the icon theme may read files.
    return apps.icon(appId);
}

std::optional<QImage> WindowOwners::windowIcon(std::uint32_t number, AppDirectory& apps) const {
    const auto owner = find(number);
    if (!owner) return std::nullopt;
    return apps.icon(owner->appId);
}

}  // namespace pestrel
