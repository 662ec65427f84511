/*
 * Measures, places and draws text so that every digit takes the same width. digitCellWidth
 * supplies the cell, and advance and layout apply one rule: a digit takes a full cell and any
 * other character takes its own advance. draw paints each character at the point layout gives it.
 * countdownFigures only picks colour, weight and family.
 */
#include "ui/style/tabular_figures.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

#include "ui/style/theme.h"

namespace pestrel {

qreal TabularFigures::digitCellWidth() const {
    const QFontMetricsF metrics(font);
    qreal widest = 0;
    // Example: if '1' measures 6 and '0' measures 11, every digit cell is 11 wide.
    for (char digit = '0'; digit <= '9'; ++digit)
        widest = std::max(widest, metrics.horizontalAdvance(QLatin1Char(digit)));
    return widest;
}

qreal TabularFigures::advance(const QString& text) const {
    const QFontMetricsF metrics(font);
    const qreal cell = digitCellWidth();
    qreal width = 0;
    // Non-digit characters such as ':' keep their own width, so "12:05" measures 4 cells plus the
    // colon's advance.
    for (const QChar c : text) width += c.isDigit() ? cell : metrics.horizontalAdvance(c);
    return width;
}

std::vector<std::pair<QChar, QPointF>> TabularFigures::layout(QPointF baselineOrigin, const QString& text) const {
    const QFontMetricsF metrics(font);
    const qreal cell = digitCellWidth();
    std::vector<std::pair<QChar, QPointF>> placed;
    placed.reserve(static_cast<std::size_t>(text.size()));
    qreal x = baselineOrigin.x();
    for (const QChar c : text) {
        const qreal own = metrics.horizontalAdvance(c);
        if (c.isDigit()) {
            // The digit is centred in its cell. With cell 11 and own width 6, it is drawn 2.5 to
            // the right of the cell start, and x then moves on by the full 11.
            placed.emplace_back(c, QPointF(x + (cell - own) / 2, baselineOrigin.y()));
            x += cell;
        } else {
            placed.emplace_back(c, QPointF(x, baselineOrigin.y()));
            x += own;
        }
    }
    return placed;
}

void TabularFigures::draw(QPainter& painter, QPointF baselineOrigin, const QString& text) const {
    // save/restore leaves the caller's font and pen as they were.
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    // Each character is drawn on its own, so the spacing comes from layout and not from the font's
    // kerning.
    for (const auto& [c, at] : layout(baselineOrigin, text)) painter.drawText(at, QString(c));
    painter.restore();
}

TabularFigures countdownFigures(FeedbackMode mode) {
    QFont font(Theme::modeFamily(mode));
    // Only family and weight are set; the point or pixel size stays the QFont default until the
    // caller sets it.
    font.setWeight(QFont::Bold);
    return TabularFigures{Theme::accent, font};
}

}  // namespace pestrel
