#include "host/window_system.h"

#include "host/backend_choice.h"

namespace pestrel {

namespace {

// The window system when no backend can be used: nothing on screen, nothing running, no permissions. The
// watcher then sends no events and the lists are empty.
class NullWindowSystem final : public WindowSystem {
public:
    NullWindowSystem() { setWatchesSession(false); }
    std::optional<FrontWindow> frontmostWindow() override { return std::nullopt; }
    void setFrontmostListener(std::function<void()>) override {}
    std::vector<WindowEntry> onScreenWindows() override { return {}; }
    std::vector<RunningApplication> runningApplications() override { return {}; }
    bool canReadTitles() override { return false; }
    bool requestTitleAccess() override { return false; }
    bool canCaptureWindows() override { return false; }
    bool requestCaptureAccess() override { return false; }
    bool canRequestCaptureAccess() override { return false; }
    std::optional<QImage> captureWindow(std::uint32_t) override { return std::nullopt; }
    std::optional<std::int32_t> windowOwnerPid(std::uint32_t) override { return std::nullopt; }
    std::optional<QImage> applicationIcon(std::int32_t) override { return std::nullopt; }
};

}  // namespace

std::unique_ptr<WindowSystem> createNullWindowSystem() {
    return std::make_unique<NullWindowSystem>();
}

std::unique_ptr<WindowSystem> createWindowSystem() {
    return chooseBackend(SessionEnvironment::current(), availableBackends()).system;
}

}  // namespace pestrel
