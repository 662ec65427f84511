#pragma once

// What the KWin window script reports, apart from the bus it comes over: each call checked into a report
// (parseKWinReport), and the windows the reports add up to (KWinWindows). The backend feeds them the calls that
// come from KWin's own connection; nothing here talks to the bus, so the fuzz target feeds them bytes.

#include "host/wayland/common/window_listing.h"
#include "host/wayland/common/window_owners.h"
#include "host/wayland/common/window_table.h"
#include "host/window_system.h"

#include <QString>
#include <QVariantList>

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace pestrel {

// KWin's window ids are UUIDs in braces; anything much longer is not one.
inline constexpr int kMaxKWinIdBytes = 128;

// One call of the script, with its arguments checked.
struct KWinReport {
    enum class Kind { reset, listed, window, closed, activated };
    Kind kind = Kind::reset;
    std::string id;  // window, closed, activated; may be empty for activated (no application window in front)
    // window only
    std::string resourceClass;
    std::string caption;
    std::string desktopFile;
    std::string parent;
    std::int32_t pid = 0;
    bool minimized = false;
};

// The report a call of the script's interface makes (its member and arguments as the bus hands them over);
// nothing for another interface, an unknown member, a wrong number or type of arguments, an id too long or
// empty, or a pid that is no process id. Texts are cut to kMaxReportedBytes.
std::optional<KWinReport> parseKWinReport(const QString& interface, const QString& member,
                                          const QVariantList& arguments);

// The windows the reports tell of, by KWin's id, with the ids of ours they get and the active one. At most
// kMaxWindows windows: a report of one more is refused.
class KWinWindows final {
public:
    // `owners` gets the owner of every window kept, for look-ups from other threads.
    explicit KWinWindows(WindowOwners& owners) : owners_(owners) {}

    // Applies `report`; false when it is refused. `frontChanged` is set when the window in front, its application
    // id or its title may have changed; never for a change of a window behind it alone.
    bool apply(const KWinReport& report, bool& frontChanged);
    // Forgets every window, as when KWin is gone.
    void clear();

    // Whether the script has said that it listed the windows that were there when it started.
    bool listed() const { return listed_; }
    std::size_t size() const { return windows_.size(); }
    // The window in front, a dialog counting as the window it belongs to, with that window's caption as its title;
    // nothing when none of the reported ones is.
    std::optional<FrontWindow> frontmost() const;
    // Windows in listing order: the most recently activated first, then the newest.
    std::vector<WindowFacts> listing() const;

private:
    struct Window {
        std::uint32_t windowId = 0;
        std::string resourceClass;
        std::string caption;
        std::string desktopFile;
        std::string parent;
        std::int32_t pid = 0;
        bool minimized = false;
        std::uint64_t activatedAt = 0;
    };
    bool applyWindow(const KWinReport& report);
    void forget(const std::string& id);

    WindowOwners& owners_;  // application ids are the desktop file name, else the resource class
    std::unordered_map<std::string, Window> windows_;
    std::string active_;  // the id KWin last reported active, even before the window's own report
    WindowIds ids_;
    std::uint64_t activations_ = 0;
    bool listed_ = false;
};

}  // namespace pestrel
