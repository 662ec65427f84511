#include "host/x11/x11_window_system.h"

#include "host/frontmost_announcer.h"
#include "host/x11/x11_capture.h"
#include "host/x11/x11_properties.h"
#include "host/x11/x11_requests.h"

#include <xcb/res.h>
#include <xcb/xcb.h>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <fstream>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include <unistd.h>

namespace pestrel {

namespace {

using x11::await;
using x11::awaitProperty;
using x11::Property;
using x11::requestProperty;
using x11::TextEncoding;

// Reads of window properties are capped so that a client cannot make us fetch unbounded data.
constexpr std::uint32_t kMaxListLongs = 64 * 1024;                      // window lists
constexpr std::uint32_t kMaxNameLongs = 1024;                           // WM_CLASS, WM_CLIENT_MACHINE
constexpr std::uint32_t kMaxTitleLongs = (x11::kMaxTextBytes + 8) / 4;  // titles
constexpr std::uint32_t kMaxIconLongs = 4 * 1024 * 1024;                // _NET_WM_ICON (16 MiB)
constexpr std::uint32_t kMaxAtomLongs = 64;                             // window types and states
// How far a chain of transient windows, or the search for a client inside a frame, is followed.
constexpr int kMaxTransientDepth = 8;
constexpr int kMaxFrameDepth = 3;
constexpr std::size_t kMaxFrameWindows = 256;

// Layers of windows that are not ordinary application windows, ordered as a desktop stacks them.
constexpr std::int64_t kLayerNormal = 0;
constexpr std::int64_t kLayerFloating = 3;  // toolbars, utility windows, torn-off menus
constexpr std::int64_t kLayerSplash = 5;
constexpr std::int64_t kLayerDock = 20;
constexpr std::int64_t kLayerNotification = 23;
constexpr std::int64_t kLayerPopup = 101;  // drop-down and pop-up menus, combo boxes
constexpr std::int64_t kLayerTooltip = 102;
constexpr std::int64_t kLayerDragAndDrop = 500;

// What the backend keeps of one client window between calls. Every field comes from a property (or the
// X-Resource extension) whose change the server reports, so an entry stays true until a PropertyNotify or
// DestroyNotify drops it.
struct Description {
    std::int64_t layer = kLayerNormal;
    bool desktop = false;  // a desktop element (wallpaper, icons), never listed
    bool hidden = false;   // minimised or otherwise hidden by the window manager
    std::optional<std::int32_t> pid;
    x11::WmClass wmClass;
    xcb_window_t transientFor = XCB_WINDOW_NONE;
    std::optional<std::string> title;
    bool titleStale = false;  // the title changed since it was read

    bool normal() const { return !desktop && layer == kLayerNormal; }
};

// The one application id and name of a process, whichever of its windows is looked at: the class of its oldest
// window that has one (X assigns a client's window ids in increasing order). Kept while the process has
// windows, so closing that window does not rename the others; recomputed when that window's class changes.
struct Identity {
    xcb_window_t source = XCB_WINDOW_NONE;
    std::optional<std::string> appId;
    std::optional<std::string> name;
    bool current = false;  // false once a window of the process was (re-)described
};

std::optional<std::int32_t> validPid(std::uint64_t value) {
    if (value == 0 || value > static_cast<std::uint64_t>(INT32_MAX)) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

// The short command name of a local process, if it can be read.
std::optional<std::string> processName(std::int32_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/comm");
    std::string line;
    if (!file || !std::getline(file, line) || line.empty()) {
        return std::nullopt;
    }
    std::string name = x11::decodeText(line.substr(0, 256), TextEncoding::legacy);
    if (name.empty()) {
        return std::nullopt;
    }
    return name;
}

std::string hostName() {
    std::array<char, 256> name{};
    if (gethostname(name.data(), name.size() - 1) != 0) {
        return {};
    }
    return std::string(name.data());
}

bool contains(const std::vector<xcb_window_t>& windows, xcb_window_t window) {
    return std::find(windows.begin(), windows.end(), window) != windows.end();
}

class X11WindowSystem final : public WindowSystem {
public:
    X11WindowSystem(xcb_connection_t* connection, int screenNumber, X11Options options);
    ~X11WindowSystem() override;

    bool usable() const {
        return root_ != XCB_WINDOW_NONE && !xcb_connection_has_error(c_) && !xcb_connection_has_error(background_);
    }
    X11Statistics statistics() const { return statistics_; }

    std::optional<FrontWindow> frontmostWindow() override;
    void setFrontmostListener(std::function<void()> listener) override;
    // A manager that publishes the active window announces each change of it; the stacking order it may not
    // publish, so a front window found from it is not announced for sure.
    bool announcesFrontmostChanges() const override { return usable() && !frontFromStacking_; }
    std::vector<WindowEntry> onScreenWindows() override;
    std::vector<RunningApplication> runningApplications() override;

    bool canReadTitles() override { return true; }
    bool requestTitleAccess() override { return true; }
    bool canCaptureWindows() override { return true; }
    bool requestCaptureAccess() override { return true; }

    std::optional<QImage> captureWindow(std::uint32_t windowId) override;
    std::optional<std::int32_t> windowOwnerPid(std::uint32_t windowId) override;
    std::optional<QImage> applicationIcon(std::int32_t pid) override;

private:
    // Atoms are interned once; afterwards they, root_, host_ and hasResource_ are read-only, so the calls that may
    // come from other threads can use them (on background_; xcb itself is thread-safe).
    enum Atom : std::size_t {
        netClientList,
        netClientListStacking,
        netActiveWindow,
        netWmState,
        netWmStateHidden,
        netWmWindowType,
        netWmPid,
        netWmName,
        netWmIcon,
        wmClientMachine,
        utf8String,
        typeNormal,
        typeDialog,
        typeDesktop,
        typeDock,
        typeToolbar,
        typeMenu,
        typeUtility,
        typeSplash,
        typeDropdownMenu,
        typePopupMenu,
        typeTooltip,
        typeNotification,
        typeCombo,
        typeDnd,
        atomCount
    };

    void internAtoms();
    void setUpResource();

    // --- Reading, on any connection, without the cache ---

    // The client windows in the window manager's mapping order, and front to back.
    struct ClientLists {
        std::vector<xcb_window_t> mapping;
        std::vector<xcb_window_t> frontToBack;
    };
    ClientLists readClientLists(xcb_connection_t* c) const;
    // Describes the windows with one batch of requests: nothing for a window that is gone (or vanished while it
    // was being read). With `select`, also asks for the events that keep a cached description true.
    std::vector<std::optional<Description>> describe(xcb_connection_t* c, const std::vector<xcb_window_t>& windows,
                                                     bool select) const;
    void applyWindowType(Description& description, const Property& types) const;
    // A title is read from _NET_WM_NAME when it is UTF-8 text, else from WM_NAME.
    struct TitleCookies {
        xcb_get_property_cookie_t netName;
        xcb_get_property_cookie_t name;
    };
    struct TitleRead {
        bool failed = false;  // the window is gone
        std::optional<std::string> title;
    };
    TitleCookies requestTitle(xcb_connection_t* c, xcb_window_t window) const;
    TitleRead awaitTitle(xcb_connection_t* c, const TitleCookies& cookies) const;

    // --- The cache, on c_ (UI thread only) ---

    // Applies every event that has arrived; with `readSocket` false only those xcb has already read.
    void processEvents(bool readSocket = true);
    void handleEvent(const xcb_generic_event_t& event);
    // Runs the listener soon, from the event loop (never inside a call into this object).
    void announce();
    void refreshClientLists();
    // Describes every client that has no (current) entry; drops entries and identities of windows and processes
    // that are no longer clients.
    void describeClients();
    const Description* cached(xcb_window_t window) const;
    const Identity& identity(std::int32_t pid);
    std::optional<std::string> appIdOf(const Description& description);
    std::optional<std::string> ownerNameOf(const Description& description);
    // The client window inside a window manager's frame, if any.
    std::optional<xcb_window_t> clientInside(xcb_window_t frame);
    // The window that a transient window (a dialog, a tool window) belongs to, followed to its end.
    xcb_window_t ownerOf(xcb_window_t window) const;
    // The topmost client in stacking order that passes `accept` and is viewable.
    std::optional<xcb_window_t> topmostViewable(const std::function<bool(const Description&)>& accept);
    // The cached window's title, read again first when it changed since it was read: only then does it cost a
    // round trip.
    std::optional<std::string> currentTitle(xcb_window_t window);

    xcb_connection_t* c_;
    // The calls that may come from a background thread use a connection of their own, so a large capture never
    // holds up the UI thread's small requests behind it, and never reads its events.
    xcb_connection_t* background_;
    X11Options options_;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    std::array<xcb_atom_t, atomCount> atoms_{};
    std::map<xcb_atom_t, std::int64_t> layers_;  // window type -> layer
    std::string host_;
    bool hasResource_ = false;
    std::unique_ptr<x11::WindowCapture> capture_;

    // UI thread only.
    std::unordered_map<xcb_window_t, Description> cache_;
    std::unordered_set<xcb_window_t> selected_;  // windows whose events we asked for
    std::unordered_map<std::int32_t, Identity> identities_;
    std::vector<xcb_window_t> mapping_;      // _NET_CLIENT_LIST
    std::vector<xcb_window_t> frontToBack_;  // _NET_CLIENT_LIST_STACKING, top first, then what only mapping_ has
    std::unordered_set<xcb_window_t> clientSet_;
    std::unordered_set<xcb_window_t> gone_;  // listed clients that could not be described, until the lists change
    bool listsStale_ = true;
    // The last answer came from the stacking order, which then matters (so until the first answer, too).
    bool frontFromStacking_ = true;
    // The window the last answer reported: a change of its title is announced, a change of another's is not.
    xcb_window_t lastFront_ = XCB_WINDOW_NONE;
    FrontmostAnnouncer announcer_;
    std::unique_ptr<QSocketNotifier> notifier_;  // announcements run in its context, so none outlives it
    X11Statistics statistics_;
};

X11WindowSystem::X11WindowSystem(xcb_connection_t* connection, int screenNumber, X11Options options)
    : c_(connection),
      background_(xcb_connect(options.display.empty() ? nullptr : options.display.c_str(), nullptr)),
      options_(std::move(options)),
      host_(hostName()) {
    if (xcb_connection_has_error(background_)) {
        xcb_disconnect(background_);
        background_ = c_;
    }
    const xcb_setup_t* setup = xcb_get_setup(c_);
    int index = 0;
    for (auto it = xcb_setup_roots_iterator(setup); it.rem > 0; xcb_screen_next(&it), ++index) {
        if (index == screenNumber) {
            root_ = it.data->root;
        }
    }
    if (root_ == XCB_WINDOW_NONE) {
        return;
    }
    // Changes of the active window and the client lists come as PropertyNotify on the root.
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
    internAtoms();
    setUpResource();
    capture_ = std::make_unique<x11::WindowCapture>(background_, root_);
    // Events are read as they come, so the server never holds a backlog for us and changes are announced at once.
    // (Without an application object, as in a plain benchmark, they are read at the start of each call.)
    if (QCoreApplication::instance() && !xcb_connection_has_error(c_)) {
        notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(c_), QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { processEvents(); });
    }
}

X11WindowSystem::~X11WindowSystem() {
    notifier_.reset();
    capture_.reset();
    if (background_ != c_) {
        xcb_disconnect(background_);
    }
    xcb_disconnect(c_);
}

void X11WindowSystem::internAtoms() {
    static constexpr std::array<const char*, atomCount> names = {
        "_NET_CLIENT_LIST",
        "_NET_CLIENT_LIST_STACKING",
        "_NET_ACTIVE_WINDOW",
        "_NET_WM_STATE",
        "_NET_WM_STATE_HIDDEN",
        "_NET_WM_WINDOW_TYPE",
        "_NET_WM_PID",
        "_NET_WM_NAME",
        "_NET_WM_ICON",
        "WM_CLIENT_MACHINE",
        "UTF8_STRING",
        "_NET_WM_WINDOW_TYPE_NORMAL",
        "_NET_WM_WINDOW_TYPE_DIALOG",
        "_NET_WM_WINDOW_TYPE_DESKTOP",
        "_NET_WM_WINDOW_TYPE_DOCK",
        "_NET_WM_WINDOW_TYPE_TOOLBAR",
        "_NET_WM_WINDOW_TYPE_MENU",
        "_NET_WM_WINDOW_TYPE_UTILITY",
        "_NET_WM_WINDOW_TYPE_SPLASH",
        "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU",
        "_NET_WM_WINDOW_TYPE_POPUP_MENU",
        "_NET_WM_WINDOW_TYPE_TOOLTIP",
        "_NET_WM_WINDOW_TYPE_NOTIFICATION",
        "_NET_WM_WINDOW_TYPE_COMBO",
        "_NET_WM_WINDOW_TYPE_DND",
    };
    std::array<xcb_intern_atom_cookie_t, atomCount> cookies{};
    for (std::size_t i = 0; i < atomCount; ++i) {
        cookies[i] = xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(names[i])), names[i]);
    }
    for (std::size_t i = 0; i < atomCount; ++i) {
        if (auto reply = await(c_, xcb_intern_atom_reply, cookies[i])) {
            atoms_[i] = reply->atom;
        }
    }
    layers_ = {
        {atoms_[typeNormal], kLayerNormal},   {atoms_[typeDialog], kLayerNormal},
        {atoms_[typeDock], kLayerDock},       {atoms_[typeToolbar], kLayerFloating},
        {atoms_[typeMenu], kLayerFloating},   {atoms_[typeUtility], kLayerFloating},
        {atoms_[typeSplash], kLayerSplash},   {atoms_[typeDropdownMenu], kLayerPopup},
        {atoms_[typePopupMenu], kLayerPopup}, {atoms_[typeCombo], kLayerPopup},
        {atoms_[typeTooltip], kLayerTooltip}, {atoms_[typeNotification], kLayerNotification},
        {atoms_[typeDnd], kLayerDragAndDrop},
    };
    layers_.erase(XCB_ATOM_NONE);  // an atom the server would not intern
}

void X11WindowSystem::setUpResource() {
    if (!options_.useResourceExtension) {
        return;
    }
    if (const auto* res = xcb_get_extension_data(c_, &xcb_res_id); res && res->present) {
        const auto version = await(c_, xcb_res_query_version_reply, xcb_res_query_version(c_, 1, 2));
        hasResource_ =
            version && (version->server_major > 1 || (version->server_major == 1 && version->server_minor >= 2));
    }
}

// --- Reading ---

X11WindowSystem::ClientLists X11WindowSystem::readClientLists(xcb_connection_t* c) const {
    const auto mappingCookie = requestProperty(c, root_, atoms_[netClientList], kMaxListLongs);
    const auto stackingCookie = requestProperty(c, root_, atoms_[netClientListStacking], kMaxListLongs);
    const Property mapping = awaitProperty(c, mappingCookie);
    const Property stacking = awaitProperty(c, stackingCookie);
    // The window manager updates its two lists one after the other, so for a moment a new window may be in only
    // one of them: front to back is the stacking list reversed (it runs bottom to top) and then what only the
    // mapping list has; the mapping list gets what only the stacking list has.
    ClientLists lists;
    std::unordered_set<xcb_window_t> seen;
    const auto add = [&](std::vector<xcb_window_t>& into, std::span<const std::uint32_t> windows, bool reversed) {
        const std::size_t start = into.size();
        for (const std::uint32_t window : windows) {
            if (window != XCB_WINDOW_NONE && window != root_ && seen.insert(window).second) {
                into.push_back(window);
            }
        }
        if (reversed) {
            std::reverse(into.begin() + static_cast<std::ptrdiff_t>(start), into.end());
        }
    };
    add(lists.frontToBack, stacking.longs(XCB_ATOM_WINDOW), true);
    add(lists.frontToBack, mapping.longs(XCB_ATOM_WINDOW), false);
    seen.clear();
    add(lists.mapping, mapping.longs(XCB_ATOM_WINDOW), false);
    add(lists.mapping, stacking.longs(XCB_ATOM_WINDOW), false);
    return lists;
}

void X11WindowSystem::applyWindowType(Description& description, const Property& types) const {
    // The list is in order of preference; the first type we know decides. No known type means a normal window.
    for (const std::uint32_t type : types.longs(XCB_ATOM_ATOM)) {
        if (type == XCB_ATOM_NONE) {
            continue;
        }
        if (type == atoms_[typeDesktop]) {
            description.desktop = true;
            return;
        }
        if (const auto it = layers_.find(type); it != layers_.end()) {
            description.layer = it->second;
            return;
        }
    }
}

X11WindowSystem::TitleCookies X11WindowSystem::requestTitle(xcb_connection_t* c, xcb_window_t window) const {
    return {requestProperty(c, window, atoms_[netWmName], kMaxTitleLongs),
            requestProperty(c, window, XCB_ATOM_WM_NAME, kMaxTitleLongs)};
}

X11WindowSystem::TitleRead X11WindowSystem::awaitTitle(xcb_connection_t* c, const TitleCookies& cookies) const {
    const Property netName = awaitProperty(c, cookies.netName);
    const Property name = awaitProperty(c, cookies.name);
    TitleRead read;
    read.failed = netName.failed() || name.failed();
    if (netName.format() == 8 && netName.type() == atoms_[utf8String]) {
        read.title = x11::decodeText(netName.text(), TextEncoding::utf8);
    } else if (name.format() == 8) {
        read.title =
            x11::decodeText(name.text(), name.type() == atoms_[utf8String] ? TextEncoding::utf8 : TextEncoding::legacy);
    }
    return read;
}

std::vector<std::optional<Description>> X11WindowSystem::describe(xcb_connection_t* c,
                                                                  const std::vector<xcb_window_t>& windows,
                                                                  bool select) const {
    struct Cookies {
        xcb_get_property_cookie_t state, type, pid, wmClass, machine, transient;
        TitleCookies title;
        std::optional<xcb_res_query_client_ids_cookie_t> owner;
    };
    // Every request goes out before the first reply is awaited: one round trip for the whole list.
    std::vector<Cookies> cookies;
    cookies.reserve(windows.size());
    for (const xcb_window_t window : windows) {
        Cookies k{};
        if (select) {
            // Asked first, so that a change after these reads is reported (an error, when the window is gone,
            // arrives as an event and is dropped).
            const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
            xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &mask);
        }
        k.wmClass = requestProperty(c, window, XCB_ATOM_WM_CLASS, kMaxNameLongs);
        if (c == c_ && options_.whileDescribing) {
            options_.whileDescribing(c, window);
        }
        k.state = requestProperty(c, window, atoms_[netWmState], kMaxAtomLongs);
        k.type = requestProperty(c, window, atoms_[netWmWindowType], kMaxAtomLongs);
        k.pid = requestProperty(c, window, atoms_[netWmPid], 1);
        k.machine = requestProperty(c, window, atoms_[wmClientMachine], kMaxNameLongs);
        k.transient = requestProperty(c, window, XCB_ATOM_WM_TRANSIENT_FOR, 1);
        k.title = requestTitle(c, window);
        if (hasResource_) {
            const xcb_res_client_id_spec_t query{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
            k.owner = xcb_res_query_client_ids(c, 1, &query);
        }
        cookies.push_back(k);
    }
    std::vector<std::optional<Description>> result(windows.size());
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const Cookies& k = cookies[i];
        const Property wmClass = awaitProperty(c, k.wmClass);
        const Property state = awaitProperty(c, k.state);
        const Property type = awaitProperty(c, k.type);
        const Property pid = awaitProperty(c, k.pid);
        const Property machine = awaitProperty(c, k.machine);
        const Property transient = awaitProperty(c, k.transient);
        TitleRead title = awaitTitle(c, k.title);
        std::optional<std::uint32_t> localPid;
        if (k.owner) {
            if (const auto reply = await(c, xcb_res_query_client_ids_reply, *k.owner)) {
                const auto* records = reinterpret_cast<const std::uint8_t*>(reply.get()) + sizeof(*reply);
                localPid = x11::localClientPid({records, std::size_t{reply->length} * 4}, reply->num_ids);
            }
        }
        // A window that vanished after some of its requests were answered would read as one without class or
        // pid: it counts as gone, whichever request failed.
        bool gone = title.failed;
        for (const Property* p : {&wmClass, &state, &type, &pid, &machine, &transient}) {
            gone = gone || p->failed();
        }
        if (gone) {
            continue;
        }
        Description d;
        const auto states = state.longs(XCB_ATOM_ATOM);
        d.hidden = std::find(states.begin(), states.end(), atoms_[netWmStateHidden]) != states.end();
        applyWindowType(d, type);
        // The server knows which local process made the window; a remote client's _NET_WM_PID names a process
        // of its own machine, so it counts only when WM_CLIENT_MACHINE says that is this one.
        if (localPid) {
            d.pid = validPid(*localPid);
        } else if (const auto pids = pid.longs(XCB_ATOM_CARDINAL);
                   !pids.empty() && machine.format() == 8 && x11::namesHost(machine.text(), host_)) {
            d.pid = validPid(pids[0]);
        }
        if (wmClass.complete()) {  // a cut name would be a wrong application id
            d.wmClass = x11::parseWmClass(wmClass.text());
        }
        if (const auto owner = transient.longs(XCB_ATOM_WINDOW); !owner.empty()) {
            d.transientFor = owner[0];
        }
        d.title = std::move(title.title);
        result[i] = std::move(d);
    }
    return result;
}

// --- Events and the cache ---

void X11WindowSystem::processEvents(bool readSocket) {
    if (xcb_connection_has_error(c_)) {
        if (notifier_) {
            notifier_->setEnabled(false);  // a dead connection stays readable
        }
        return;
    }
    while (xcb_generic_event_t* event = readSocket ? xcb_poll_for_event(c_) : xcb_poll_for_queued_event(c_)) {
        handleEvent(*event);
        std::free(event);
    }
}

void X11WindowSystem::handleEvent(const xcb_generic_event_t& event) {
    switch (event.response_type & 0x7F) {
    case XCB_PROPERTY_NOTIFY: {
        const auto& e = reinterpret_cast<const xcb_property_notify_event_t&>(event);
        if (e.window == root_) {
            if (e.atom == atoms_[netActiveWindow]) {
                announce();
            } else if (e.atom == atoms_[netClientList] || e.atom == atoms_[netClientListStacking]) {
                listsStale_ = true;
                if (e.atom == atoms_[netClientList] || frontFromStacking_) {
                    announce();
                }
            }
            return;
        }
        const auto it = cache_.find(e.window);
        if (it == cache_.end()) {
            return;
        }
        if (e.atom == atoms_[netWmName] || e.atom == XCB_ATOM_WM_NAME) {
            // Read again when next asked for. Only the reported window's title is part of the frontmost answer (a
            // browser switching tabs retitles its window); titles of other windows wake nothing.
            it->second.titleStale = true;
            if (e.window == lastFront_) {
                announce();
            }
        } else if (e.atom == XCB_ATOM_WM_CLASS || e.atom == atoms_[netWmPid] || e.atom == atoms_[wmClientMachine] ||
                   e.atom == atoms_[netWmWindowType] || e.atom == atoms_[netWmState] ||
                   e.atom == XCB_ATOM_WM_TRANSIENT_FOR) {
            cache_.erase(it);
            announce();
        }
        return;
    }
    case XCB_DESTROY_NOTIFY: {
        const auto& e = reinterpret_cast<const xcb_destroy_notify_event_t&>(event);
        cache_.erase(e.window);
        selected_.erase(e.window);
        if (e.window == lastFront_) {
            announce();
        }
        return;
    }
    default: return;  // errors of requests about windows that vanished, and events we do not use
    }
}

void X11WindowSystem::announce() {
    announcer_.announce(notifier_.get());
}

void X11WindowSystem::setFrontmostListener(std::function<void()> listener) {
    announcer_.setListener(std::move(listener));
}

void X11WindowSystem::refreshClientLists() {
    if (!listsStale_) {
        return;
    }
    ++statistics_.roundTrips;
    ClientLists lists = readClientLists(c_);
    mapping_ = std::move(lists.mapping);
    frontToBack_ = std::move(lists.frontToBack);
    clientSet_ = std::unordered_set<xcb_window_t>(mapping_.begin(), mapping_.end());
    gone_.clear();
    listsStale_ = false;
    // Replies may have brought events (one may even say the lists changed again).
    processEvents(false);
}

void X11WindowSystem::describeClients() {
    const bool listsChanged = listsStale_;
    refreshClientLists();
    if (listsChanged) {
        std::erase_if(cache_, [this](const auto& entry) { return !clientSet_.contains(entry.first); });
    }
    std::vector<xcb_window_t> missing;
    for (const xcb_window_t window : mapping_) {
        if (!cache_.contains(window) && !gone_.contains(window)) {
            missing.push_back(window);
        }
    }
    if (!missing.empty()) {
        ++statistics_.roundTrips;
        statistics_.windowsDescribed += missing.size();
        auto descriptions = describe(c_, missing, true);
        for (std::size_t i = 0; i < missing.size(); ++i) {
            selected_.insert(missing[i]);
            if (!descriptions[i]) {
                gone_.insert(missing[i]);  // the manager will drop it from its lists
                continue;
            }
            if (descriptions[i]->pid) {
                identities_[*descriptions[i]->pid].current = false;
            }
            cache_[missing[i]] = std::move(*descriptions[i]);
        }
        // A change reported while the replies came in drops what was just read.
        processEvents(false);
    }
    if (!listsChanged && missing.empty()) {
        return;  // nothing came or went
    }
    std::unordered_set<std::int32_t> pids;
    for (const auto& [window, description] : cache_) {
        if (description.pid) {
            pids.insert(*description.pid);
        }
    }
    std::erase_if(identities_, [&pids](const auto& entry) { return !pids.contains(entry.first); });
    std::erase_if(selected_, [this](xcb_window_t window) { return !clientSet_.contains(window); });
}

const Description* X11WindowSystem::cached(xcb_window_t window) const {
    const auto it = cache_.find(window);
    return it == cache_.end() ? nullptr : &it->second;
}

const Identity& X11WindowSystem::identity(std::int32_t pid) {
    Identity& known = identities_[pid];
    if (known.current) {
        return known;
    }
    if (known.appId) {
        const Description* source = cached(known.source);
        if (!source || (source->pid == pid && source->wmClass.className == known.appId)) {
            known.current = true;  // its source window is gone, or still says the same
            return known;
        }
    }
    Identity fresh;
    std::optional<std::string> instance;
    std::vector<xcb_window_t> windows;
    for (const auto& [window, description] : cache_) {
        if (description.pid == pid) {
            windows.push_back(window);
        }
    }
    std::sort(windows.begin(), windows.end());
    for (const xcb_window_t window : windows) {
        const Description& description = cache_.at(window);
        if (!instance) {
            instance = description.wmClass.instance;
        }
        if (description.wmClass.className) {
            fresh.source = window;
            fresh.appId = description.wmClass.className;
            break;
        }
    }
    fresh.name = fresh.appId;
    if (!fresh.name) {
        fresh.name = processName(pid);
    }
    if (!fresh.name) {
        fresh.name = instance;
    }
    fresh.current = true;
    known = std::move(fresh);
    return known;
}

std::optional<std::string> X11WindowSystem::appIdOf(const Description& description) {
    if (!description.pid) {
        return description.wmClass.className;  // no process to share an identity with
    }
    return identity(*description.pid).appId;
}

std::optional<std::string> X11WindowSystem::ownerNameOf(const Description& description) {
    if (!description.pid) {
        return description.wmClass.className ? description.wmClass.className : description.wmClass.instance;
    }
    return identity(*description.pid).name;
}

std::optional<xcb_window_t> X11WindowSystem::clientInside(xcb_window_t frame) {
    std::vector<xcb_window_t> level{frame};
    std::size_t visited = 0;
    for (int depth = 0; depth < kMaxFrameDepth && !level.empty() && visited < kMaxFrameWindows; ++depth) {
        std::vector<xcb_query_tree_cookie_t> cookies;
        cookies.reserve(level.size());
        for (const xcb_window_t window : level) {
            cookies.push_back(xcb_query_tree(c_, window));
        }
        ++statistics_.roundTrips;
        std::vector<xcb_window_t> next;
        for (const auto& cookie : cookies) {
            const auto tree = await(c_, xcb_query_tree_reply, cookie);
            if (!tree) {
                continue;
            }
            const xcb_window_t* children = xcb_query_tree_children(tree.get());
            const int count = xcb_query_tree_children_length(tree.get());
            for (int i = 0; i < count; ++i) {
                next.push_back(children[i]);
            }
        }
        for (const xcb_window_t child : next) {
            if (clientSet_.contains(child)) {
                return child;
            }
        }
        visited += next.size();
        level = std::move(next);
    }
    return std::nullopt;
}

xcb_window_t X11WindowSystem::ownerOf(xcb_window_t window) const {
    for (int depth = 0; depth < kMaxTransientDepth; ++depth) {
        const Description* description = cached(window);
        // WM_TRANSIENT_FOR may name the root (for the whole group) or a window the manager does not manage: then
        // the window stands for itself.
        if (!description || description->transientFor == window || !cached(description->transientFor)) {
            return window;
        }
        window = description->transientFor;
    }
    return window;
}

std::optional<xcb_window_t> X11WindowSystem::topmostViewable(const std::function<bool(const Description&)>& accept) {
    std::vector<xcb_window_t> candidates;
    for (const xcb_window_t window : frontToBack_) {
        const Description* description = cached(window);
        if (description && !description->hidden && accept(*description)) {
            candidates.push_back(window);
        }
    }
    std::vector<xcb_get_window_attributes_cookie_t> cookies;
    cookies.reserve(candidates.size());
    for (const xcb_window_t window : candidates) {
        cookies.push_back(xcb_get_window_attributes(c_, window));
    }
    if (!cookies.empty()) {
        ++statistics_.roundTrips;
    }
    std::optional<xcb_window_t> found;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const auto attributes = await(c_, xcb_get_window_attributes_reply, cookies[i]);
        if (!found && attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE) {
            found = candidates[i];
        }
    }
    return found;
}

std::optional<std::string> X11WindowSystem::currentTitle(xcb_window_t window) {
    const auto it = cache_.find(window);
    if (it == cache_.end()) {
        return std::nullopt;
    }
    Description& description = it->second;
    if (!description.titleStale) {
        return description.title;
    }
    ++statistics_.roundTrips;
    TitleRead fresh = awaitTitle(c_, requestTitle(c_, window));
    if (!fresh.failed) {  // a window that is gone keeps what it said until its DestroyNotify drops it
        description.title = std::move(fresh.title);
        description.titleStale = false;
    }
    std::optional<std::string> title = description.title;
    // A change reported while the reply came in marks it stale again, and is announced.
    processEvents(false);
    return title;
}

// --- The interface ---

std::optional<FrontWindow> X11WindowSystem::frontmostWindow() {
    if (!usable()) {
        return std::nullopt;
    }
    processEvents();
    // One round trip when nothing changed: the active window; the lists and descriptions come from the cache.
    ++statistics_.roundTrips;
    const Property active = awaitProperty(c_, requestProperty(c_, root_, atoms_[netActiveWindow], 1));
    processEvents(false);
    describeClients();

    std::optional<xcb_window_t> window;
    frontFromStacking_ = !active.present();
    if (frontFromStacking_) {
        // A manager that publishes no active window: the topmost normal window stands for it.
        window = topmostViewable([](const Description& d) { return d.normal(); });
    } else if (const auto value = active.longs(XCB_ATOM_WINDOW);
               !value.empty() && value[0] != XCB_WINDOW_NONE && value[0] != root_) {
        window = clientSet_.contains(value[0]) ? std::optional(value[0]) : clientInside(value[0]);
    }
    if (!window) {
        lastFront_ = XCB_WINDOW_NONE;
        return std::nullopt;
    }
    *window = ownerOf(*window);
    const Description* description = cached(*window);
    if (description && !description->normal() && !description->desktop && description->pid) {
        // A panel, toolbar or utility window of no particular window: its application's front normal window
        // stands for it.
        const std::int32_t pid = *description->pid;
        frontFromStacking_ = true;
        window = topmostViewable([pid](const Description& d) { return d.normal() && d.pid == pid; });
        description = window ? cached(*window) : nullptr;
    }
    if (!description || !description->normal()) {
        lastFront_ = XCB_WINDOW_NONE;
        return std::nullopt;
    }
    lastFront_ = *window;
    FrontWindow front{*window, description->pid, appIdOf(*description)};
    front.title = currentTitle(*window);
    return front;
}

std::vector<WindowEntry> X11WindowSystem::onScreenWindows() {
    if (!usable()) {
        return {};
    }
    processEvents();
    describeClients();
    struct Cookies {
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_geometry_cookie_t geometry;
        xcb_translate_coordinates_cookie_t origin;
        std::optional<TitleCookies> title;
    };
    std::vector<xcb_window_t> windows;
    std::vector<Cookies> cookies;
    for (const xcb_window_t window : frontToBack_) {
        const Description* description = cached(window);
        if (!description || description->hidden || description->desktop) {
            continue;
        }
        Cookies k{xcb_get_window_attributes(c_, window), xcb_get_geometry(c_, window),
                  xcb_translate_coordinates(c_, window, root_, 0, 0), std::nullopt};
        if (description->titleStale) {
            k.title = requestTitle(c_, window);
        }
        windows.push_back(window);
        cookies.push_back(k);
    }
    if (!windows.empty()) {
        ++statistics_.roundTrips;
    }
    std::vector<WindowEntry> entries;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const Cookies& k = cookies[i];
        const auto attributes = await(c_, xcb_get_window_attributes_reply, k.attributes);
        const auto geometry = await(c_, xcb_get_geometry_reply, k.geometry);
        const auto origin = await(c_, xcb_translate_coordinates_reply, k.origin);
        std::optional<TitleRead> freshTitle;
        if (k.title) {
            freshTitle = awaitTitle(c_, *k.title);
        }
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) {
            continue;  // gone, or not on screen (minimised, on another desktop)
        }
        auto it = cache_.find(windows[i]);
        if (it == cache_.end()) {
            continue;
        }
        Description& description = it->second;
        if (freshTitle && !freshTitle->failed) {
            description.title = std::move(freshTitle->title);
            description.titleStale = false;
        }
        WindowEntry entry;
        entry.windowId = windows[i];
        entry.ownerPid = description.pid;
        entry.ownerName = ownerNameOf(description);
        entry.appId = appIdOf(description);
        entry.title = description.title;
        entry.layer = description.layer;
        if (geometry && origin && origin->same_screen) {
            entry.bounds = WindowRect{static_cast<double>(origin->dst_x), static_cast<double>(origin->dst_y),
                                      static_cast<double>(geometry->width), static_cast<double>(geometry->height)};
        }
        entries.push_back(std::move(entry));
    }
    // A title that changed while it was read is read again next time.
    processEvents(false);
    return entries;
}

std::vector<RunningApplication> X11WindowSystem::runningApplications() {
    if (!usable()) {
        return {};
    }
    processEvents();
    describeClients();
    std::vector<RunningApplication> apps;
    std::unordered_map<std::int32_t, std::size_t> index;
    for (const xcb_window_t window : mapping_) {
        const Description* description = cached(window);
        if (!description || !description->pid) {
            continue;
        }
        const std::int32_t pid = *description->pid;
        auto [it, added] = index.emplace(pid, apps.size());
        if (added) {
            const Identity& id = identity(pid);
            apps.push_back(RunningApplication{pid, id.appId, id.name, false});
        }
        RunningApplication& app = apps[it->second];
        app.regular = app.regular || description->normal();
    }
    return apps;
}

std::optional<std::int32_t> X11WindowSystem::windowOwnerPid(std::uint32_t windowId) {
    if (!usable() || windowId == XCB_WINDOW_NONE || !contains(readClientLists(background_).mapping, windowId)) {
        return std::nullopt;
    }
    const auto descriptions = describe(background_, {windowId}, false);
    return descriptions[0] ? descriptions[0]->pid : std::nullopt;
}

std::optional<QImage> X11WindowSystem::applicationIcon(std::int32_t pid) {
    if (!usable() || pid <= 0) {
        return std::nullopt;
    }
    const std::vector<xcb_window_t> windows = readClientLists(background_).mapping;
    const auto descriptions = describe(background_, windows, false);
    std::vector<xcb_get_property_cookie_t> cookies;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        if (descriptions[i] && descriptions[i]->pid == pid) {
            cookies.push_back(requestProperty(background_, windows[i], atoms_[netWmIcon], kMaxIconLongs));
        }
    }
    std::optional<QImage> best;
    for (const auto& cookie : cookies) {
        const Property icon = awaitProperty(background_, cookie);
        auto image = x11::largestIcon(icon.longs(XCB_ATOM_CARDINAL));
        if (image &&
            (!best || std::int64_t{image->width()} * image->height() > std::int64_t{best->width()} * best->height())) {
            best = std::move(image);
        }
    }
    return best;
}

std::optional<QImage> X11WindowSystem::captureWindow(std::uint32_t windowId) {
    if (!usable() || windowId == XCB_WINDOW_NONE || !contains(readClientLists(background_).mapping, windowId)) {
        return std::nullopt;
    }
    return capture_->capture(windowId);
}

}  // namespace

std::unique_ptr<WindowSystem> createX11WindowSystem(X11Options options) {
    int screen = 0;
    xcb_connection_t* connection = xcb_connect(options.display.empty() ? nullptr : options.display.c_str(), &screen);
    if (!connection) {
        return nullptr;
    }
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    auto system = std::make_unique<X11WindowSystem>(connection, screen, std::move(options));
    if (!system->usable()) {
        return nullptr;
    }
    return system;
}

X11Statistics x11Statistics(const WindowSystem& windowSystem) {
    const auto* x11 = dynamic_cast<const X11WindowSystem*>(&windowSystem);
    return x11 ? x11->statistics() : X11Statistics{};
}

}  // namespace pestrel
