#include "toolkit/widgets/overlay.h"

namespace pestrel {

QWidget* overlayOf(QWidget* widget) {
    return widget ? widget->window() : nullptr;
}

OverlayEntry::OverlayEntry(QWidget* overlay, int left, int bottom, Builder build)
    : overlay_(overlay), left_(left), bottom_(bottom), build_(std::move(build)) {
    rebuild();
}

namespace {

// Hidden at once, deleted on the next turn of the event loop: the piece may be removing itself from one of its
// own event handlers.
void takeDown(QWidget* piece) {
    if (!piece) return;
    piece->hide();
    piece->deleteLater();
}

}  // namespace

OverlayEntry::~OverlayEntry() {
    takeDown(widget_);
}

void OverlayEntry::rebuild() {
    takeDown(widget_);
    widget_ = nullptr;
    if (!overlay_) return;
    QWidget* piece = build_();
    piece->setParent(overlay_);
    piece->adjustSize();
    piece->move(left_, overlay_->height() - bottom_ - piece->height());
    piece->show();
    piece->raise();
    widget_ = piece;
}

}  // namespace pestrel
