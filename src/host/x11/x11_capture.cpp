#include "host/x11/x11_capture.h"

#include "host/x11/x11_requests.h"

#include <xcb/composite.h>
#include <xcb/shm.h>
#include <QPainter>
#include <QRect>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <sys/ipc.h>
#include <sys/shm.h>

namespace pestrel::x11 {

namespace {

// Captures larger than this are refused rather than fetched.
constexpr std::uint64_t kMaxCapturePixels = 64ull * 1024 * 1024;

std::map<xcb_visualid_t, PixelFormat> pixelFormats(const xcb_setup_t* setup) {
    std::map<xcb_visualid_t, PixelFormat> formats;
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
                formats[visual.data->visual_id] =
                    PixelFormat{depth.data->depth,     z->second.first,         z->second.second,      msbFirst,
                                visual.data->red_mask, visual.data->green_mask, visual.data->blue_mask};
            }
        }
    }
    return formats;
}

// Shared memory segments attached to the server for captures, kept for the next capture: a fresh segment costs a
// page fault for every page on both sides, which is most of the time a large capture takes.
}  // namespace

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

WindowCapture::WindowCapture(xcb_connection_t* c, xcb_window_t root) : c_(c), root_(root) {
    const xcb_setup_t* setup = xcb_get_setup(c_);
    formats_ = pixelFormats(setup);
    if (const auto* shm = xcb_get_extension_data(c_, &xcb_shm_id); shm && shm->present) {
        if (await(c_, xcb_shm_query_version_reply, xcb_shm_query_version(c_))) {
            segments_ = std::make_unique<SegmentPool>(c_);
        }
    }
    if (const auto* composite = xcb_get_extension_data(c_, &xcb_composite_id); composite && composite->present) {
        const auto version = await(c_, xcb_composite_query_version_reply, xcb_composite_query_version(c_, 0, 4));
        hasComposite_ = version && (version->major_version > 0 || version->minor_version >= 2);
    }
    // The compositing manager of the root's screen owns the selection _NET_WM_CM_S<screen>.
    int screen = 0;
    for (auto it = xcb_setup_roots_iterator(setup); it.rem > 0; xcb_screen_next(&it), ++screen) {
        if (it.data->root == root_) {
            break;
        }
    }
    const std::string name = "_NET_WM_CM_S" + std::to_string(screen);
    if (auto reply = await(c_, xcb_intern_atom_reply,
                           xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(name.size()), name.c_str()))) {
        compositorSelection_ = reply->atom;
    }
}

WindowCapture::~WindowCapture() = default;

bool WindowCapture::compositorRuns() const {
    if (compositorSelection_ == XCB_ATOM_NONE) {
        return false;
    }
    const auto owner = await(c_, xcb_get_selection_owner_reply, xcb_get_selection_owner(c_, compositorSelection_));
    return owner && owner->owner != XCB_WINDOW_NONE;
}

std::optional<QImage> WindowCapture::capture(xcb_window_t window) const {
    const auto attributesCookie = xcb_get_window_attributes(c_, window);
    const auto geometryCookie = xcb_get_geometry(c_, window);
    const auto treeCookie = xcb_query_tree(c_, window);
    const auto attributes = await(c_, xcb_get_window_attributes_reply, attributesCookie);
    const auto geometry = await(c_, xcb_get_geometry_reply, geometryCookie);
    const auto tree = await(c_, xcb_query_tree_reply, treeCookie);
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE || !geometry || !tree) {
        return std::nullopt;
    }
    // A compositing manager keeps every window's whole picture off screen already; without one, the window is
    // read from the screen. (Redirecting it here would unrealize it for a moment: it would lose the keyboard focus
    // if it had it, and the windows beneath would be exposed.)
    if (hasComposite_ && compositorRuns()) {
        if (auto image = captureComposite(window, *geometry, tree->parent)) {
            return image;
        }
    }
    return captureDirect(window, *geometry, attributes->visual);
}

std::optional<QImage> WindowCapture::readImage(xcb_drawable_t drawable, const QRect& rect,
                                               xcb_visualid_t visual) const {
    xcb_connection_t* c = c_;
    const auto format = formats_.find(visual);
    if (format == formats_.end() || rect.isEmpty() ||
        std::uint64_t(rect.width()) * std::uint64_t(rect.height()) > kMaxCapturePixels || rect.x() < INT16_MIN ||
        rect.x() > INT16_MAX || rect.y() < INT16_MIN || rect.y() > INT16_MAX || rect.width() > UINT16_MAX ||
        rect.height() > UINT16_MAX) {
        return std::nullopt;
    }
    if (segments_) {
        if (auto image = readImageShared(drawable, rect, format->second)) {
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

std::optional<QImage> WindowCapture::readImageShared(xcb_drawable_t drawable, const QRect& rect,
                                                     const PixelFormat& format) const {
    xcb_connection_t* c = c_;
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

std::optional<QImage> WindowCapture::captureComposite(xcb_window_t window, const xcb_get_geometry_reply_t& geometry,
                                                      xcb_window_t parent) const {
    xcb_connection_t* c = c_;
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
        std::free(nameError);  // not redirected after all
        return std::nullopt;
    }
    std::optional<QImage> image;
    if (topGeometry && topAttributes && offset) {
        // The pixmap includes the top-level window's border; coordinates inside the window start after it.
        const int border = topGeometry->border_width;
        const QRect pixmapRect(0, 0, topGeometry->width + 2 * border, topGeometry->height + 2 * border);
        const QRect clientRect = QRect(offset->dst_x + border, offset->dst_y + border, geometry.width, geometry.height)
                                     .intersected(pixmapRect);
        image = readImage(pixmap, clientRect, topAttributes->visual);
    }
    xcb_discard_reply(c, xcb_free_pixmap_checked(c, pixmap).sequence);
    xcb_flush(c);
    return image;
}
std::optional<QImage> WindowCapture::captureDirect(xcb_window_t window, const xcb_get_geometry_reply_t& geometry,
                                                   xcb_visualid_t visual) const {
    xcb_connection_t* c = c_;
    // Reading a window straight from the screen works only for its part inside the screen (the rest stays
    // transparent); covered parts show whatever covers them.
    const auto rootCookie = xcb_get_geometry(c, root_);
    const auto originCookie = xcb_translate_coordinates(c, window, root_, 0, 0);
    const auto rootGeometry = await(c, xcb_get_geometry_reply, rootCookie);
    const auto origin = await(c, xcb_translate_coordinates_reply, originCookie);
    if (!rootGeometry || !origin) {
        return std::nullopt;
    }
    const QRect whole(origin->dst_x, origin->dst_y, geometry.width, geometry.height);
    const QRect onScreen = whole.intersected(QRect(0, 0, rootGeometry->width, rootGeometry->height));
    auto part = readImage(window, onScreen.translated(-whole.topLeft()), visual);
    // The part off the screen is padded with transparency so the picture keeps the window's shape, but never to
    // more pixels than the screen has: a window may claim 65535 by 65535, and only what is visible is allocated.
    const auto pixels = [](const QRect& r) { return std::uint64_t(r.width()) * std::uint64_t(r.height()); };
    if (!part || onScreen == whole || pixels(whole) > std::uint64_t(rootGeometry->width) * rootGeometry->height) {
        return part;
    }
    QImage image(whole.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(onScreen.topLeft() - whole.topLeft(), *part);
    painter.end();
    return image;
}

}  // namespace pestrel::x11
