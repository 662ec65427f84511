#pragma once

#include "host/window_system.h"

#include <QThread>

#include <map>
#include <mutex>
#include <string>

namespace pestrel {

// An in-memory window system for tests: the test sets the windows, the frontmost window, the running applications,
// permissions, pictures and icons, announces frontmost changes as a backend with events would, and reads how
// often each method ran. Safe to use from several threads (the listener runs on the thread that announces).
class FakeWindowSystem final : public WindowSystem {
public:
    void setWindows(std::vector<WindowEntry> windows);
    void setFrontmost(std::optional<FrontWindow> window);
    void setApplications(std::vector<RunningApplication> apps);
    void setCanReadTitles(bool can);
    void setCanCaptureWindows(bool can);
    void setCapture(std::uint32_t windowId, QImage picture);
    void setIcon(std::int32_t pid, QImage icon);

    // Runs the frontmost listener, if one is set, as a backend does when the system reports a change.
    void announceFrontmostChange();
    bool hasFrontmostListener() const;

    // How often the named method ran ("onScreenWindows", "canReadTitles", ...).
    int calls(const std::string& method) const;
    // Whether every capture ran off the thread that created this object.
    bool capturedOffCreatorThread() const;

    std::optional<FrontWindow> frontmostWindow() override;
    void setFrontmostListener(std::function<void()> listener) override;
    std::vector<WindowEntry> onScreenWindows() override;
    std::vector<RunningApplication> runningApplications() override;
    bool canReadTitles() override;
    bool requestTitleAccess() override;
    bool canCaptureWindows() override;
    bool requestCaptureAccess() override;
    std::optional<QImage> captureWindow(std::uint32_t windowId) override;
    std::optional<std::int32_t> windowOwnerPid(std::uint32_t windowId) override;
    std::optional<QImage> applicationIcon(std::int32_t pid) override;

private:
    void count(const std::string& method);

    mutable std::mutex mutex_;
    QThread* creator_ = QThread::currentThread();
    std::vector<WindowEntry> windows_;
    std::optional<FrontWindow> frontmost_;
    std::function<void()> listener_;
    std::vector<RunningApplication> apps_;
    bool canReadTitles_ = true;
    bool canCaptureWindows_ = true;
    bool capturedOnCreator_ = false;
    std::map<std::uint32_t, QImage> captures_;
    std::map<std::int32_t, QImage> icons_;
    std::map<std::string, int> calls_;
};

}  // namespace pestrel
