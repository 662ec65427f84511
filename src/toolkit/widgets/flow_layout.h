#pragma once

// A layout that places its items left to right and starts a new line when the next one would not fit, like words
// in a paragraph. Lines are as tall as their tallest item, items sit centred on their line, and the height follows
// the width, so a parent in a box layout grows by a line when one more is needed.

#include <QLayout>
#include <QList>

namespace pestrel {

class FlowLayout final : public QLayout {
    Q_OBJECT
public:
    // `spacing` between items on a line and `lineSpacing` between lines, in pixels.
    explicit FlowLayout(int spacing, int lineSpacing, QWidget* parent = nullptr);
    ~FlowLayout() override;
    FlowLayout(const FlowLayout&) = delete;
    FlowLayout& operator=(const FlowLayout&) = delete;

    // Places `widget` before the item at `index` (at the end when out of range) and takes it as a child.
    void insertWidget(int index, QWidget* widget);

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Lays the items out in `rect` (only measures when `apply` is false); the height used.
    int arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> items_;
    int lineSpacing_;
};

}  // namespace pestrel
