#include "ui/home/countdown_view.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "ui/style/theme.h"

namespace pestrel {

namespace {

constexpr int kHairlineGap = 12;

}  // namespace

CountdownView::CountdownView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("countdown"));
    // Opaque: a new second repaints this view alone, not the page beneath it as well.
    pageBackground(this);
    setFocusPolicy(Qt::StrongFocus);
    // Small enough that the controls keep their room in the smallest window and a language of longer words.
    setMinimumHeight(40);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void CountdownView::setValues(const QString& text, FeedbackMode mode, double progress, bool showHairline) {
    // The session wakes about once a second, and not every wake-up changes the text; the hairline moves by less
    // than a device pixel on most of them. Repaint only what is drawn differently, and tell assistive technology
    // only about a new text.
    const bool sameLook = mode == mode_ && showHairline == hairline_;
    const bool sameHairline = !showHairline || fillPixels(progress) == fillPixels(progress_);
    progress_ = progress;
    QRegion dirty;
    if (!sameHairline) {
        const QRectF area = box();
        dirty += QRectF(area.left(), area.bottom() + kHairlineGap, area.width(), 2).toAlignedRect();
    }
    if (text != text_ && sameLook) {
        // A new second changes a digit or two: their cells alone, where the rest of the text stays in place.
        if (const auto cells = changedCells(text_, text)) {
            dirty += *cells;
        } else {
            dirty = rect();
        }
    } else if (!sameLook) {
        dirty = rect();
    }
    if (text != text_) setAccessibleName(text);
    text_ = text;
    mode_ = mode;
    hairline_ = showHairline;
    // The changed cells and the hairline apart, not the rectangle around them: every repainted pixel also goes to
    // the display server, and that rectangle is three times what changed.
    if (!dirty.isEmpty()) update(dirty);
}

long CountdownView::fillPixels(double progress) const {
    return std::lround(box().width() * devicePixelRatioF() * std::clamp(progress, 0.0, 1.0));
}

CountdownView::TextPlacement CountdownView::placement(const QString& text) const {
    // Scale the text to fit the box: measure at a reference size, then scale the font to the box.
    TextPlacement placed{countdownFigures(mode_), {}, 0};
    const QRectF area = box();
    placed.figures.font.setPixelSize(100);
    const QFontMetricsF reference(placed.figures.font);
    const qreal textWidth = std::max<qreal>(1, placed.figures.advance(text));
    const qreal textHeight = std::max<qreal>(1, reference.ascent() + reference.descent());
    const qreal scale = std::min(area.width() / textWidth, area.height() / textHeight);
    placed.figures.font.setPixelSize(std::max(1, static_cast<int>(100 * scale)));
    const QFontMetricsF metrics(placed.figures.font);
    const qreal width = placed.figures.advance(text);
    const qreal baseline = area.top() + (area.height() - (metrics.ascent() + metrics.descent())) / 2 + metrics.ascent();
    placed.origin = QPointF(area.center().x() - width / 2, baseline);
    // Room around the advance for strokes that reach past it.
    placed.pad = std::ceil(metrics.height() / 8);
    return placed;
}

std::optional<QRegion> CountdownView::changedCells(const QString& before, const QString& after) const {
    if (before.size() != after.size() || box().height() <= 0) return std::nullopt;
    for (qsizetype i = 0; i < before.size(); ++i) {
        // Digits sit in cells of one width; any other character must stay as it is for the text to keep its place.
        if (before[i].isDigit() != after[i].isDigit() || (!before[i].isDigit() && before[i] != after[i])) {
            return std::nullopt;
        }
    }
    const TextPlacement placed = placement(after);
    const QFontMetricsF metrics(placed.figures.font);
    const qreal cell = placed.figures.digitCellWidth();
    const qreal top = placed.origin.y() - metrics.ascent() - placed.pad - 1;
    const qreal height = metrics.ascent() + metrics.descent() + 2 * placed.pad + 2;
    QRegion cells;
    qreal x = placed.origin.x();
    for (qsizetype i = 0; i < after.size(); ++i) {
        const qreal width = after[i].isDigit() ? cell : metrics.horizontalAdvance(after[i]);
        if (before[i] != after[i])
            cells += QRectF(x - placed.pad - 1, top, width + 2 * placed.pad + 2, height).toAlignedRect();
        x += width;
    }
    return cells;
}

QRectF CountdownView::boxFor(QSizeF size, bool showHairline) {
    const qreal reserved = showHairline ? kHairlineGap + 2 : kHairlineGap;
    qreal h = std::max<qreal>(0, size.height() - reserved);
    h = std::min(h, size.width() * 0.66 / 2.3);
    const qreal w = h * 2.3;
    // The box with its gap and hairline sits in the middle of the area.
    return {(size.width() - w) / 2, std::max<qreal>(0, (size.height() - h - reserved) / 2), w, h};
}

QRectF CountdownView::box() const {
    return boxFor(size(), hairline_);
}

void CountdownView::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF area = box();
    if (area.height() <= 0) return;

    const TextPlacement placed = placement(text_);
    // One rectangle of the repainted region at a time: clipped to several at once, the raster engine blends the
    // characters' images span by span on Qt's thread pool, and a new second would wake its threads.
    for (const QRect& part : event->region()) {
        p.setClipRect(part);
        drawText(p, placed);
        if (hairline_) {
            const QRectF track(area.left(), area.bottom() + kHairlineGap, area.width(), 2);
            p.fillRect(track, Theme::outline);
            // Whole device pixels, so that the fill looks the same however many seconds were skipped between paints.
            p.fillRect(QRectF(track.left(), track.top(), fillPixels(progress_) / devicePixelRatioF(), 2),
                       Theme::accent);
        }
        if (hasFocus()) {
            p.setPen(QPen(Theme::accent, 2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
        }
    }
}

void CountdownView::drawText(QPainter& painter, const TextPlacement& placed) {
    const TabularFigures& figures = placed.figures;
    const qreal dpr = devicePixelRatioF();
    if (glyphs_.font != figures.font || glyphs_.color != figures.color || glyphs_.dpr != dpr) {
        glyphs_ = GlyphImages{figures.font, figures.color, dpr, {}};
    }
    const QFontMetricsF metrics(figures.font);
    const qreal pad = placed.pad;
    for (const auto& [c, at] : figures.layout(placed.origin, text_)) {
        auto found = glyphs_.images.find(c.unicode());
        if (found == glyphs_.images.end()) {
            const QSizeF size(metrics.horizontalAdvance(c) + 2 * pad, metrics.ascent() + metrics.descent() + 2 * pad);
            QImage image((size * dpr).toSize() + QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(dpr);
            image.fill(Qt::transparent);
            QPainter glyph(&image);
            glyph.setRenderHint(QPainter::Antialiasing);
            glyph.setRenderHint(QPainter::TextAntialiasing);
            glyph.setFont(figures.font);
            glyph.setPen(figures.color);
            glyph.drawText(QPointF(pad, pad + metrics.ascent()), QString(c));
            glyph.end();
            found = glyphs_.images.insert(c.unicode(), {std::move(image), QPointF(-pad, -pad - metrics.ascent())});
        }
        // On whole device pixels, so the copy is not resampled.
        const QPointF topLeft = at + found->second;
        painter.drawImage(QPointF(std::round(topLeft.x() * dpr) / dpr, std::round(topLeft.y() * dpr) / dpr),
                          found->first);
    }
}

}  // namespace pestrel
