/*
 * Turns the extension's D-Bus answers into checked values and keeps the map between the Shell's
 * 64-bit window ids and Pestrel's 32-bit ones. shellFocusFrom reads a focus answer or signal,
 * ShellWindowList collects list rows and shellThumbnailFrom decodes a picture, with every reported
 * string cut by reportedText. ShellWindowIds hands out ids through a WindowIdAllocator; replace
 * rebuilds both directions from each full list so listed windows keep their ids.
 */
#include "host/wayland/gnome/shell_answers.h"

#include <QByteArray>
#include <QMetaType>

namespace pestrel {

// Two arguments (id, application id) or three (with title) pass; for example (7,
// "org.gnome.Nautilus") gives a focus whose title is absent.
std::optional<ShellFocus> shellFocusFrom(const QVariantList& arguments) {
    if (arguments.size() < 2 || arguments.size() > 3 || arguments[0].metaType().id() != QMetaType::ULongLong ||
        arguments[1].metaType().id() != QMetaType::QString ||
        (arguments.size() == 3 && arguments[2].metaType().id() != QMetaType::QString)) {
        return std::nullopt;
    }
    ShellFocus focus{arguments[0].toULongLong(), reportedText(arguments[1].toString()), std::nullopt};
    if (arguments.size() == 3) focus.title = reportedText(arguments[2].toString());
    return focus;
}

bool ShellWindowList::add(std::uint64_t shellId, const QString& appId, const QString& title, const QString& appName,
                          std::int32_t pid, bool minimized) {
    // Once full, the row is refused and false tells the reader to stop.
    if (full()) return false;
    // A zero id or a repeated id is dropped, but true keeps reading.
    if (shellId == 0 || !ids_.insert(shellId).second) return true;
    ShellWindow& window = windows_.emplace_back();
    window.shellId = shellId;
    window.appId = reportedText(appId);
    window.title = reportedText(title);
    window.appName = reportedText(appName);
    // Negative pids become 0, meaning no process.
    window.pid = pid > 0 ? pid : 0;
    window.minimized = minimized;
    // False right after the row that fills the list, so the caller stops before reading another.
    return !full();
}

std::optional<QImage> shellThumbnailFrom(const QVariantList& arguments) {
    if (arguments.size() != 1 || arguments[0].metaType().id() != QMetaType::QByteArray) return std::nullopt;
    const QByteArray png = arguments[0].toByteArray();
    // Empty data or more than kMaxShellPngBytes is refused before any decoding.
    if (png.isEmpty() || png.size() > kMaxShellPngBytes) return std::nullopt;
    QImage image;
    if (!image.loadFromData(png, "PNG") || image.isNull()) return std::nullopt;
    // Wider pictures are scaled to kShellThumbnailWidth, keeping their aspect ratio.
    if (image.width() > kShellThumbnailWidth) {
        image = image.scaledToWidth(kShellThumbnailWidth, Qt::SmoothTransformation);
        if (image.isNull()) return std::nullopt;
    }
    return image;
}

std::uint32_t ShellWindowIds::windowIdOf(std::uint64_t shellId) {
    const auto it = windowIds_.find(shellId);
    if (it != windowIds_.end()) return it->second;
    // The new id skips every id already mapped, so two Shell windows never share one.
    const std::uint32_t windowId = allocator_.next([this](std::uint32_t id) { return shellIds_.count(id) > 0; });
    windowIds_[shellId] = windowId;
    shellIds_[windowId] = shellId;
    return windowId;
}

std::optional<std::uint64_t> ShellWindowIds::shellIdOf(std::uint32_t windowId) const {
    const auto it = shellIds_.find(windowId);
    if (it == shellIds_.end()) return std::nullopt;
    return it->second;
}

void ShellWindowIds::replace(const std::vector<ShellWindow>& windows, std::optional<std::uint32_t> keep) {
    std::unordered_map<std::uint64_t, std::uint32_t> windowIds;
    std::unordered_map<std::uint32_t, std::uint64_t> shellIds;
    for (const ShellWindow& window : windows) {
        // A Shell id listed twice keeps the id of its first row.
        if (windowIds.count(window.shellId)) continue;
        const auto it = windowIds_.find(window.shellId);
        std::uint32_t windowId = 0;
        if (it != windowIds_.end()) {
            windowId = it->second;
        } else {
            // Not one that the old table or the new one holds.
            windowId =
                allocator_.next([&](std::uint32_t id) { return shellIds_.count(id) > 0 || shellIds.count(id) > 0; });
        }
        windowIds[window.shellId] = windowId;
        shellIds[windowId] = window.shellId;
    }
    // The kept id survives only if the old table held it, no listed window now has it and its
    // Shell window is not listed under another id; for example a focused window 5 missing from the
    // list stays 5.
    if (keep) {
        const auto it = shellIds_.find(*keep);
        if (it != shellIds_.end() && !shellIds.count(*keep) && !windowIds.count(it->second)) {
            windowIds[it->second] = *keep;
            shellIds[*keep] = it->second;
        }
    }
    // Anything not rebuilt is dropped, so ids of windows that are gone become free.
    windowIds_ = std::move(windowIds);
    shellIds_ = std::move(shellIds);
}

void ShellWindowIds::clear() {
    windowIds_.clear();
    shellIds_.clear();
}

}  // namespace pestrel
