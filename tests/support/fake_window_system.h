#pragma once

#include "host/window_system.h"

#include <QThread>

#include <map>
#include <mutex>
#include <string>

namespace pestrel {

// An in-memory window system for tests: the test sets the windows, the frontmost application, the running
// applications, accessibility windows, permissions, pictures and icons, and reads how often each method ran.
// Safe to use from several threads.
class FakeWindowSystem final : public WindowSystem {
public:
    void setWindows(std::vector<WindowEntry> windows);
    void setFrontmost(std::optional<RunningApplication> app);
    void setApplications(std::vector<RunningApplication> apps);
    void setAccessibilityTrusted(bool trusted);
    void setAccessibilityWindows(std::int32_t pid, std::vector<AccessibilityWindow> windows);
    void setScreenCaptureAllowed(bool allowed);
    void setCapture(std::uint32_t number, QImage picture);
    void setIcon(std::int32_t pid, QImage icon);

    // How often the named method ran ("onScreenWindows", "accessibilityWindows", ...).
    int calls(const std::string& method) const;
    // Whether every capture ran off the thread that created this object.
    bool capturedOffCreatorThread() const;

    std::vector<WindowEntry> onScreenWindows() override;
    std::optional<RunningApplication> frontmostApplication() override;
    std::vector<RunningApplication> runningApplications() override;
    std::optional<RunningApplication> runningApplication(std::int32_t pid) override;
    bool accessibilityTrusted() override;
    bool requestAccessibilityTrust() override;
    std::vector<AccessibilityWindow> accessibilityWindows(std::int32_t pid) override;
    bool screenCaptureAllowed() override;
    bool requestScreenCapture() override;
    std::optional<QImage> captureWindow(std::uint32_t number) override;
    std::optional<std::int32_t> windowOwnerPid(std::uint32_t number) override;
    std::optional<QImage> applicationIcon(std::int32_t pid) override;

private:
    void count(const std::string& method);

    mutable std::mutex mutex_;
    QThread* creator_ = QThread::currentThread();
    std::vector<WindowEntry> windows_;
    std::optional<RunningApplication> frontmost_;
    std::vector<RunningApplication> apps_;
    bool trusted_ = true;
    bool captureAllowed_ = true;
    bool capturedOnCreator_ = false;
    std::map<std::int32_t, std::vector<AccessibilityWindow>> axWindows_;
    std::map<std::uint32_t, QImage> captures_;
    std::map<std::int32_t, QImage> icons_;
    std::map<std::string, int> calls_;
};

}  // namespace pestrel
