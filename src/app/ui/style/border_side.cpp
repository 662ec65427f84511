/*
 * Strokes an edge line wholly inside a rounded rectangle: the pen is centred on an outline pulled
 * in by half the line width, and the corner radius shrinks with each inset.
 */
#include "ui/style/border_side.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace pestrel {

QPainterPath roundedPath(QRectF rect, qreal radius, qreal inset) {
    QPainterPath path;
    const QRectF r = rect.adjusted(inset, inset, -inset, -inset);
    // Radius 8 inset by 3 gives 5, and never less than 0.
    const qreal rr = std::max<qreal>(0, radius - inset);
    path.addRoundedRect(r, rr, rr);
    return path;
}

void strokeInside(QPainter& painter, QRectF rect, qreal radius, qreal inset, const BorderSide& side) {
    // A zero width or a fully transparent colour draws nothing.
    if (side.width <= 0 || side.color.alpha() == 0) return;
    const qreal half = side.width / 2.0;
    painter.setPen(QPen(side.color, side.width));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(roundedPath(rect, radius, inset + half));
}

}  // namespace pestrel
