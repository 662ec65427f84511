#pragma once

// Tabular figures: text drawn with every digit centred in a cell of one width (the widest digit's), so that a
// running countdown never shifts sideways and columns of numbers line up, whatever the typeface's own digits.

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QString>

#include <utility>
#include <vector>

#include "engine/models.h"

class QPainter;

namespace pestrel {

// Text in `font` and `color` with its digits in equal-width cells.
struct TabularFigures {
    QColor color;
    QFont font;

    // Width of one digit cell at the font's size: the widest of the ten digits.
    qreal digitCellWidth() const;
    // Width of `text` with every digit in its cell and every other character at its own width.
    qreal advance(const QString& text) const;
    // Where each character of `text` starts on the baseline when the text starts at `baselineOrigin`, each digit
    // centred in its cell.
    std::vector<std::pair<QChar, QPointF>> layout(QPointF baselineOrigin, const QString& text) const;
    // Draws `text` starting at `baselineOrigin`, each digit centred in its cell.
    void draw(QPainter& painter, QPointF baselineOrigin, const QString& text) const;
};

// The figures of the big countdown in `mode`: accent colour, weight 700, the mode's typeface. The caller sets the
// size on `font`.
TabularFigures countdownFigures(FeedbackMode mode);

}  // namespace pestrel
