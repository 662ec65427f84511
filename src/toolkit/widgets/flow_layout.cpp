/*
 * Wraps its items into lines. arrange both measures (for heightForWidth) and places (for
 * setGeometry) in one ordered pass, so the height reported and the geometry applied come from the
 * same rules. sizeHint reports a single line and minimumSize the widest item, leaving the real
 * height to heightForWidth.
 */
#include "toolkit/widgets/flow_layout.h"

#include <QGuiApplication>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace pestrel {

FlowLayout::FlowLayout(int spacing, int lineSpacing, QWidget* parent) : QLayout(parent), lineSpacing_(lineSpacing) {
    setSpacing(spacing);
    setContentsMargins(0, 0, 0, 0);
}

// Deletes only the layout items it owns; QWidgetItem deletion leaves the widgets with their parent
// widget.
FlowLayout::~FlowLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::insertWidget(int index, QWidget* widget) {
    // Reparents the widget to the layout's parent widget, so it shows in the right place.
    addChildWidget(widget);
    auto* item = new QWidgetItem(widget);
    // Example: with 3 items, index 7 or -1 becomes 3, which appends.
    if (index < 0 || index > items_.size()) index = static_cast<int>(items_.size());
    items_.insert(index, item);
    invalidate();
}

void FlowLayout::addItem(QLayoutItem* item) {
    items_.append(item);
}

QLayoutItem* FlowLayout::itemAt(int index) const {
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index) {
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

int FlowLayout::count() const {
    return static_cast<int>(items_.size());
}

Qt::Orientations FlowLayout::expandingDirections() const {
    // No expanding direction: the layout asks for no room beyond its items' size hints.
    return {};
}

bool FlowLayout::hasHeightForWidth() const {
    return true;
}

int FlowLayout::heightForWidth(int width) const {
    // Measures only; the rectangle's zero height plays no part, since arrange reads only its width
    // and position.
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::sizeHint() const {
    // Everything on one line; the height for a narrower width comes from heightForWidth.
    int width = 0;
    int height = 0;
    int shown = 0;
    for (QLayoutItem* item : items_) {
        if (item->isEmpty()) continue;
        const QSize size = item->sizeHint();
        // Spacing comes before every shown item except the first.
        width += size.width() + (shown++ > 0 ? spacing() : 0);
        height = std::max(height, size.height());
    }
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

QSize FlowLayout::minimumSize() const {
    // As narrow as the widest item; each item its own line at worst.
    QSize size;
    for (QLayoutItem* item : items_) {
        if (!item->isEmpty()) size = size.expandedTo(item->minimumSize());
    }
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool apply) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    struct Placed {
        QLayoutItem* item;
        QSize size;
    };
    // Items wait in `line` until the line is full, so that each can be centred on the line's height.
    std::vector<Placed> line;
    int y = area.y();
    int lineWidth = 0;
    int lineHeight = 0;
    bool anyLine = false;
    // Right to left, lines start at the right edge.
    const Qt::LayoutDirection direction =
        parentWidget() ? parentWidget()->layoutDirection() : QGuiApplication::layoutDirection();
    const auto flush = [&] {
        if (line.empty()) return;
        if (apply) {
            int x = area.x();
            for (const Placed& placed : line) {
                const QRect place(QPoint(x, y + (lineHeight - placed.size.height()) / 2), placed.size);
                // QStyle::visualRect mirrors the place inside the area when the direction is right
                // to left.
                placed.item->setGeometry(QStyle::visualRect(direction, area, place));
                x += placed.size.width() + spacing();
            }
        }
        y += lineHeight + lineSpacing_;
        anyLine = true;
        line.clear();
        lineWidth = 0;
        lineHeight = 0;
    };
    for (QLayoutItem* item : items_) {
        if (item->isEmpty()) continue;
        // The hint is clamped between the item's minimum and maximum sizes.
        QSize size = item->sizeHint().boundedTo(item->maximumSize()).expandedTo(item->minimumSize());
        // An item wider than the area is cut to the area's width, but never below 1 px, and so
        // takes a line of its own.
        size.setWidth(std::min(size.width(), std::max(area.width(), 1)));
        const int needed = line.empty() ? size.width() : lineWidth + spacing() + size.width();
        // A line is flushed only when it already holds something, so every item lands on some
        // line, even one that alone overflows.
        if (!line.empty() && needed > area.width()) flush();
        lineWidth = line.empty() ? size.width() : lineWidth + spacing() + size.width();
        lineHeight = std::max(lineHeight, size.height());
        line.push_back({item, size});
    }
    flush();
    const int used = anyLine ? y - lineSpacing_ - area.y() : 0;
    const QMargins m = contentsMargins();
    return used + m.top() + m.bottom();
}

}  // namespace pestrel
