#pragma once

// A row of widgets that scrolls sideways when it is wider than its box. The mouse wheel scrolls it too, whichever
// way the wheel turns; every scroll is reported.

#include <QScrollArea>

#include <functional>
#include <vector>

class QHBoxLayout;

namespace pestrel {

class HorizontalStrip final : public QScrollArea {
    Q_OBJECT
public:
    explicit HorizontalStrip(int spacing, QWidget* parent = nullptr);

    // Shows `items` in this order; items it showed before and that are not in the list are deleted.
    void setItems(const std::vector<QWidget*>& items);
    // The items shown, in order.
    std::vector<QWidget*> items() const;
    // Called whenever the strip's scroll position changes.
    void setOnScrolled(std::function<void()> onScrolled) { onScrolled_ = std::move(onScrolled); }

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    QWidget* row_;
    QHBoxLayout* layout_;
    std::function<void()> onScrolled_;
};

}  // namespace pestrel
