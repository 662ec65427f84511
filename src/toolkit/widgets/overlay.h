#pragma once

// Floating pieces above a window's content (preview cards, pop-overs): an entry is a widget built by a function
// and placed on the window's overlay, the top-level widget, at a given left edge and a given distance from the
// overlay's bottom. It stays there, above everything else, until it is removed; rebuilding calls the function
// again, so the piece shows the values of the moment.

#include <QPointer>
#include <QWidget>

#include <functional>

namespace pestrel {

// The overlay of the window that holds `widget` (its top-level widget); null for a null widget.
QWidget* overlayOf(QWidget* widget);

class OverlayEntry final {
public:
    // Builds the piece; the entry parents, sizes and places it.
    using Builder = std::function<QWidget*()>;

    // Builds and shows the piece on `overlay` with its left edge at `left` and its bottom edge `bottom` above
    // the overlay's bottom edge.
    OverlayEntry(QWidget* overlay, int left, int bottom, Builder build);
    // Removes the piece.
    ~OverlayEntry();
    OverlayEntry(const OverlayEntry&) = delete;
    OverlayEntry& operator=(const OverlayEntry&) = delete;

    // Replaces the piece by a freshly built one at the same place.
    void rebuild();
    // The piece on screen (null once its overlay is gone).
    QWidget* widget() const { return widget_; }

private:
    QPointer<QWidget> overlay_;
    int left_;
    int bottom_;
    Builder build_;
    QPointer<QWidget> widget_;
};

}  // namespace pestrel
