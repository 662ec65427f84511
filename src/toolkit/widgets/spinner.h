#pragma once

// A small turning arc shown while something is on its way.

#include <QColor>
#include <QWidget>

namespace pestrel {

// A 20-pixel square with a three-quarter arc in `color` that turns for as long as the widget lives.
class Spinner final : public QWidget {
    Q_OBJECT
public:
    explicit Spinner(QColor color, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
    int angle_ = 0;
};

}  // namespace pestrel
