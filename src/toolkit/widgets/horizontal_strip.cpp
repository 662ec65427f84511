/*
 * Keeps a row widget inside a scroll area with both scroll bars hidden. The row's layout ends in a
 * stretch, so items pack at the start. Wheel turns on either axis move the horizontal bar, and
 * every change of that bar calls onScrolled_.
 */
#include "toolkit/widgets/horizontal_strip.h"

#include <QHBoxLayout>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace pestrel {

HorizontalStrip::HorizontalStrip(int spacing, QWidget* parent) : QScrollArea(parent), row_(new QWidget) {
    layout_ = new QHBoxLayout(row_);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(spacing);
    // setItems inserts by index from zero, which keeps this stretch after every item.
    layout_->addStretch(1);
    row_->setAutoFillBackground(false);
    setWidget(row_);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (onScrolled_) onScrolled_();
    });
}

std::vector<QWidget*> HorizontalStrip::items() const {
    std::vector<QWidget*> out;
    for (int i = 0; i < layout_->count(); ++i) {
        // Layout entries without a widget, such as the stretch, are skipped.
        if (QWidget* w = layout_->itemAt(i)->widget()) out.push_back(w);
    }
    return out;
}

void HorizontalStrip::setItems(const std::vector<QWidget*>& items) {
    // The same items in the same order: taking them out and back would lay the row out and paint it again.
    if (items == this->items()) return;
    for (QWidget* old : this->items()) {
        layout_->removeWidget(old);
        // Widgets still in the new list are only taken out and reinserted; the rest are deleted.
        if (std::find(items.begin(), items.end(), old) == items.end()) delete old;
    }
    int index = 0;
    for (QWidget* item : items) layout_->insertWidget(index++, item);
}

void HorizontalStrip::wheelEvent(QWheelEvent* event) {
    const QPoint delta = event->angleDelta();
    const int steps = std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
    QScrollBar* bar = horizontalScrollBar();
    // A wheel notch of 120 angle units moves three single steps (120 / 40); a positive delta
    // scrolls toward the start.
    bar->setValue(bar->value() - steps * bar->singleStep() / 40);
    event->accept();
}

}  // namespace pestrel
