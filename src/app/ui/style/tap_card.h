#pragma once

// A card that reacts to a tap as a whole: a button holding any layout of children, announced as a button with
// its own accessible name, optionally marked selected. Child buttons inside it keep their own clicks.

#include <QAbstractButton>
#include <QColor>

namespace pestrel {

class TapCard final : public QAbstractButton {
    Q_OBJECT
public:
    // `fill` transparent draws no background; corners are rounded with `radius`.
    explicit TapCard(QColor fill = Qt::transparent, int radius = 12, QWidget* parent = nullptr);

    // Marks the card selected for assistive technology (and checked for tests).
    void setSelectedState(bool selected);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor fill_;
    int radius_;
};

}  // namespace pestrel
