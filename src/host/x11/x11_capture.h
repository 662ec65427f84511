#pragma once

// Pictures of X11 windows: the off-screen picture a compositing manager keeps (whole, even where covered or off
// screen), else the window's part of the screen. Nothing is ever redirected: the desktop stays as it was. Pixels
// come through shared memory when the server can reach ours.

#include "host/x11/x11_properties.h"

#include <xcb/xcb.h>
#include <QImage>

#include <map>
#include <memory>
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
    std::unique_ptr<SegmentPool> segments_;  // locks itself
};

}  // namespace pestrel::x11
