#include "host/window_system.h"

#ifdef PESTREL_HAVE_X11
#include "host/x11/x11_window_system.h"
#endif

namespace pestrel {

namespace {

// The window system when no backend can be used: nothing on screen, nothing running, no permissions. The
// watcher then sends no events and the lists are empty.
class NullWindowSystem final : public WindowSystem {
public:
    std::optional<FrontWindow> frontmostWindow() override { return std::nullopt; }
    void setFrontmostListener(std::function<void()>) override {}
    std::vector<WindowEntry> onScreenWindows() override { return {}; }
    std::vector<RunningApplication> runningApplications() override { return {}; }
    bool accessibilityTrusted() override { return false; }
    bool requestAccessibilityTrust() override { return false; }
    bool screenCaptureAllowed() override { return false; }
    bool requestScreenCapture() override { return false; }
    std::optional<QImage> captureWindow(std::uint32_t) override { return std::nullopt; }
    std::optional<std::int32_t> windowOwnerPid(std::uint32_t) override { return std::nullopt; }
    std::optional<QImage> applicationIcon(std::int32_t) override { return std::nullopt; }
};

}  // namespace

std::unique_ptr<WindowSystem> createWindowSystem() {
#ifdef PESTREL_HAVE_X11
    if (auto x11 = createX11WindowSystem()) return x11;
#endif
    return std::make_unique<NullWindowSystem>();
}

}  // namespace pestrel
