/*
 * Turns a three-quarter arc by 12 degrees every 40 ms, a full turn in 1.2 seconds, repainting on
 * each tick.
 */
#include "toolkit/widgets/spinner.h"

#include <QPainter>
#include <QTimer>

namespace pestrel {

Spinner::Spinner(QColor color, QWidget* parent) : QWidget(parent), color_(color) {
    setFixedSize(20, 20);
    auto* turn = new QTimer(this);
    turn->setInterval(40);
    connect(turn, &QTimer::timeout, this, [this] {
        angle_ = (angle_ + 12) % 360;
        update();
    });
    turn->start();
}

void Spinner::paintEvent(QPaintEvent* /*event*/) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color_, 2.5, Qt::SolidLine, Qt::RoundCap));
    // Qt angles are counterclockwise in sixteenths of a degree, so the negated angle turns the arc
    // clockwise.
    p.drawArc(QRectF(rect()).adjusted(2, 2, -2, -2), -angle_ * 16, 270 * 16);
}

}  // namespace pestrel
