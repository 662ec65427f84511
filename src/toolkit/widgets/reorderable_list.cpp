/*
 * Lays item widgets out top to bottom at full width and turns presses on named handles into drags
 * through an event filter. A press records the pointer and the item's top. Once a move passes the
 * start-drag distance, dragIndex_ is set. Each later move clamps the dragged item's top,
 * recomputes dropIndex_ and relays out, leaving a gap among the other items. Release clears the
 * drag before reporting the move to onReorder_, whose owner reorders and calls setItems. Alt+Up
 * and Alt+Down move the focused item one step the same way.
 */
#include "toolkit/widgets/reorderable_list.h"

#include <QAccessible>
#include <QApplication>
#include <QLocale>
#include <QMouseEvent>
#include <QPointer>
#include <QShortcut>

#include <algorithm>
#include <cstdlib>

namespace pestrel {

namespace {
// Set on each handle, pointing at its item; the event filter reads it to learn which item a
// watched handle belongs to.
const char* const kItemProperty = "pestrelReorderItem";
}

ReorderableList::ReorderableList(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("reorderableList"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Shortcuts rather than key handling: the focused control of an item would take the arrow keys first.
    for (const auto& [keys, step] : {std::pair{QKeyCombination(Qt::AltModifier, Qt::Key_Up), -1},
                                     std::pair{QKeyCombination(Qt::AltModifier, Qt::Key_Down), 1}}) {
        auto* shortcut = new QShortcut(QKeySequence(keys), this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, step = step] { moveFocusedItem(step); });
    }
}

void ReorderableList::setItems(const std::vector<QWidget*>& items) {
    for (QWidget* old : items_) {
        // Only widgets left out of the new vector are deleted; ones passed again are reused, so an
        // owner that reorders the same pointers loses nothing.
        if (std::find(items.begin(), items.end(), old) == items.end()) old->deleteLater();
    }
    items_ = items;
    for (QWidget* item : items_) {
        if (item->parentWidget() != this) item->setParent(this);
        item->show();
    }
    // A drag in progress ends, since dragIndex_ would index into the old order.
    endDrag();
}

void ReorderableList::setDragHandle(QWidget* item, QWidget* handle) {
    handle->setProperty(kItemProperty, QVariant::fromValue<QObject*>(item));
    handle->setCursor(Qt::OpenHandCursor);
    handle->installEventFilter(this);
}

void ReorderableList::setSpacing(int spacing) {
    spacing_ = spacing;
    relayout();
}

int ReorderableList::itemHeight(const QWidget* item) const {
    // Before the list has a width, the item's preferred width stands in for height-for-width.
    const int w = width() > 0 ? width() : item->sizeHint().width();
    return item->hasHeightForWidth() ? item->heightForWidth(w) : item->sizeHint().height();
}

int ReorderableList::totalHeight() const {
    int h = 0;
    for (const QWidget* item : items_) h += itemHeight(item);
    // Spacing counts only between items: three items of 40 px with spacing 8 give 136.
    return h + spacing_ * std::max<int>(0, static_cast<int>(items_.size()) - 1);
}

QSize ReorderableList::sizeHint() const {
    int w = 0;
    for (const QWidget* item : items_) w = std::max(w, item->sizeHint().width());
    return {w, totalHeight()};
}

QSize ReorderableList::minimumSizeHint() const {
    return {0, totalHeight()};
}

void ReorderableList::moveFocusedItem(int step) {
    QWidget* focused = QApplication::focusWidget();
    if (!focused || dragIndex_ >= 0) return;
    const auto at = std::find_if(items_.begin(), items_.end(),
                                 [focused](QWidget* item) { return item == focused || item->isAncestorOf(focused); });
    if (at == items_.end()) return;
    const int from = static_cast<int>(at - items_.begin());
    const int to = from + step;
    const int count = static_cast<int>(items_.size());
    // The first item cannot go up nor the last down, and nothing moves without an owner to apply
    // the move.
    if (to < 0 || to >= count || !onReorder_) return;
    onReorder_(from, to);
    // Said where the focus is: the moved item keeps it, and its new place is read out with it.
    QPointer<QWidget> still(focused);
    if (!still) return;
    const QLocale locale;
    still->setAccessibleDescription(
        tr("Moved to position %1 of %2").arg(locale.toString(to + 1), locale.toString(count)));
    QAccessibleEvent described(still, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&described);
    QAccessibleEvent reordered(this, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&reordered);
    QAccessibleEvent refocused(still, QAccessible::Focus);
    QAccessible::updateAccessibility(&refocused);
}

void ReorderableList::resizeEvent(QResizeEvent*) {
    relayout();
}

void ReorderableList::relayout() {
    setMinimumHeight(totalHeight());
    updateGeometry();
    QWidget* dragged = dragIndex_ >= 0 ? items_[static_cast<std::size_t>(dragIndex_)] : nullptr;
    const int gap = dragged ? itemHeight(dragged) + spacing_ : 0;
    int y = 0;
    int position = 0;  // index among the items that are not dragged
    for (QWidget* item : items_) {
        if (item == dragged) continue;
        // The non-dragged item at dropIndex_ is pushed down by the dragged item's height plus
        // spacing, leaving the slot where it would land.
        if (dragged && position == dropIndex_) y += gap;
        const int h = itemHeight(item);
        item->setGeometry(0, y, width(), h);
        y += h + spacing_;
        ++position;
    }
    // The dragged item is placed last, at dragTop_, and raised so it draws over the others.
    if (dragged) {
        dragged->setGeometry(0, dragTop_, width(), itemHeight(dragged));
        dragged->raise();
    }
}

void ReorderableList::updateDrop() {
    // The final index is the number of other items whose resting centre lies above the dragged item's centre.
    QWidget* dragged = items_[static_cast<std::size_t>(dragIndex_)];
    const int centre = dragTop_ + itemHeight(dragged) / 2;
    int y = 0;
    int drop = 0;
    for (QWidget* item : items_) {
        const int h = itemHeight(item);
        // Items of 40 px with spacing 8 rest with centres at 20, 68 and 116. Dragging the first
        // with its centre at 80 passes only 68, so drop is 1.
        if (item != dragged && y + h / 2 < centre) ++drop;
        y += h + spacing_;
    }
    dropIndex_ = drop;
}

void ReorderableList::endDrag() {
    pressedItem_.clear();
    dragIndex_ = -1;
    dropIndex_ = -1;
    relayout();
}

bool ReorderableList::eventFilter(QObject* watched, QEvent* event) {
    auto* item = qobject_cast<QWidget*>(watched->property(kItemProperty).value<QObject*>());
    if (!item) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton) break;
        pressedItem_ = item;
        // The event comes in the handle's coordinates, so the global point is mapped into the
        // list's own.
        pressY_ = mapFromGlobal(e->globalPosition().toPoint()).y();
        pressTop_ = item->y();
        return true;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (pressedItem_ != item || !(e->buttons() & Qt::LeftButton)) break;
        const int y = mapFromGlobal(e->globalPosition().toPoint()).y();
        if (dragIndex_ < 0) {
            // Below the start-drag distance the move still counts as a press.
            if (std::abs(y - pressY_) < QApplication::startDragDistance()) return true;
            const auto it = std::find(items_.begin(), items_.end(), item);
            if (it == items_.end()) return true;
            dragIndex_ = static_cast<int>(it - items_.begin());
            static_cast<QWidget*>(watched)->setCursor(Qt::ClosedHandCursor);
        }
        // The top follows the pointer by the distance moved since the press, clamped to keep the
        // item inside the list's height.
        dragTop_ = std::clamp(pressTop_ + (y - pressY_), 0, std::max(0, totalHeight() - itemHeight(item)));
        updateDrop();
        relayout();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton || pressedItem_ != item) break;
        static_cast<QWidget*>(watched)->setCursor(Qt::OpenHandCursor);
        const int from = dragIndex_;
        const int to = dropIndex_;
        // The drag is cleared before the callback, so an owner calling setItems from it finds no
        // drag in progress.
        endDrag();
        // A release without a drag, or one landing on the same index, reports nothing.
        if (from >= 0 && to >= 0 && from != to && onReorder_) onReorder_(from, to);
        return true;
    }
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace pestrel
