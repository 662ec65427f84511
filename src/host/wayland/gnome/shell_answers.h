#pragma once

// What Pestrel's GNOME Shell extension answers, checked apart from the bus: the focused window (its answer and its
// signal carry the same values), the rows of a window list, a window's picture, and the table that gives the Shell's
// windows ids of ours. The backend reads the answers off the bus into these; the fuzz target feeds them bytes.

#include "host/wayland/common/window_table.h"

#include <QImage>
#include <QString>
#include <QVariantList>

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace pestrel {

// A 300-wide PNG of a tall window is far below this; more is not a thumbnail.
inline constexpr qsizetype kMaxShellPngBytes = 8 * 1024 * 1024;
inline constexpr int kShellThumbnailWidth = 300;

// The focused window as the extension names it.
struct ShellFocus {
    std::uint64_t shellId = 0;  // the Shell's own id; 0: no application window in front
    std::string appId;          // empty when it has none
    // Its title, cut to kMaxReportedBytes; absent from an extension that tells none (one the Shell loaded before
    // Pestrel was updated keeps running until the next log-in).
    std::optional<std::string> title;
};

// The focus from the arguments of FocusedWindow's answer or of the FocusChanged signal, (tss), or (ts) without the
// title; nothing for others.
std::optional<ShellFocus> shellFocusFrom(const QVariantList& arguments);

// One window of a ListWindows answer.
struct ShellWindow {
    std::uint64_t shellId = 0;
    std::string appId;
    std::string title;
    std::string appName;
    std::int32_t pid = 0;  // 0: no process known
    bool minimized = false;
};

// The windows of one ListWindows answer, added row by row as they are read: texts are cut to kMaxReportedBytes, a
// negative pid counts as none, a row with id 0 (which names no window) or with an id already listed is left out,
// and the list ends at kMaxWindows rows.
class ShellWindowList final {
public:
    // Adds one row (t, s, s, s, i, b); false once the list is full, when no more rows need reading.
    bool add(std::uint64_t shellId, const QString& appId, const QString& title, const QString& appName,
             std::int32_t pid, bool minimized);
    bool full() const { return windows_.size() >= kMaxWindows; }
    const std::vector<ShellWindow>& windows() const { return windows_; }
    std::vector<ShellWindow> take() { return std::move(windows_); }

private:
    std::vector<ShellWindow> windows_;
    std::unordered_set<std::uint64_t> ids_;
};

// The picture of a Thumbnail answer, (ay) holding a PNG of at most kMaxShellPngBytes, made at most
// kShellThumbnailWidth wide; nothing for anything else.
std::optional<QImage> shellThumbnailFrom(const QVariantList& arguments);

// The Shell's window ids and ours, both ways: an id of ours names one Shell window for as long as it is listed.
class ShellWindowIds final {
public:
    // Ours for `shellId`; a window not known yet gets a new one.
    std::uint32_t windowIdOf(std::uint64_t shellId);
    std::optional<std::uint64_t> shellIdOf(std::uint32_t windowId) const;
    // The table of a new list: its windows keep their ids and new ones get new ids; windows no longer listed lose
    // theirs, except `keep` (the focused window, which a list may miss for a moment).
    void replace(const std::vector<ShellWindow>& windows, std::optional<std::uint32_t> keep);
    void clear();
    std::size_t size() const { return shellIds_.size(); }

private:
    std::unordered_map<std::uint64_t, std::uint32_t> windowIds_;
    std::unordered_map<std::uint32_t, std::uint64_t> shellIds_;
    WindowIdAllocator allocator_;
};

}  // namespace pestrel
