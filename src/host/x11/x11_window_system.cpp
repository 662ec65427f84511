#include "host/x11/x11_window_system.h"

#include "host/x11/x11_properties.h"

#include <xcb/composite.h>
#include <xcb/res.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <QRect>

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <span>
#include <unordered_set>

#include <sys/ipc.h>
#include <sys/shm.h>

namespace pestrel {

namespace {

using x11::PixelFormat;
using x11::TextEncoding;

// Reads of window properties are capped so that a client cannot make us fetch unbounded data.
constexpr std::uint32_t kMaxListLongs = 64 * 1024;                      // window lists
constexpr std::uint32_t kMaxNameLongs = 1024;                           // WM_CLASS
constexpr std::uint32_t kMaxTitleLongs = (x11::kMaxTextBytes + 8) / 4;  // titles
constexpr std::uint32_t kMaxIconLongs = 4 * 1024 * 1024;                // _NET_WM_ICON (16 MiB)
constexpr std::uint32_t kMaxAtomLongs = 64;                             // window types and states
// Captures larger than this are refused rather than fetched.
constexpr std::uint64_t kMaxCapturePixels = 64ull * 1024 * 1024;

// Layers of windows that are not ordinary application windows, ordered as a desktop stacks them.
constexpr std::int64_t kLayerNormal = 0;
constexpr std::int64_t kLayerFloating = 3;  // toolbars, utility windows, torn-off menus
constexpr std::int64_t kLayerSplash = 5;
constexpr std::int64_t kLayerDock = 20;
constexpr std::int64_t kLayerNotification = 23;
constexpr std::int64_t kLayerPopup = 101;  // drop-down and pop-up menus, combo boxes
constexpr std::int64_t kLayerTooltip = 102;
constexpr std::int64_t kLayerDragAndDrop = 500;

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// The reply to a request, or null when the request failed (its error is dropped: a window that vanished answers
// BadWindow, which simply means "nothing").
template <class T, class Cookie>
Reply<T> await(xcb_connection_t* c, T* (*fn)(xcb_connection_t*, Cookie, xcb_generic_error_t**), Cookie cookie) {
    xcb_generic_error_t* error = nullptr;
    T* reply = fn(c, cookie, &error);
    std::free(error);
    return Reply<T>(reply);
}

// A window property whose format and length have been checked against the reply.
class Property {
public:
    Property() = default;
    explicit Property(Reply<xcb_get_property_reply_t> reply) {
        if (!reply || reply->type == XCB_ATOM_NONE) {
            return;
        }
        const std::uint8_t format = reply->format;
        if (format != 8 && format != 16 && format != 32) {
            return;
        }
        const std::uint64_t bytes = std::uint64_t{reply->value_len} * (format / 8);
        const int available = xcb_get_property_value_length(reply.get());
        if (available < 0 || bytes > static_cast<std::uint64_t>(available)) {
            return;
        }
        bytes_ = static_cast<std::size_t>(bytes);
        complete_ = reply->bytes_after == 0;
        reply_ = std::move(reply);
    }

    // Whether the whole value was read (not cut at the requested length).
    bool complete() const { return complete_; }
    xcb_atom_t type() const { return reply_ ? reply_->type : xcb_atom_t{XCB_ATOM_NONE}; }
    std::uint8_t format() const { return reply_ ? reply_->format : 0; }

    std::string_view text() const {
        if (!reply_ || reply_->format != 8) {
            return {};
        }
        return {static_cast<const char*>(xcb_get_property_value(reply_.get())), bytes_};
    }
    // The values of a format-32 property of the expected type (any type when `type` is none).
    std::span<const std::uint32_t> longs(xcb_atom_t type = XCB_ATOM_NONE) const {
        if (!reply_ || reply_->format != 32 || (type != XCB_ATOM_NONE && reply_->type != type)) {
            return {};
        }
        return {static_cast<const std::uint32_t*>(xcb_get_property_value(reply_.get())), bytes_ / 4};
    }

private:
    Reply<xcb_get_property_reply_t> reply_;
    std::size_t bytes_ = 0;
    bool complete_ = false;
};

xcb_get_property_cookie_t requestProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t atom,
                                          std::uint32_t maxLongs) {
    return xcb_get_property(c, 0, window, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, maxLongs);
}

Property awaitProperty(xcb_connection_t* c, xcb_get_property_cookie_t cookie) {
    return Property(await(c, xcb_get_property_reply, cookie));
}

// Whether either of the window manager's client lists holds the window.
bool listsContain(const Property& stacking, const Property& mapping, xcb_window_t window) {
    if (window == XCB_WINDOW_NONE) {
        return false;
    }
    for (const Property* list : {&stacking, &mapping}) {
        const auto windows = list->longs(XCB_ATOM_WINDOW);
        if (std::find(windows.begin(), windows.end(), window) != windows.end()) {
            return true;
        }
    }
    return false;
}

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
    std::string name = x11::decodeText(line.substr(0, 256), TextEncoding::Legacy);
    if (name.empty()) {
        return std::nullopt;
    }
    return name;
}

// Shared memory segments attached to the server for captures, kept for the next capture: a fresh segment costs a
// page fault for every page on both sides, which is most of the time a large capture takes.
class SegmentPool final {
public:
    struct Segment {
        void* memory = nullptr;
        std::size_t size = 0;
        xcb_shm_seg_t id = 0;
    };

    explicit SegmentPool(xcb_connection_t* c) : c_(c) {}
    ~SegmentPool() {
        for (const Segment& segment : free_) {
            release(segment);
        }
    }
    SegmentPool(const SegmentPool&) = delete;
    SegmentPool& operator=(const SegmentPool&) = delete;

    // A segment of at least `size` bytes, attached to the server; nothing when shared memory cannot be used.
    std::optional<Segment> take(std::size_t size) {
        if (refused_) {
            return std::nullopt;
        }
        {
            const std::lock_guard lock(mutex_);
            const auto it = std::find_if(free_.begin(), free_.end(), [&](const Segment& s) { return s.size >= size; });
            if (it != free_.end()) {
                const Segment segment = *it;
                free_.erase(it);
                return segment;
            }
        }
        constexpr std::size_t kStep = 1024 * 1024;
        const std::size_t rounded = (size + kStep - 1) / kStep * kStep;
        const int shmId = shmget(IPC_PRIVATE, rounded, IPC_CREAT | 0600);
        if (shmId < 0) {
            return std::nullopt;
        }
        void* memory = shmat(shmId, nullptr, SHM_RDONLY);
        if (memory == reinterpret_cast<void*>(-1)) {
            shmctl(shmId, IPC_RMID, nullptr);
            return std::nullopt;
        }
        const xcb_shm_seg_t id = xcb_generate_id(c_);
        xcb_generic_error_t* error =
            xcb_request_check(c_, xcb_shm_attach_checked(c_, id, static_cast<std::uint32_t>(shmId), 0));
        shmctl(shmId, IPC_RMID, nullptr);  // freed once both sides have let go
        if (error) {
            // The server cannot reach our memory (a display on another machine): stop trying.
            refused_ = true;
            std::free(error);
            shmdt(memory);
            return std::nullopt;
        }
        return Segment{memory, rounded, id};
    }

    // Hands a segment back after use; `healthy` false (the server refused it) drops it.
    void give(const Segment& segment, bool healthy) {
        if (healthy && segment.size <= kMaxKeptBytes) {
            const std::lock_guard lock(mutex_);
            if (free_.size() < kMaxKept) {
                free_.push_back(segment);
                return;
            }
        }
        release(segment);
    }

private:
    static constexpr std::size_t kMaxKept = 2;
    static constexpr std::size_t kMaxKeptBytes = 64 * 1024 * 1024;

    void release(const Segment& segment) {
        xcb_discard_reply(c_, xcb_shm_detach_checked(c_, segment.id).sequence);
        xcb_flush(c_);
        shmdt(segment.memory);
    }

    xcb_connection_t* c_;
    std::mutex mutex_;
    std::vector<Segment> free_;
    std::atomic<bool> refused_ = false;
};

// Everything the backend needs to know about one client window.
struct Client {
    xcb_window_t window = XCB_WINDOW_NONE;
    bool exists = false;
    bool viewable = false;
    bool hidden = false;
    bool desktop = false;  // a desktop element (wallpaper, icons), never listed
    std::int64_t layer = kLayerNormal;
    std::optional<std::int32_t> pid;
    x11::WmClass wmClass;
    std::optional<WindowRect> bounds;

    bool onScreen() const { return exists && viewable && !hidden && !desktop; }
};

class X11WindowSystem final : public WindowSystem {
public:
    X11WindowSystem(xcb_connection_t* connection, int screenNumber);
    ~X11WindowSystem() override;

    bool usable() const {
        return root_ != XCB_WINDOW_NONE && !xcb_connection_has_error(c_) && !xcb_connection_has_error(background_);
    }

    std::vector<WindowEntry> onScreenWindows() override;
    std::optional<RunningApplication> frontmostApplication() override;
    std::vector<RunningApplication> runningApplications() override;
    std::optional<RunningApplication> runningApplication(std::int32_t pid) override;

    bool accessibilityTrusted() override { return true; }
    bool requestAccessibilityTrust() override { return true; }
    std::vector<AccessibilityWindow> accessibilityWindows(std::int32_t pid) override;

    bool screenCaptureAllowed() override { return true; }
    bool requestScreenCapture() override { return true; }

    std::optional<QImage> captureWindow(std::uint32_t number) override;
    std::optional<std::int32_t> windowOwnerPid(std::uint32_t number) override;
    std::optional<QImage> applicationIcon(std::int32_t pid) override;

private:
    // Atoms are interned once; afterwards every member but the segment pool (which locks itself) is read-only, so
    // the object may be used from several threads at once (xcb itself is thread-safe).
    enum Atom : std::size_t {
        NetClientList,
        NetClientListStacking,
        NetActiveWindow,
        NetWmState,
        NetWmStateHidden,
        NetWmWindowType,
        NetWmPid,
        NetWmName,
        NetWmIcon,
        Utf8String,
        TypeNormal,
        TypeDialog,
        TypeDesktop,
        TypeDock,
        TypeToolbar,
        TypeMenu,
        TypeUtility,
        TypeSplash,
        TypeDropdownMenu,
        TypePopupMenu,
        TypeTooltip,
        TypeNotification,
        TypeCombo,
        TypeDnd,
        AtomCount
    };

    void internAtoms();
    void loadPixelFormats();
    void setUpExtensions();

    // The client windows in the window manager's mapping order (`stacking` false) or front to back.
    std::vector<xcb_window_t> clientWindows(xcb_connection_t* c, bool stacking) const;
    bool isClient(xcb_connection_t* c, xcb_window_t window) const;
    // Describes the windows with one batch of requests; `withBounds` also reads their root-relative geometry.
    std::vector<Client> describe(xcb_connection_t* c, const std::vector<xcb_window_t>& windows, bool withBounds) const;
    void applyWindowType(Client& client, const Property& types) const;
    std::vector<std::optional<std::int32_t>> resourcePids(xcb_connection_t* c,
                                                          const std::vector<xcb_window_t>& windows) const;
    std::vector<std::optional<std::string>> titles(xcb_connection_t* c, const std::vector<xcb_window_t>& windows) const;
    std::optional<RunningApplication> applicationOf(std::int32_t pid, const std::vector<Client>& clients) const;
    std::optional<QImage> captureComposite(xcb_connection_t* c, xcb_window_t window,
                                           const xcb_get_geometry_reply_t& geometry, xcb_window_t parent) const;
    std::optional<QImage> captureDirect(xcb_connection_t* c, xcb_window_t window,
                                        const xcb_get_geometry_reply_t& geometry, xcb_visualid_t visual) const;
    // The pixels of that part of a drawable of the given visual.
    std::optional<QImage> readImage(xcb_connection_t* c, xcb_drawable_t drawable, const QRect& rect,
                                    xcb_visualid_t visual) const;
    std::optional<QImage> readImageShared(xcb_connection_t* c, xcb_drawable_t drawable, const QRect& rect,
                                          const PixelFormat& format) const;

    xcb_connection_t* c_;
    // The calls that may come from a background thread use a connection of their own, so a large capture never
    // holds up the main thread's small requests behind it.
    xcb_connection_t* background_;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    std::array<xcb_atom_t, AtomCount> atoms_{};
    std::map<xcb_visualid_t, PixelFormat> formats_;
    std::map<xcb_atom_t, std::int64_t> layers_;  // window type -> layer
    bool hasComposite_ = false;
    bool hasResource_ = false;
    std::unique_ptr<SegmentPool> segments_;  // with the server's shared memory, for background_ (locks itself)
};

X11WindowSystem::X11WindowSystem(xcb_connection_t* connection, int screenNumber)
    : c_(connection), background_(xcb_connect(nullptr, nullptr)) {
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
    internAtoms();
    loadPixelFormats();
    setUpExtensions();
}

X11WindowSystem::~X11WindowSystem() {
    segments_.reset();
    if (background_ != c_) {
        xcb_disconnect(background_);
    }
    xcb_disconnect(c_);
}

void X11WindowSystem::internAtoms() {
    static constexpr std::array<const char*, AtomCount> names = {
        "_NET_CLIENT_LIST",
        "_NET_CLIENT_LIST_STACKING",
        "_NET_ACTIVE_WINDOW",
        "_NET_WM_STATE",
        "_NET_WM_STATE_HIDDEN",
        "_NET_WM_WINDOW_TYPE",
        "_NET_WM_PID",
        "_NET_WM_NAME",
        "_NET_WM_ICON",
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
    std::array<xcb_intern_atom_cookie_t, AtomCount> cookies{};
    for (std::size_t i = 0; i < AtomCount; ++i) {
        cookies[i] = xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(names[i])), names[i]);
    }
    for (std::size_t i = 0; i < AtomCount; ++i) {
        if (auto reply = await(c_, xcb_intern_atom_reply, cookies[i])) {
            atoms_[i] = reply->atom;
        }
    }
    layers_ = {
        {atoms_[TypeNormal], kLayerNormal},   {atoms_[TypeDialog], kLayerNormal},
        {atoms_[TypeDock], kLayerDock},       {atoms_[TypeToolbar], kLayerFloating},
        {atoms_[TypeMenu], kLayerFloating},   {atoms_[TypeUtility], kLayerFloating},
        {atoms_[TypeSplash], kLayerSplash},   {atoms_[TypeDropdownMenu], kLayerPopup},
        {atoms_[TypePopupMenu], kLayerPopup}, {atoms_[TypeCombo], kLayerPopup},
        {atoms_[TypeTooltip], kLayerTooltip}, {atoms_[TypeNotification], kLayerNotification},
        {atoms_[TypeDnd], kLayerDragAndDrop},
    };
    layers_.erase(XCB_ATOM_NONE);  // an atom the server would not intern
}

void X11WindowSystem::loadPixelFormats() {
    const xcb_setup_t* setup = xcb_get_setup(c_);
    std::map<int, std::pair<int, int>> zFormats;  // depth -> bits per pixel, scanline pad
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem > 0; xcb_format_next(&it)) {
        zFormats[it.data->depth] = {it.data->bits_per_pixel, it.data->scanline_pad};
    }
    const bool msbFirst = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
    for (auto screen = xcb_setup_roots_iterator(setup); screen.rem > 0; xcb_screen_next(&screen)) {
        for (auto depth = xcb_screen_allowed_depths_iterator(screen.data); depth.rem > 0; xcb_depth_next(&depth)) {
            const auto z = zFormats.find(depth.data->depth);
            if (z == zFormats.end()) {
                continue;
            }
            for (auto visual = xcb_depth_visuals_iterator(depth.data); visual.rem > 0; xcb_visualtype_next(&visual)) {
                if (visual.data->_class != XCB_VISUAL_CLASS_TRUE_COLOR &&
                    visual.data->_class != XCB_VISUAL_CLASS_DIRECT_COLOR) {
                    continue;
                }
                formats_[visual.data->visual_id] =
                    PixelFormat{depth.data->depth,     z->second.first,         z->second.second,      msbFirst,
                                visual.data->red_mask, visual.data->green_mask, visual.data->blue_mask};
            }
        }
    }
}

void X11WindowSystem::setUpExtensions() {
    if (const auto* res = xcb_get_extension_data(c_, &xcb_res_id); res && res->present) {
        const auto version = await(c_, xcb_res_query_version_reply, xcb_res_query_version(c_, 1, 2));
        hasResource_ =
            version && (version->server_major > 1 || (version->server_major == 1 && version->server_minor >= 2));
    }
    if (const auto* shm = xcb_get_extension_data(c_, &xcb_shm_id); shm && shm->present) {
        if (await(c_, xcb_shm_query_version_reply, xcb_shm_query_version(c_))) {
            segments_ = std::make_unique<SegmentPool>(background_);
        }
    }
    if (const auto* composite = xcb_get_extension_data(c_, &xcb_composite_id); composite && composite->present) {
        const auto version = await(c_, xcb_composite_query_version_reply, xcb_composite_query_version(c_, 0, 4));
        if (version && (version->major_version > 0 || version->minor_version >= 2)) {
            // Automatic redirection keeps every top-level window's contents in an off-screen pixmap, so a window
            // covered by others still captures whole. It lasts as long as this connection.
            xcb_generic_error_t* error = xcb_request_check(
                c_, xcb_composite_redirect_subwindows_checked(c_, root_, XCB_COMPOSITE_REDIRECT_AUTOMATIC));
            hasComposite_ = error == nullptr;
            std::free(error);
        }
    }
}

std::vector<xcb_window_t> X11WindowSystem::clientWindows(xcb_connection_t* c, bool stacking) const {
    // The window manager updates its two lists one after the other, so for a moment a new window may be in only
    // one of them: take the asked-for order and add the windows only the other list has at its end.
    const auto first =
        requestProperty(c, root_, atoms_[stacking ? NetClientListStacking : NetClientList], kMaxListLongs);
    const auto second =
        requestProperty(c, root_, atoms_[stacking ? NetClientList : NetClientListStacking], kMaxListLongs);
    const Property primary = awaitProperty(c, first);
    const Property other = awaitProperty(c, second);
    std::vector<xcb_window_t> windows;
    std::unordered_set<xcb_window_t> seen;
    auto add = [&](std::span<const std::uint32_t> list, bool reversed) {
        const std::size_t start = windows.size();
        for (const std::uint32_t window : list) {
            if (window != XCB_WINDOW_NONE && window != root_ && seen.insert(window).second) {
                windows.push_back(window);
            }
        }
        if (reversed) {
            std::reverse(windows.begin() + static_cast<std::ptrdiff_t>(start), windows.end());
        }
    };
    add(primary.longs(XCB_ATOM_WINDOW), stacking);  // the stacking list runs bottom to top
    add(other.longs(XCB_ATOM_WINDOW), false);
    return windows;
}

bool X11WindowSystem::isClient(xcb_connection_t* c, xcb_window_t window) const {
    if (window == XCB_WINDOW_NONE) {
        return false;
    }
    const auto windows = clientWindows(c, false);
    return std::find(windows.begin(), windows.end(), window) != windows.end();
}

void X11WindowSystem::applyWindowType(Client& client, const Property& types) const {
    // The list is in order of preference; the first type we know decides. No known type means a normal window.
    for (const std::uint32_t type : types.longs(XCB_ATOM_ATOM)) {
        if (type == XCB_ATOM_NONE) {
            continue;
        }
        if (type == atoms_[TypeDesktop]) {
            client.desktop = true;
            return;
        }
        if (const auto it = layers_.find(type); it != layers_.end()) {
            client.layer = it->second;
            return;
        }
    }
}

std::vector<Client> X11WindowSystem::describe(xcb_connection_t* c, const std::vector<xcb_window_t>& windows,
                                              bool withBounds) const {
    struct Cookies {
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_property_cookie_t state, type, pid, wmClass;
        xcb_get_geometry_cookie_t geometry;
        xcb_translate_coordinates_cookie_t origin;
    };
    // Every request goes out before the first reply is awaited: one round trip for the whole list.
    std::vector<Cookies> cookies;
    cookies.reserve(windows.size());
    for (const xcb_window_t window : windows) {
        Cookies k{};
        k.attributes = xcb_get_window_attributes(c, window);
        k.state = requestProperty(c, window, atoms_[NetWmState], kMaxAtomLongs);
        k.type = requestProperty(c, window, atoms_[NetWmWindowType], kMaxAtomLongs);
        k.pid = requestProperty(c, window, atoms_[NetWmPid], 1);
        k.wmClass = requestProperty(c, window, XCB_ATOM_WM_CLASS, kMaxNameLongs);
        if (withBounds) {
            k.geometry = xcb_get_geometry(c, window);
            k.origin = xcb_translate_coordinates(c, window, root_, 0, 0);
        }
        cookies.push_back(k);
    }
    std::vector<Client> clients(windows.size());
    std::vector<xcb_window_t> withoutPid;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        Client& client = clients[i];
        const Cookies& k = cookies[i];
        client.window = windows[i];
        const auto attributes = await(c, xcb_get_window_attributes_reply, k.attributes);
        const Property state = awaitProperty(c, k.state);
        const Property type = awaitProperty(c, k.type);
        const Property pid = awaitProperty(c, k.pid);
        const Property wmClass = awaitProperty(c, k.wmClass);
        Reply<xcb_get_geometry_reply_t> geometry;
        Reply<xcb_translate_coordinates_reply_t> origin;
        if (withBounds) {
            geometry = await(c, xcb_get_geometry_reply, k.geometry);
            origin = await(c, xcb_translate_coordinates_reply, k.origin);
        }
        if (!attributes) {
            continue;  // the window is gone
        }
        client.exists = true;
        client.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        const auto states = state.longs(XCB_ATOM_ATOM);
        client.hidden = std::find(states.begin(), states.end(), atoms_[NetWmStateHidden]) != states.end();
        applyWindowType(client, type);
        if (const auto pids = pid.longs(XCB_ATOM_CARDINAL); !pids.empty()) {
            client.pid = validPid(pids[0]);
        }
        if (!client.pid) {
            withoutPid.push_back(client.window);
        }
        if (wmClass.complete()) {  // a cut name would be a wrong application id
            client.wmClass = x11::parseWmClass(wmClass.text());
        }
        if (geometry && origin && origin->same_screen) {
            client.bounds = WindowRect{static_cast<double>(origin->dst_x), static_cast<double>(origin->dst_y),
                                       static_cast<double>(geometry->width), static_cast<double>(geometry->height)};
        }
    }
    if (!withoutPid.empty()) {
        const auto pids = resourcePids(c, withoutPid);
        std::size_t next = 0;
        for (Client& client : clients) {
            if (next < withoutPid.size() && client.window == withoutPid[next]) {
                client.pid = pids[next++];
            }
        }
    }
    return clients;
}

std::vector<std::optional<std::int32_t>> X11WindowSystem::resourcePids(xcb_connection_t* c,
                                                                       const std::vector<xcb_window_t>& windows) const {
    std::vector<std::optional<std::int32_t>> pids(windows.size());
    if (!hasResource_) {
        return pids;
    }
    std::vector<xcb_res_query_client_ids_cookie_t> cookies;
    cookies.reserve(windows.size());
    for (const xcb_window_t window : windows) {
        const xcb_res_client_id_spec_t query{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
        cookies.push_back(xcb_res_query_client_ids(c, 1, &query));
    }
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const auto reply = await(c, xcb_res_query_client_ids_reply, cookies[i]);
        if (!reply) {
            continue;
        }
        // Walk the id records by hand, checking each against the reply's length: {client, mask, length, value}.
        const auto* data = reinterpret_cast<const std::uint8_t*>(reply.get()) + sizeof(*reply);
        const std::size_t size = std::size_t{reply->length} * 4;
        std::size_t offset = 0;
        for (std::uint32_t id = 0; id < reply->num_ids && size - offset >= 12; ++id) {
            std::uint32_t header[3];
            std::memcpy(header, data + offset, sizeof(header));
            const std::size_t valueBytes = header[2];
            offset += 12;
            if (valueBytes > size - offset) {
                break;
            }
            if ((header[1] & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) && valueBytes >= 4) {
                std::uint32_t pid = 0;
                std::memcpy(&pid, data + offset, sizeof(pid));
                pids[i] = validPid(pid);
            }
            const std::size_t padded = (valueBytes + 3) / 4 * 4;
            if (padded > size - offset) {
                break;
            }
            offset += padded;
        }
    }
    return pids;
}

std::vector<std::optional<std::string>> X11WindowSystem::titles(xcb_connection_t* c,
                                                                const std::vector<xcb_window_t>& windows) const {
    std::vector<std::pair<xcb_get_property_cookie_t, xcb_get_property_cookie_t>> cookies;
    cookies.reserve(windows.size());
    for (const xcb_window_t window : windows) {
        cookies.emplace_back(requestProperty(c, window, atoms_[NetWmName], kMaxTitleLongs),
                             requestProperty(c, window, XCB_ATOM_WM_NAME, kMaxTitleLongs));
    }
    std::vector<std::optional<std::string>> result(windows.size());
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const Property netName = awaitProperty(c, cookies[i].first);
        const Property name = awaitProperty(c, cookies[i].second);
        if (netName.format() == 8 && netName.type() == atoms_[Utf8String]) {
            result[i] = x11::decodeText(netName.text(), TextEncoding::Utf8);
        } else if (name.format() == 8) {
            result[i] = x11::decodeText(name.text(),
                                        name.type() == atoms_[Utf8String] ? TextEncoding::Utf8 : TextEncoding::Legacy);
        }
    }
    return result;
}

std::vector<WindowEntry> X11WindowSystem::onScreenWindows() {
    if (!usable()) {
        return {};
    }
    std::vector<WindowEntry> entries;
    for (const Client& client : describe(c_, clientWindows(c_, true), true)) {
        if (!client.onScreen()) {
            continue;
        }
        WindowEntry entry;
        entry.number = client.window;
        entry.ownerPid = client.pid;
        entry.ownerName = client.wmClass.className;
        if (!entry.ownerName && client.pid) {
            entry.ownerName = processName(*client.pid);
        }
        if (!entry.ownerName) {
            entry.ownerName = client.wmClass.instance;
        }
        entry.layer = client.layer;
        entry.bounds = client.bounds;
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::optional<RunningApplication> X11WindowSystem::applicationOf(std::int32_t pid,
                                                                 const std::vector<Client>& clients) const {
    std::optional<RunningApplication> app;
    std::optional<std::string> instance;
    for (const Client& client : clients) {
        if (!client.exists || client.pid != pid) {
            continue;
        }
        if (!app) {
            app = RunningApplication{pid, std::nullopt, std::nullopt, false};
        }
        if (!app->bundleId) {
            app->bundleId = client.wmClass.className;
        }
        if (!instance) {
            instance = client.wmClass.instance;
        }
        app->regular = app->regular || (!client.desktop && client.layer == kLayerNormal);
    }
    if (app) {
        app->localizedName = app->bundleId;
        if (!app->localizedName) {
            app->localizedName = processName(pid);
        }
        if (!app->localizedName) {
            app->localizedName = instance;
        }
    }
    return app;
}

std::vector<RunningApplication> X11WindowSystem::runningApplications() {
    if (!usable()) {
        return {};
    }
    const std::vector<Client> clients = describe(c_, clientWindows(c_, false), false);
    std::vector<RunningApplication> apps;
    std::unordered_set<std::int32_t> seen;
    for (const Client& client : clients) {
        if (client.exists && client.pid && seen.insert(*client.pid).second) {
            if (auto app = applicationOf(*client.pid, clients)) {
                apps.push_back(std::move(*app));
            }
        }
    }
    return apps;
}

std::optional<RunningApplication> X11WindowSystem::runningApplication(std::int32_t pid) {
    if (!usable() || pid <= 0) {
        return std::nullopt;
    }
    return applicationOf(pid, describe(c_, clientWindows(c_, false), false));
}

std::optional<RunningApplication> X11WindowSystem::frontmostApplication() {
    if (!usable()) {
        return std::nullopt;
    }
    const auto activeCookie = requestProperty(c_, root_, atoms_[NetActiveWindow], 1);
    const auto stacking = requestProperty(c_, root_, atoms_[NetClientListStacking], kMaxListLongs);
    const auto mapping = requestProperty(c_, root_, atoms_[NetClientList], kMaxListLongs);
    const Property active = awaitProperty(c_, activeCookie);
    const Property stackingList = awaitProperty(c_, stacking);
    const Property mappingList = awaitProperty(c_, mapping);
    const auto activeWindows = active.longs(XCB_ATOM_WINDOW);
    if (activeWindows.empty() || !listsContain(stackingList, mappingList, activeWindows[0])) {
        return std::nullopt;  // none, or not a managed window
    }
    const std::vector<Client> front = describe(c_, {activeWindows[0]}, false);
    const Client& window = front[0];
    if (!window.exists || !window.pid) {
        return std::nullopt;  // it just went away, or its process is unknown
    }
    std::optional<RunningApplication> app;
    if (!window.desktop && window.layer == kLayerNormal) {
        // A normal window in front makes a regular application; its other windows need not be asked.
        app = applicationOf(*window.pid, front);
    } else {
        app = applicationOf(*window.pid, describe(c_, clientWindows(c_, false), false));
    }
    if (app && window.wmClass.className) {
        app->bundleId = window.wmClass.className;  // the active window's own class names the application
        app->localizedName = window.wmClass.className;
    }
    return app;
}

std::vector<AccessibilityWindow> X11WindowSystem::accessibilityWindows(std::int32_t pid) {
    if (!usable() || pid <= 0) {
        return {};
    }
    // The windows on screen, like onScreenWindows: a minimised window has no place in the front-to-back order.
    std::vector<xcb_window_t> windows;
    std::vector<std::optional<WindowRect>> frames;
    for (const Client& client : describe(c_, clientWindows(c_, true), true)) {
        if (client.onScreen() && client.pid == pid) {
            windows.push_back(client.window);
            frames.push_back(client.bounds);
        }
    }
    const auto names = titles(c_, windows);
    std::vector<AccessibilityWindow> result;
    result.reserve(windows.size());
    for (std::size_t i = 0; i < windows.size(); ++i) {
        result.push_back(AccessibilityWindow{frames[i], names[i]});
    }
    return result;
}

std::optional<std::int32_t> X11WindowSystem::windowOwnerPid(std::uint32_t number) {
    if (!usable() || !isClient(background_, number)) {
        return std::nullopt;
    }
    const auto clients = describe(background_, {number}, false);
    if (clients.empty() || !clients[0].exists) {
        return std::nullopt;
    }
    return clients[0].pid;
}

std::optional<QImage> X11WindowSystem::applicationIcon(std::int32_t pid) {
    if (!usable() || pid <= 0) {
        return std::nullopt;
    }
    std::vector<xcb_get_property_cookie_t> cookies;
    for (const Client& client : describe(background_, clientWindows(background_, false), false)) {
        if (client.exists && client.pid == pid) {
            cookies.push_back(requestProperty(background_, client.window, atoms_[NetWmIcon], kMaxIconLongs));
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

std::optional<QImage> X11WindowSystem::captureWindow(std::uint32_t number) {
    if (!usable() || number == XCB_WINDOW_NONE) {
        return std::nullopt;
    }
    xcb_connection_t* c = background_;
    // One round trip: whether it is a managed client, whether it is mapped, its size and its parent.
    const auto stacking = requestProperty(c, root_, atoms_[NetClientListStacking], kMaxListLongs);
    const auto mapping = requestProperty(c, root_, atoms_[NetClientList], kMaxListLongs);
    const auto attributesCookie = xcb_get_window_attributes(c, number);
    const auto geometryCookie = xcb_get_geometry(c, number);
    const auto treeCookie = xcb_query_tree(c, number);
    const Property stackingList = awaitProperty(c, stacking);
    const Property mappingList = awaitProperty(c, mapping);
    const auto attributes = await(c, xcb_get_window_attributes_reply, attributesCookie);
    const auto geometry = await(c, xcb_get_geometry_reply, geometryCookie);
    const auto tree = await(c, xcb_query_tree_reply, treeCookie);
    if (!listsContain(stackingList, mappingList, number) || !attributes ||
        attributes->map_state != XCB_MAP_STATE_VIEWABLE || !geometry || !tree) {
        return std::nullopt;
    }
    if (hasComposite_) {
        if (auto image = captureComposite(c, number, *geometry, tree->parent)) {
            return image;
        }
    }
    return captureDirect(c, number, *geometry, attributes->visual);
}

std::optional<QImage> X11WindowSystem::readImage(xcb_connection_t* c, xcb_drawable_t drawable, const QRect& rect,
                                                 xcb_visualid_t visual) const {
    const auto format = formats_.find(visual);
    if (format == formats_.end() || rect.isEmpty() ||
        std::uint64_t(rect.width()) * std::uint64_t(rect.height()) > kMaxCapturePixels || rect.x() < INT16_MIN ||
        rect.x() > INT16_MAX || rect.y() < INT16_MIN || rect.y() > INT16_MAX || rect.width() > UINT16_MAX ||
        rect.height() > UINT16_MAX) {
        return std::nullopt;
    }
    if (segments_) {
        if (auto image = readImageShared(c, drawable, rect, format->second)) {
            return image;
        }
    }
    const auto reply =
        await(c, xcb_get_image_reply,
              xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, static_cast<std::int16_t>(rect.x()),
                            static_cast<std::int16_t>(rect.y()), static_cast<std::uint16_t>(rect.width()),
                            static_cast<std::uint16_t>(rect.height()), UINT32_MAX));
    if (!reply || reply->depth != format->second.depth) {
        return std::nullopt;
    }
    const int length = xcb_get_image_data_length(reply.get());
    if (length < 0) {
        return std::nullopt;
    }
    return x11::imageFromZPixmap({xcb_get_image_data(reply.get()), static_cast<std::size_t>(length)}, rect.width(),
                                 rect.height(), format->second);
}

std::optional<QImage> X11WindowSystem::readImageShared(xcb_connection_t* c, xcb_drawable_t drawable, const QRect& rect,
                                                       const PixelFormat& format) const {
    // The server writes the pixels straight into shared memory instead of sending them down the socket. Any failure
    // (a remote display, no System V shared memory) leaves the ordinary request to do the work.
    const std::size_t size = x11::zPixmapBytes(rect.width(), rect.height(), format);
    const auto segment = size > 0 ? segments_->take(size) : std::nullopt;
    if (!segment) {
        return std::nullopt;
    }
    const auto reply =
        await(c, xcb_shm_get_image_reply,
              xcb_shm_get_image(c, drawable, static_cast<std::int16_t>(rect.x()), static_cast<std::int16_t>(rect.y()),
                                static_cast<std::uint16_t>(rect.width()), static_cast<std::uint16_t>(rect.height()),
                                UINT32_MAX, XCB_IMAGE_FORMAT_Z_PIXMAP, segment->id, 0));
    std::optional<QImage> image;
    if (reply && reply->depth == format.depth && reply->size <= segment->size) {
        image = x11::imageFromZPixmap({static_cast<const std::uint8_t*>(segment->memory), reply->size}, rect.width(),
                                      rect.height(), format);
    }
    segments_->give(*segment, reply != nullptr);
    return image;
}

std::optional<QImage> X11WindowSystem::captureComposite(xcb_connection_t* c, xcb_window_t window,
                                                        const xcb_get_geometry_reply_t& geometry,
                                                        xcb_window_t parent) const {
    // Only the top-level window (the window manager's frame, a child of the root) has a pixmap of its own; the
    // client's picture is the part of it the client covers.
    xcb_window_t top = window;
    for (int depth = 0; parent != root_; ++depth) {
        if (parent == XCB_WINDOW_NONE || depth == 64) {
            return std::nullopt;
        }
        top = parent;
        const auto tree = await(c, xcb_query_tree_reply, xcb_query_tree(c, top));
        if (!tree) {
            return std::nullopt;
        }
        parent = tree->parent;
    }
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    const auto topGeometryCookie = xcb_get_geometry(c, top);
    const auto topAttributesCookie = xcb_get_window_attributes(c, top);
    const auto offsetCookie = xcb_translate_coordinates(c, window, top, 0, 0);
    const auto nameCookie = xcb_composite_name_window_pixmap_checked(c, top, pixmap);
    const auto topGeometry = await(c, xcb_get_geometry_reply, topGeometryCookie);
    const auto topAttributes = await(c, xcb_get_window_attributes_reply, topAttributesCookie);
    const auto offset = await(c, xcb_translate_coordinates_reply, offsetCookie);
    xcb_generic_error_t* nameError = xcb_request_check(c, nameCookie);
    if (nameError) {
        std::free(nameError);
        return std::nullopt;
    }
    std::optional<QImage> image;
    if (topGeometry && topAttributes && offset) {
        // The pixmap includes the top-level window's border; coordinates inside the window start after it.
        const int border = topGeometry->border_width;
        const QRect pixmapRect(0, 0, topGeometry->width + 2 * border, topGeometry->height + 2 * border);
        const QRect clientRect = QRect(offset->dst_x + border, offset->dst_y + border, geometry.width, geometry.height)
                                     .intersected(pixmapRect);
        image = readImage(c, pixmap, clientRect, topAttributes->visual);
    }
    xcb_discard_reply(c, xcb_free_pixmap_checked(c, pixmap).sequence);
    xcb_flush(c);
    return image;
}

std::optional<QImage> X11WindowSystem::captureDirect(xcb_connection_t* c, xcb_window_t window,
                                                     const xcb_get_geometry_reply_t& geometry,
                                                     xcb_visualid_t visual) const {
    // Reading a window straight from the screen works only for its part inside the screen; covered parts show
    // whatever covers them.
    const auto rootCookie = xcb_get_geometry(c, root_);
    const auto originCookie = xcb_translate_coordinates(c, window, root_, 0, 0);
    const auto rootGeometry = await(c, xcb_get_geometry_reply, rootCookie);
    const auto origin = await(c, xcb_translate_coordinates_reply, originCookie);
    if (!rootGeometry || !origin) {
        return std::nullopt;
    }
    const QRect onScreen = QRect(origin->dst_x, origin->dst_y, geometry.width, geometry.height)
                               .intersected(QRect(0, 0, rootGeometry->width, rootGeometry->height));
    return readImage(c, window, onScreen.translated(-origin->dst_x, -origin->dst_y), visual);
}

}  // namespace

std::unique_ptr<WindowSystem> createX11WindowSystem() {
    int screen = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screen);
    if (!connection) {
        return nullptr;
    }
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    auto system = std::make_unique<X11WindowSystem>(connection, screen);
    if (!system->usable()) {
        return nullptr;
    }
    return system;
}

}  // namespace pestrel
