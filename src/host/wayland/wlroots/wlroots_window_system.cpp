#include "host/wayland/wlroots/wlroots_window_system.h"

#include "host/frontmost_announcer.h"
#include "host/wayland/common/app_directory.h"
#include "host/wayland/common/window_listing.h"
#include "host/wayland/common/window_owners.h"
#include "host/wayland/common/window_table.h"

#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

#include <wayland-client.h>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QtGlobal>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unordered_map>

#include <poll.h>

namespace pestrel {

namespace {

constexpr char kManagerInterface[] = "zwlr_foreign_toplevel_manager_v1";
constexpr std::uint32_t kMaxManagerVersion = 3;

class WlrootsWindowSystem final : public WindowSystem {
public:
    WlrootsWindowSystem(wl_display* display, WlrootsOptions options);
    ~WlrootsWindowSystem() override;

    // Binds the manager and reads the toplevels that exist; false (with the reason) when that fails.
    bool start(std::string& why);

    std::optional<FrontWindow> frontmostWindow() override;
    void setFrontmostListener(std::function<void()> listener) override;
    bool announcesFrontmostChanges() const override { return true; }  // every activation comes as an event
    std::vector<WindowEntry> onScreenWindows() override;
    std::vector<RunningApplication> runningApplications() override;

    // Titles come with the protocol: nothing to ask for.
    bool canReadTitles() override { return true; }
    bool requestTitleAccess() override { return true; }
    // The protocol has no window pictures, and nothing can be asked for to get them.
    bool canCaptureWindows() override { return false; }
    bool requestCaptureAccess() override { return false; }
    bool canRequestCaptureAccess() override { return false; }
    std::optional<QImage> captureWindow(std::uint32_t) override { return std::nullopt; }
    // The protocol names no processes.
    std::optional<std::int32_t> windowOwnerPid(std::uint32_t) override { return std::nullopt; }
    std::optional<QImage> applicationIcon(std::int32_t) override { return std::nullopt; }
    std::optional<QImage> windowIcon(std::uint32_t windowId) override { return owners_.windowIcon(windowId, apps_); }

private:
    struct Toplevel {
        WlrootsWindowSystem* owner = nullptr;
        zwlr_foreign_toplevel_handle_v1* handle = nullptr;
        std::uint32_t windowId = 0;
        // What arrived since the last done.
        std::optional<std::string> pendingTitle;
        std::optional<std::string> pendingAppId;
        std::optional<std::vector<std::uint32_t>> pendingStates;
        std::optional<zwlr_foreign_toplevel_handle_v1*> pendingParent;
        // What the last done made current.
        bool ready = false;
        std::optional<std::string> title;
        std::optional<std::string> appId;
        bool activated = false;
        bool minimized = false;
        zwlr_foreign_toplevel_handle_v1* parent = nullptr;
        std::uint64_t activatedAt = 0;  // when it last became active, in activations; 0: never
    };

    static const zwlr_foreign_toplevel_manager_v1_listener kManagerListener;
    static const zwlr_foreign_toplevel_handle_v1_listener kToplevelListener;
    static const wl_registry_listener kRegistryListener;

    // Protocol events.
    void onGlobal(std::uint32_t name, const char* interface, std::uint32_t version);
    void onGlobalRemove(std::uint32_t name);
    void onToplevel(zwlr_foreign_toplevel_handle_v1* handle);
    void onFinished();
    void onDone(Toplevel& toplevel);
    void onClosed(Toplevel& toplevel);

    // Reads and handles what the compositor sent, without waiting.
    void readEvents();
    // Waits for the compositor to answer everything asked so far; false when it does not in time or is gone.
    bool sync();
    // The connection failed: forget every window and stop watching.
    void lose(const char* what);
    void announce();
    void removeToplevel(zwlr_foreign_toplevel_handle_v1* handle);
    // Live toplevels in listing order: the most recently activated first, then the newest.
    std::vector<WindowFacts> listing() const;
    // The toplevel frontmostWindow reports: the most recently activated of those active, or the window it belongs
    // to; null when none is active.
    const Toplevel* frontToplevel() const;

    wl_display* display_;
    WlrootsOptions options_;
    wl_registry* registry_ = nullptr;
    zwlr_foreign_toplevel_manager_v1* manager_ = nullptr;
    std::uint32_t managerName_ = 0;
    std::uint32_t managerVersion_ = 0;
    bool lost_ = false;
    std::unordered_map<zwlr_foreign_toplevel_handle_v1*, std::unique_ptr<Toplevel>> toplevels_;
    WindowIds ids_;
    bool refusalLogged_ = false;
    std::uint64_t activations_ = 0;
    FrontmostAnnouncer announcer_;
    std::unique_ptr<QSocketNotifier> notifier_;
    // Announcements run from the event loop in this object's context, so none outlives it.
    std::unique_ptr<QObject> context_;

    AppDirectory apps_;
    WindowOwners owners_;  // application ids only: the protocol names no processes
};

// --- Listener tables: each forwards to the object in the proxy's user data ---

const wl_registry_listener WlrootsWindowSystem::kRegistryListener = {
    [](void* data, wl_registry*, std::uint32_t name, const char* interface, std::uint32_t version) {
        static_cast<WlrootsWindowSystem*>(data)->onGlobal(name, interface, version);
    },
    [](void* data, wl_registry*, std::uint32_t name) { static_cast<WlrootsWindowSystem*>(data)->onGlobalRemove(name); },
};

const zwlr_foreign_toplevel_manager_v1_listener WlrootsWindowSystem::kManagerListener = {
    [](void* data, zwlr_foreign_toplevel_manager_v1*, zwlr_foreign_toplevel_handle_v1* handle) {
        static_cast<WlrootsWindowSystem*>(data)->onToplevel(handle);
    },
    [](void* data, zwlr_foreign_toplevel_manager_v1*) { static_cast<WlrootsWindowSystem*>(data)->onFinished(); },
};

const zwlr_foreign_toplevel_handle_v1_listener WlrootsWindowSystem::kToplevelListener = {
    // title
    [](void* data, zwlr_foreign_toplevel_handle_v1*, const char* title) {
        static_cast<Toplevel*>(data)->pendingTitle = reportedText(title);
    },
    // app_id
    [](void* data, zwlr_foreign_toplevel_handle_v1*, const char* appId) {
        static_cast<Toplevel*>(data)->pendingAppId = reportedText(appId);
    },
    // output_enter, output_leave: where a window shows does not matter here
    [](void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {},
    [](void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {},
    // state: an array of 32-bit values (a trailing partial value is ignored)
    [](void* data, zwlr_foreign_toplevel_handle_v1*, wl_array* states) {
        std::vector<std::uint32_t> values(states ? states->size / sizeof(std::uint32_t) : 0);
        if (!values.empty()) std::memcpy(values.data(), states->data, values.size() * sizeof(std::uint32_t));
        static_cast<Toplevel*>(data)->pendingStates = std::move(values);
    },
    // done
    [](void* data, zwlr_foreign_toplevel_handle_v1*) {
        auto* toplevel = static_cast<Toplevel*>(data);
        toplevel->owner->onDone(*toplevel);
    },
    // closed
    [](void* data, zwlr_foreign_toplevel_handle_v1*) {
        auto* toplevel = static_cast<Toplevel*>(data);
        toplevel->owner->onClosed(*toplevel);
    },
    // parent (version 3)
    [](void* data, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1* parent) {
        static_cast<Toplevel*>(data)->pendingParent = parent;
    },
};

// --- Set-up ---

WlrootsWindowSystem::WlrootsWindowSystem(wl_display* display, WlrootsOptions options)
    : display_(display), options_(std::move(options)), apps_(options_.dataDirs, options_.iconDirs, options_.iconTheme) {
    if (QCoreApplication::instance()) context_ = std::make_unique<QObject>();
}

WlrootsWindowSystem::~WlrootsWindowSystem() {
    context_.reset();
    notifier_.reset();
    for (auto& [handle, toplevel] : toplevels_) zwlr_foreign_toplevel_handle_v1_destroy(handle);
    toplevels_.clear();
    if (manager_) zwlr_foreign_toplevel_manager_v1_destroy(manager_);
    if (registry_) wl_registry_destroy(registry_);
    wl_display_disconnect(display_);
}

bool WlrootsWindowSystem::start(std::string& why) {
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &kRegistryListener, this);
    if (!sync()) {
        why = "the compositor did not answer";
        return false;
    }
    if (!manager_) {
        why = std::string("the compositor offers no ") + kManagerInterface;
        return false;
    }
    // The manager announces every existing toplevel with its properties and a done each.
    if (!sync() || lost_) {
        why = "the compositor did not list its windows";
        return false;
    }
    why = std::string(kManagerInterface) + " version " + std::to_string(managerVersion_);
    // Events are read as they come, so each activation is announced at once. (Without an application object,
    // as in a plain benchmark, they are read at the start of each call.)
    if (QCoreApplication::instance()) {
        notifier_ = std::make_unique<QSocketNotifier>(wl_display_get_fd(display_), QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { readEvents(); });
    }
    return true;
}

void WlrootsWindowSystem::onGlobal(std::uint32_t name, const char* interface, std::uint32_t version) {
    if (manager_ || std::strcmp(interface, kManagerInterface) != 0) return;
    managerName_ = name;
    managerVersion_ = std::min(version, kMaxManagerVersion);
    manager_ = static_cast<zwlr_foreign_toplevel_manager_v1*>(
        wl_registry_bind(registry_, name, &zwlr_foreign_toplevel_manager_v1_interface, managerVersion_));
    zwlr_foreign_toplevel_manager_v1_add_listener(manager_, &kManagerListener, this);
}

void WlrootsWindowSystem::onGlobalRemove(std::uint32_t name) {
    if (manager_ && name == managerName_) onFinished();
}

void WlrootsWindowSystem::onToplevel(zwlr_foreign_toplevel_handle_v1* handle) {
    if (toplevels_.size() >= kMaxWindows) {
        // One window more than any session has: not kept, and the compositor told to send nothing more about it.
        if (!refusalLogged_) {
            refusalLogged_ = true;
            qWarning("wlroots window system: more than %zu windows; the others are not watched", kMaxWindows);
        }
        zwlr_foreign_toplevel_handle_v1_destroy(handle);
        return;
    }
    auto toplevel = std::make_unique<Toplevel>();
    toplevel->owner = this;
    toplevel->handle = handle;
    toplevel->windowId = ids_.take();
    zwlr_foreign_toplevel_handle_v1_add_listener(handle, &kToplevelListener, toplevel.get());
    toplevels_[handle] = std::move(toplevel);
}

void WlrootsWindowSystem::onDone(Toplevel& toplevel) {
    const std::optional<std::string> oldAppId = toplevel.appId;
    const bool wasActive = toplevel.activated;
    const zwlr_foreign_toplevel_handle_v1* oldParent = toplevel.parent;
    // A browser that switches tabs changes only its window's title.
    const bool titleChanged = toplevel.pendingTitle && toplevel.pendingTitle != toplevel.title;
    if (toplevel.pendingTitle) toplevel.title = std::move(*toplevel.pendingTitle);
    if (toplevel.pendingAppId) {
        // An empty id is no id.
        toplevel.appId = toplevel.pendingAppId->empty() ? std::nullopt : std::move(toplevel.pendingAppId);
    }
    if (toplevel.pendingStates) {
        const auto& states = *toplevel.pendingStates;
        const auto has = [&](std::uint32_t state) {
            return std::find(states.begin(), states.end(), state) != states.end();
        };
        toplevel.activated = has(ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED);
        toplevel.minimized = has(ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_MINIMIZED);
    }
    if (toplevel.pendingParent) {
        // A parent that is not a window we know (or the window itself) is no parent.
        zwlr_foreign_toplevel_handle_v1* parent = *toplevel.pendingParent;
        toplevel.parent = parent && parent != toplevel.handle && toplevels_.count(parent) ? parent : nullptr;
    }
    toplevel.pendingTitle.reset();
    toplevel.pendingAppId.reset();
    toplevel.pendingStates.reset();
    toplevel.pendingParent.reset();
    const bool first = !toplevel.ready;
    toplevel.ready = true;
    if (toplevel.activated && !wasActive) toplevel.activatedAt = ++activations_;
    if (first || toplevel.appId != oldAppId) {
        if (toplevel.appId)
            owners_.set(toplevel.windowId, {0, *toplevel.appId});
        else
            owners_.erase(toplevel.windowId);
    }
    // The title is the reported window's: that of the active toplevel, or of the window an active dialog belongs to.
    if (toplevel.activated != wasActive ||
        (toplevel.activated && (toplevel.appId != oldAppId || toplevel.parent != oldParent)) ||
        (titleChanged && frontToplevel() == &toplevel)) {
        announce();
    }
}

void WlrootsWindowSystem::onClosed(Toplevel& toplevel) {
    const bool wasActive = toplevel.activated;
    removeToplevel(toplevel.handle);  // `toplevel` is gone from here on
    if (wasActive) announce();
}

void WlrootsWindowSystem::removeToplevel(zwlr_foreign_toplevel_handle_v1* handle) {
    const auto it = toplevels_.find(handle);
    if (it == toplevels_.end()) return;
    owners_.erase(it->second->windowId);
    ids_.release(it->second->windowId);
    for (auto& [other, toplevel] : toplevels_) {
        if (toplevel->parent == handle) toplevel->parent = nullptr;
        if (toplevel->pendingParent == handle) toplevel->pendingParent = nullptr;
    }
    toplevels_.erase(it);
    zwlr_foreign_toplevel_handle_v1_destroy(handle);
}

void WlrootsWindowSystem::onFinished() {
    // The compositor stopped the manager (or withdrew the protocol): no new windows will be announced.
    if (manager_) zwlr_foreign_toplevel_manager_v1_destroy(manager_);
    manager_ = nullptr;
    if (watchesSession()) qWarning("wlroots window system: the compositor stopped listing windows");
    setWatchesSession(false);
    announce();
}

// --- The connection ---

void WlrootsWindowSystem::readEvents() {
    if (lost_) return;
    while (wl_display_prepare_read(display_) != 0) {
        if (wl_display_dispatch_pending(display_) < 0) return lose("handling events");
    }
    // A full socket only delays our requests (handle destruction) to the next read.
    if (wl_display_flush(display_) < 0 && errno != EAGAIN) {
        wl_display_cancel_read(display_);
        return lose("sending");
    }
    pollfd fd{wl_display_get_fd(display_), POLLIN, 0};
    if (poll(&fd, 1, 0) > 0) {
        if (wl_display_read_events(display_) < 0) return lose("reading");
    } else {
        wl_display_cancel_read(display_);
    }
    if (wl_display_dispatch_pending(display_) < 0) lose("handling events");
}

bool WlrootsWindowSystem::sync() {
    bool answered = false;
    wl_callback* callback = wl_display_sync(display_);
    static const wl_callback_listener listener = {
        [](void* data, wl_callback*, std::uint32_t) { *static_cast<bool*>(data) = true; }};
    wl_callback_add_listener(callback, &listener, &answered);
    const auto deadline = std::chrono::steady_clock::now() + options_.answerTimeout;
    while (!answered && !lost_) {
        while (wl_display_prepare_read(display_) != 0) {
            if (wl_display_dispatch_pending(display_) < 0) lose("handling events");
            if (answered || lost_) break;
        }
        if (answered || lost_) break;  // read was not prepared
        wl_display_flush(display_);
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd fd{wl_display_get_fd(display_), POLLIN, 0};
        if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) <= 0) {
            wl_display_cancel_read(display_);
            break;
        }
        if (wl_display_read_events(display_) < 0) {
            lose("reading");
            break;
        }
        if (wl_display_dispatch_pending(display_) < 0) lose("handling events");
    }
    if (!answered) {
        // The callback's listener points at this frame's flag: it must not outlive it.
        wl_callback_destroy(callback);
        return false;
    }
    wl_callback_destroy(callback);
    return true;
}

void WlrootsWindowSystem::lose(const char* what) {
    if (lost_) return;
    lost_ = true;
    const int error = wl_display_get_error(display_);
    qWarning(
        "wlroots window system: the connection to the compositor failed while %s (%s); no windows are watched "
        "from now on",
        what, std::strerror(error ? error : errno));
    notifier_.reset();
    for (auto& [handle, toplevel] : toplevels_) zwlr_foreign_toplevel_handle_v1_destroy(handle);
    toplevels_.clear();
    ids_.clear();
    owners_.clear();
    if (manager_) zwlr_foreign_toplevel_manager_v1_destroy(manager_);
    manager_ = nullptr;
    setWatchesSession(false);
    announce();
}

void WlrootsWindowSystem::announce() {
    announcer_.announce(context_.get());
}

void WlrootsWindowSystem::setFrontmostListener(std::function<void()> listener) {
    announcer_.setListener(std::move(listener));
}

// --- Answers ---

std::optional<FrontWindow> WlrootsWindowSystem::frontmostWindow() {
    readEvents();
    const Toplevel* front = frontToplevel();
    if (!front) return std::nullopt;
    return FrontWindow{front->windowId, std::nullopt, front->appId, front->title};
}

const WlrootsWindowSystem::Toplevel* WlrootsWindowSystem::frontToplevel() const {
    const Toplevel* front = nullptr;
    for (const auto& [handle, toplevel] : toplevels_) {
        if (toplevel->ready && toplevel->activated && (!front || toplevel->activatedAt > front->activatedAt)) {
            front = toplevel.get();
        }
    }
    if (!front) return nullptr;
    // A dialog counts as the window it belongs to.
    return rootOf(front, [this](const Toplevel& toplevel) -> const Toplevel* {
        const auto it = toplevel.parent ? toplevels_.find(toplevel.parent) : toplevels_.end();
        return it != toplevels_.end() ? it->second.get() : nullptr;
    });
}

std::vector<WindowFacts> WlrootsWindowSystem::listing() const {
    std::vector<const Toplevel*> list;
    for (const auto& [handle, toplevel] : toplevels_) {
        if (toplevel->ready) list.push_back(toplevel.get());
    }
    sortByActivation(list);
    std::vector<WindowFacts> facts;
    facts.reserve(list.size());
    for (const Toplevel* toplevel : list) {
        // No pid: the protocol names no processes. A dialog is part of its main window, and a minimised window is
        // not on screen.
        WindowFacts& fact = facts.emplace_back();
        fact.windowId = toplevel->windowId;
        fact.appId = toplevel->appId;
        fact.title = toplevel->title;
        fact.onScreen = !toplevel->parent && !toplevel->minimized;
    }
    return facts;
}

std::vector<WindowEntry> WlrootsWindowSystem::onScreenWindows() {
    readEvents();
    return onScreenEntries(listing(), apps_);
}

std::vector<RunningApplication> WlrootsWindowSystem::runningApplications() {
    readEvents();
    // Without pids, an application is its id.
    return runningApplicationList(listing(), ApplicationKey::appId, apps_);
}

}  // namespace

std::unique_ptr<WindowSystem> createWlrootsWindowSystem(WlrootsOptions options, std::string* why) {
    std::string reason;
    const std::string name = options.display;
    wl_display* display = wl_display_connect(name.empty() ? nullptr : name.c_str());
    if (!display) {
        reason =
            "cannot connect to the Wayland display " +
            (name.empty() ? std::string(qgetenv("WAYLAND_DISPLAY").isEmpty() ? "wayland-0"
                                                                             : qgetenv("WAYLAND_DISPLAY").constData())
                          : name) +
            " (" + std::strerror(errno) + ")";
        if (why) *why = reason;
        return nullptr;
    }
    auto system = std::make_unique<WlrootsWindowSystem>(display, std::move(options));
    const bool started = system->start(reason);
    if (why) *why = reason;
    if (!started) return nullptr;
    return system;
}

}  // namespace pestrel
