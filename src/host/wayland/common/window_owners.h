#pragma once

// Which application owns each window, by window id: what a Wayland backend's look-ups from other threads
// (owner pids and icons, for thumbnails) need, kept apart from the backend's own state on the UI thread. Every
// member may be called from any thread.

#include <QImage>

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace pestrel {

class AppDirectory;

class WindowOwners final {
public:
    struct Owner {
        std::int32_t pid = 0;  // 0: the compositor names no process
        std::string appId;     // what the application's name and icon are looked up by
    };

    void set(std::uint32_t windowId, Owner owner);
    void erase(std::uint32_t windowId);
    void clear();
    // Everything at once, for a backend that reads whole lists.
    void replace(std::unordered_map<std::uint32_t, Owner> owners);
    std::optional<Owner> find(std::uint32_t windowId) const;

    // The answers WindowSystem's windowOwnerPid, applicationIcon and windowIcon give from this table.
    std::optional<std::int32_t> pid(std::uint32_t windowId) const;
    std::optional<QImage> applicationIcon(std::int32_t pid, AppDirectory& apps) const;
    std::optional<QImage> windowIcon(std::uint32_t windowId, AppDirectory& apps) const;

private:
    mutable std::mutex mutex_;
    std::unordered_map<std::uint32_t, Owner> owners_;
};

}  // namespace pestrel
