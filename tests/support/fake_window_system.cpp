/*
 * Stands in for the window system in tests: setters store the windows, front window, applications,
 * permissions, captures and icons, and the queries return copies of them. Each query also counts
 * its call by method name, so a test can check what was asked and how often. One mutex guards all
 * of this state, so setters and queries may come from different threads. announceFrontmostChange
 * plays the system's notice of a new front window to whatever listener was registered.
 */
#include "support/fake_window_system.h"

namespace pestrel {

void FakeWindowSystem::setWindows(std::vector<WindowEntry> windows) {
    std::lock_guard lock(mutex_);
    windows_ = std::move(windows);
}

void FakeWindowSystem::setFrontmost(std::optional<FrontWindow> window) {
    std::lock_guard lock(mutex_);
    frontmost_ = std::move(window);
}

void FakeWindowSystem::setApplications(std::vector<RunningApplication> apps) {
    std::lock_guard lock(mutex_);
    apps_ = std::move(apps);
}

void FakeWindowSystem::setCanReadTitles(bool can) {
    std::lock_guard lock(mutex_);
    canReadTitles_ = can;
}

void FakeWindowSystem::setCanCaptureWindows(bool can) {
    std::lock_guard lock(mutex_);
    canCaptureWindows_ = can;
}

void FakeWindowSystem::setCapture(std::uint32_t windowId, QImage picture) {
    std::lock_guard lock(mutex_);
    captures_[windowId] = std::move(picture);
}

void FakeWindowSystem::setIcon(std::int32_t pid, QImage icon) {
    std::lock_guard lock(mutex_);
    icons_[pid] = std::move(icon);
}

void FakeWindowSystem::announceFrontmostChange() {
    std::function<void()> listener;
    {
        std::lock_guard lock(mutex_);
        listener = listener_;
    }
    // Called without the lock: the listener calls back in.
    if (listener) listener();
}

bool FakeWindowSystem::hasFrontmostListener() const {
    std::lock_guard lock(mutex_);
    return static_cast<bool>(listener_);
}

// Uses find rather than operator[], so asking about a method never called reads 0 without adding
// an entry.
int FakeWindowSystem::calls(const std::string& method) const {
    std::lock_guard lock(mutex_);
    const auto it = calls_.find(method);
    return it == calls_.end() ? 0 : it->second;
}

// Reads true until any capture runs on creator_'s thread, then false for good; for example, three
// worker-thread captures then one on creator_ give false.
bool FakeWindowSystem::capturedOffCreatorThread() const {
    std::lock_guard lock(mutex_);
    return !capturedOnCreator_;
}

// Takes no lock of its own: every query calls it while already holding mutex_.
void FakeWindowSystem::count(const std::string& method) {
    ++calls_[method];
}

std::vector<WindowEntry> FakeWindowSystem::onScreenWindows() {
    std::lock_guard lock(mutex_);
    count("onScreenWindows");
    return windows_;
}

std::optional<FrontWindow> FakeWindowSystem::frontmostWindow() {
    std::lock_guard lock(mutex_);
    count("frontmostWindow");
    return frontmost_;
}

void FakeWindowSystem::setFrontmostListener(std::function<void()> listener) {
    std::lock_guard lock(mutex_);
    count("setFrontmostListener");
    listener_ = std::move(listener);
}

std::vector<RunningApplication> FakeWindowSystem::runningApplications() {
    std::lock_guard lock(mutex_);
    count("runningApplications");
    return apps_;
}

bool FakeWindowSystem::canReadTitles() {
    std::lock_guard lock(mutex_);
    count("canReadTitles");
    return canReadTitles_;
}

// Grants exactly what canReadTitles_ holds, with no prompt; it is counted apart from canReadTitles
// so a test can tell a request from a check.
bool FakeWindowSystem::requestTitleAccess() {
    std::lock_guard lock(mutex_);
    count("requestTitleAccess");
    return canReadTitles_;
}

bool FakeWindowSystem::canCaptureWindows() {
    std::lock_guard lock(mutex_);
    count("canCaptureWindows");
    return canCaptureWindows_;
}

bool FakeWindowSystem::requestCaptureAccess() {
    std::lock_guard lock(mutex_);
    count("requestCaptureAccess");
    return canCaptureWindows_;
}

std::optional<QImage> FakeWindowSystem::captureWindow(std::uint32_t windowId) {
    std::lock_guard lock(mutex_);
    count("captureWindow");
    // The flag is only ever set, never cleared, so one capture on creator_ is remembered.
    if (QThread::currentThread() == creator_) capturedOnCreator_ = true;
    const auto it = captures_.find(windowId);
    if (it == captures_.end()) return std::nullopt;
    return it->second;
}

std::optional<std::int32_t> FakeWindowSystem::windowOwnerPid(std::uint32_t windowId) {
    std::lock_guard lock(mutex_);
    count("windowOwnerPid");
    // The first window with this id that also has an owner pid wins; a match without a pid is
    // passed over.
    for (const auto& w : windows_) {
        if (w.windowId && *w.windowId == windowId && w.ownerPid) return static_cast<std::int32_t>(*w.ownerPid);
    }
    return std::nullopt;
}

std::optional<QImage> FakeWindowSystem::applicationIcon(std::int32_t pid) {
    std::lock_guard lock(mutex_);
    count("applicationIcon");
    const auto it = icons_.find(pid);
    if (it == icons_.end()) return std::nullopt;
    return it->second;
}

}  // namespace pestrel
