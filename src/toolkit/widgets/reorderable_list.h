#pragma once

// A vertical list of item widgets that the user reorders by dragging. A drag starts only from a handle the owner
// names for each item; the list shows no handles of its own. While an item is dragged it follows the pointer
// and the others make room where it would land; on release the owner hears the move and sets the new order.

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

namespace pestrel {

class ReorderableList final : public QWidget {
    Q_OBJECT
public:
    explicit ReorderableList(QWidget* parent = nullptr);

    // Shows `items` top to bottom. The list owns them; items it held before that are left out are deleted.
    void setItems(const std::vector<QWidget*>& items);
    const std::vector<QWidget*>& items() const { return items_; }

    // Drags of `item` start from presses on `handle` (a child of the item) and from nowhere else.
    void setDragHandle(QWidget* item, QWidget* handle);

    // Called on release with the dragged item's old index and its final index, when they differ. The list does
    // not reorder itself: the owner applies the move and calls setItems.
    void setOnReorder(std::function<void(int oldIndex, int newIndex)> onReorder) { onReorder_ = std::move(onReorder); }

    // Gap between items, in pixels.
    void setSpacing(int spacing);

    // The item being dragged, or -1; and the index it would land at if released now.
    int dragIndex() const { return dragIndex_; }
    int dropIndex() const { return dropIndex_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int itemHeight(const QWidget* item) const;
    int totalHeight() const;
    void relayout();
    void updateDrop();
    void endDrag();
    // Moves the item holding the keyboard focus one place up or down, as a drag would, and tells assistive
    // technology where it went (Alt+Up, Alt+Down).
    void moveFocusedItem(int step);

    std::vector<QWidget*> items_;
    std::function<void(int, int)> onReorder_;
    int spacing_ = 8;
    QPointer<QWidget> pressedItem_;
    int pressY_ = 0;
    int pressTop_ = 0;
    int dragIndex_ = -1;
    int dropIndex_ = -1;
    int dragTop_ = 0;
};

}  // namespace pestrel
