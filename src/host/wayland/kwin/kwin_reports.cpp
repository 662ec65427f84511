#include "host/wayland/kwin/kwin_reports.h"

#include <QMetaType>

#include <limits>

namespace pestrel {

namespace {

constexpr char kReportsInterface[] = "io.pestrel.Pestrel.KWinReports";

std::optional<QString> stringArgument(const QVariant& value) {
    if (value.metaType().id() != QMetaType::QString) return std::nullopt;
    return value.toString();
}

// The pid as whichever number type the script's engine sent it as.
std::optional<std::int32_t> pidArgument(const QVariant& value) {
    double number = 0;
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double: number = value.toDouble(); break;
    default: return std::nullopt;
    }
    // NaN fails the first test; an infinity or a number out of range would not survive the casts.
    if (!(number >= 0) || number > std::numeric_limits<std::int32_t>::max() ||
        number != static_cast<double>(static_cast<std::int64_t>(number))) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(number);
}

// An id as kept: not longer than KWin's ids.
std::optional<std::string> idArgument(const QVariant& value) {
    const auto text = stringArgument(value);
    if (!text) return std::nullopt;
    std::string id = text->toStdString();
    if (id.size() > static_cast<std::size_t>(kMaxKWinIdBytes)) return std::nullopt;
    return id;
}

}  // namespace

std::optional<KWinReport> parseKWinReport(const QString& interface, const QString& member,
                                          const QVariantList& arguments) {
    if (interface != QLatin1String(kReportsInterface)) return std::nullopt;
    KWinReport report;
    if (member == QLatin1String("reset") && arguments.isEmpty()) {
        report.kind = KWinReport::Kind::reset;
        return report;
    }
    if (member == QLatin1String("listed") && arguments.isEmpty()) {
        report.kind = KWinReport::Kind::listed;
        return report;
    }
    if (member == QLatin1String("window") && arguments.size() == 7) {
        const auto id = idArgument(arguments[0]);
        const auto resourceClass = stringArgument(arguments[1]);
        const auto caption = stringArgument(arguments[2]);
        const auto pid = pidArgument(arguments[3]);
        const auto desktopFile = stringArgument(arguments[4]);
        const auto parent = idArgument(arguments[5]);
        if (!id || id->empty() || !resourceClass || !caption || !pid || !desktopFile || !parent ||
            arguments[6].metaType().id() != QMetaType::Bool) {
            return std::nullopt;
        }
        report.kind = KWinReport::Kind::window;
        report.id = *id;
        report.resourceClass = reportedText(*resourceClass);
        report.caption = reportedText(*caption);
        report.desktopFile = reportedText(*desktopFile);
        // A window is not its own parent.
        report.parent = *parent == *id ? std::string() : *parent;
        report.pid = *pid;
        report.minimized = arguments[6].toBool();
        return report;
    }
    if ((member == QLatin1String("closed") || member == QLatin1String("activated")) && arguments.size() == 1) {
        const auto id = idArgument(arguments[0]);
        if (!id) return std::nullopt;
        report.kind = member == QLatin1String("closed") ? KWinReport::Kind::closed : KWinReport::Kind::activated;
        report.id = *id;
        return report;
    }
    return std::nullopt;
}

bool KWinWindows::apply(const KWinReport& report, bool& frontChanged) {
    switch (report.kind) {
    case KWinReport::Kind::reset:
        frontChanged = frontChanged || !active_.empty();
        clear();
        return true;
    case KWinReport::Kind::listed: listed_ = true; return true;
    case KWinReport::Kind::window:
    case KWinReport::Kind::closed: {
        // What the window in front is, and what it says of itself, can change with any window's report: its own
        // caption (a browser's names the page it shows), or a window it belongs to that is reported or goes. Only a
        // difference is a change, so the caption of a window behind it changes nothing.
        const auto before = frontmost();
        if (report.kind == KWinReport::Kind::window) {
            if (!applyWindow(report)) return false;
        } else {
            forget(report.id);
        }
        if (frontmost() != before) frontChanged = true;
        return true;
    }
    case KWinReport::Kind::activated: {
        // The id is kept even for a window not reported yet; one never reported (a panel, the desktop) in front
        // is no application window in front.
        const auto it = windows_.find(report.id);
        if (it != windows_.end()) it->second.activatedAt = ++activations_;
        if (report.id != active_) {
            active_ = report.id;
            frontChanged = true;
        }
        return true;
    }
    }
    return false;
}

bool KWinWindows::applyWindow(const KWinReport& report) {
    auto it = windows_.find(report.id);
    const bool isNew = it == windows_.end();
    if (isNew) {
        if (windows_.size() >= kMaxWindows) return false;
        it = windows_.emplace(report.id, Window{}).first;
        it->second.windowId = ids_.take();
    }
    Window& window = it->second;
    window.resourceClass = report.resourceClass;
    window.caption = report.caption;
    window.desktopFile = report.desktopFile;
    window.parent = report.parent;
    window.pid = report.pid;
    window.minimized = report.minimized;
    owners_.set(window.windowId, {window.pid, window.desktopFile.empty() ? window.resourceClass : window.desktopFile});
    // An activation can come before the window's first report.
    if (isNew && report.id == active_) window.activatedAt = ++activations_;
    return true;
}

void KWinWindows::forget(const std::string& id) {
    const auto it = windows_.find(id);
    if (it == windows_.end()) return;
    owners_.erase(it->second.windowId);
    ids_.release(it->second.windowId);
    windows_.erase(it);
    for (auto& [key, window] : windows_) {
        if (window.parent == id) window.parent.clear();
    }
    if (active_ == id) active_.clear();
}

void KWinWindows::clear() {
    windows_.clear();
    active_.clear();
    ids_.clear();
    owners_.clear();
}

std::optional<FrontWindow> KWinWindows::frontmost() const {
    const auto it = windows_.find(active_);
    if (it == windows_.end()) return std::nullopt;
    // A dialog counts as the window it belongs to.
    const Window* front = rootOf(&it->second, [this](const Window& window) -> const Window* {
        const auto parent = window.parent.empty() ? windows_.end() : windows_.find(window.parent);
        return parent != windows_.end() ? &parent->second : nullptr;
    });
    FrontWindow result{front->windowId, std::nullopt, std::nullopt, front->caption};
    if (front->pid > 0) result.pid = front->pid;
    if (!front->resourceClass.empty()) result.appId = front->resourceClass;
    return result;
}

std::vector<WindowFacts> KWinWindows::listing() const {
    std::vector<const Window*> list;
    list.reserve(windows_.size());
    for (const auto& [key, window] : windows_) list.push_back(&window);
    sortByActivation(list);
    std::vector<WindowFacts> facts;
    facts.reserve(list.size());
    for (const Window* window : list) {
        // The application id is the resource class; the desktop file only finds a name. A dialog is part of its main
        // window, and a minimised window is not on screen.
        WindowFacts& fact = facts.emplace_back();
        fact.windowId = window->windowId;
        fact.pid = window->pid;
        if (!window->resourceClass.empty()) fact.appId = window->resourceClass;
        fact.title = window->caption;
        fact.desktopFile = window->desktopFile;
        fact.onScreen = window->parent.empty() && !window->minimized;
    }
    return facts;
}

}  // namespace pestrel
