#pragma once

// The edge lines of the shared controls and frames: a line of one colour and width, drawn on the inside of a
// rounded rectangle so that it never reaches past the widget's edge.

#include <QColor>
#include <QRectF>

class QPainter;
class QPainterPath;

namespace pestrel {

// One edge line of a control, drawn on the inside of the control's edge. Width 0 draws nothing.
struct BorderSide {
    QColor color = Qt::transparent;
    int width = 0;
    friend bool operator==(const BorderSide&, const BorderSide&) = default;
};

// The outline of `rect` with corner radius `radius`, shrunk by `inset` on every side (radius shrinks with it).
QPainterPath roundedPath(QRectF rect, qreal radius, qreal inset);

// Strokes a line of `side` just inside `rect` shrunk by `inset`.
void strokeInside(QPainter& painter, QRectF rect, qreal radius, qreal inset, const BorderSide& side);

}  // namespace pestrel
