#pragma once

// Pictures of X11 windows: through the Composite extension for exactly the time one capture takes (so a covered
// or partly off-screen window still captures whole and the desktop is left as it was), else straight from the
// screen; pixels come through shared memory when the server can reach ours.

#include "host/x11/x11_properties.h"

#include <xcb/xcb.h>
#include <QImage>

#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace pestrel::x11 {

class SegmentPool;

class WindowCapture final {
public:
    // Captures on `c` (used by nothing else that waits for events) of windows below `root`.
    WindowCapture(xcb_connection_t* c, xcb_window_t root);
    ~WindowCapture();
    WindowCapture(const WindowCapture&) = delete;
    WindowCapture& operator=(const WindowCapture&) = delete;

    // The picture of a viewable window without its frame; nothing when it cannot be read. Safe from any thread.
    std::optional<QImage> capture(xcb_window_t window) const;

private:
    std::optional<QImage> captureComposite(xcb_window_t window, const xcb_get_geometry_reply_t& geometry,
                                           xcb_window_t parent) const;
    std::optional<QImage> captureDirect(xcb_window_t window, const xcb_get_geometry_reply_t& geometry,
                                        xcb_visualid_t visual) const;
    // The pixels of that part of a drawable of the given visual.
    std::optional<QImage> readImage(xcb_drawable_t drawable, const QRect& rect, xcb_visualid_t visual) const;
    std::optional<QImage> readImageShared(xcb_drawable_t drawable, const QRect& rect, const PixelFormat& format) const;
    // Whether a compositing manager runs: it keeps every window's contents off screen already.
    bool compositorRuns() const;

    xcb_connection_t* c_;
    xcb_window_t root_;
    xcb_atom_t compositorSelection_ = XCB_ATOM_NONE;
    std::map<xcb_visualid_t, PixelFormat> formats_;
    bool hasComposite_ = false;
    mutable std::mutex compositeMutex_;
    std::unique_ptr<SegmentPool> segments_;  // locks itself
};

}  // namespace pestrel::x11
