/*
 * Draws each icon kind as pen strokes or filled paths on a 24-unit square in one colour.
 * iconPixmap scales that square onto a pixmap once. makeIcon wraps the same drawing in an icon
 * engine that redraws at whatever size and mode is asked for, using a separate colour for the
 * disabled mode. It keeps one QIcon per kind and colour pair for the life of the program.
 */
#include "ui/style/icons.h"

#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace pestrel {
namespace {

// Every icon is drawn on a 24 x 24 grid.
void draw(QPainter& p, IconKind kind, const QColor& color) {
    // Outlines use a 2-unit pen with round caps and joins; the pen is kept so it can be restored
    // after a fill.
    QPen pen(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // Fills a path with no outline, then restores the stroking pen and the empty brush so the next
    // shape in the same case is stroked again.
    const auto filled = [&](const QPainterPath& path) {
        p.setBrush(color);
        p.setPen(Qt::NoPen);
        p.drawPath(path);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
    };
    switch (kind) {
    // A solid triangle with its tip on the grid's centre line, y = 12.
    case IconKind::play: {
        QPainterPath path;
        path.moveTo(7, 4.5);
        path.lineTo(19.5, 12);
        path.lineTo(7, 19.5);
        path.closeSubpath();
        filled(path);
        break;
    }
    case IconKind::pause:
        // Two 4 by 15 bars, 4 units apart, each with corners rounded by 1 unit.
        filled([] {
            QPainterPath path;
            path.addRoundedRect(QRectF(6, 4.5, 4, 15), 1, 1);
            path.addRoundedRect(QRectF(14, 4.5, 4, 15), 1, 1);
            return path;
        }());
        break;
    case IconKind::playCircle: {
        p.drawEllipse(QPointF(12, 12), 9, 9);
        QPainterPath path;
        path.moveTo(10, 8);
        path.lineTo(16, 12);
        path.lineTo(10, 16);
        path.closeSubpath();
        p.drawPath(path);
        break;
    }
    case IconKind::pointingHand: {
        // A raised index finger over a closed hand.
        QPainterPath path;
        path.moveTo(9, 13);
        path.lineTo(9, 4.5);
        // Sweeps -180 degrees from the left edge over the top of a 3-unit circle, which rounds the
        // fingertip from x = 9 to x = 12.
        path.arcTo(QRectF(9, 3, 3, 3), 180, -180);
        path.lineTo(12, 11);
        path.lineTo(17.5, 12);
        path.quadTo(19.5, 12.5, 19, 15);
        path.lineTo(18, 19);
        path.quadTo(17.5, 21, 15, 21);
        path.lineTo(11, 21);
        path.quadTo(9, 21, 8, 19);
        path.lineTo(5.5, 15);
        path.quadTo(5, 13, 7, 12.5);
        path.lineTo(9, 13);
        p.drawPath(path);
        break;
    }
    case IconKind::meditation: {
        // A seated figure with arms resting on the knees.
        p.drawEllipse(QPointF(12, 5), 2.2, 2.2);
        QPainterPath body;
        // One path made of separate strokes, since each moveTo starts a new subpath: the spine,
        // arms dipping from the shoulders, crossed legs and a base line at y = 19.
        body.moveTo(12, 8.5);
        body.lineTo(12, 14);
        body.moveTo(5, 12);
        body.quadTo(8, 13.5, 12, 10.5);
        body.quadTo(16, 13.5, 19, 12);
        body.moveTo(4, 19);
        body.quadTo(8, 14.5, 12, 16.5);
        body.quadTo(16, 14.5, 20, 19);
        body.moveTo(4, 19);
        body.lineTo(20, 19);
        p.drawPath(body);
        break;
    }
    case IconKind::shield: {
        QPainterPath path;
        path.moveTo(12, 3);
        path.lineTo(19.5, 6);
        path.lineTo(19.5, 11.5);
        path.quadTo(19.5, 18, 12, 21.5);
        path.quadTo(4.5, 18, 4.5, 11.5);
        path.lineTo(4.5, 6);
        path.closeSubpath();
        p.drawPath(path);
        QPainterPath tick;
        tick.moveTo(8.5, 12);
        tick.lineTo(11, 14.5);
        tick.lineTo(15.5, 9.5);
        p.drawPath(tick);
        break;
    }
    case IconKind::megaphone: {
        QPainterPath path;
        path.moveTo(4, 10);
        path.lineTo(4, 14);
        path.lineTo(8, 14);
        path.lineTo(17, 19);
        path.lineTo(17, 5);
        path.lineTo(8, 10);
        path.closeSubpath();
        p.drawPath(path);
        // The handle runs down from the bottom corner of the horn, and the short line at x = 20
        // stands for sound in front of the mouth.
        p.drawLine(QPointF(8, 14), QPointF(9.5, 20));
        p.drawLine(QPointF(20, 10), QPointF(20, 14));
        break;
    }
    case IconKind::history: {
        QPainterPath arc;
        // The arc starts at 160 degrees without drawing a line to it, then sweeps -320 degrees
        // clockwise round to 200 degrees. This leaves a 40-degree gap on the left, and the arrow
        // head below is drawn where the arc starts.
        arc.arcMoveTo(QRectF(3.5, 3.5, 17, 17), 160);
        arc.arcTo(QRectF(3.5, 3.5, 17, 17), 160, -320);
        p.drawPath(arc);
        QPainterPath head;
        head.moveTo(3, 6.5);
        head.lineTo(4, 10.5);
        head.lineTo(8, 9.5);
        p.drawPath(head);
        QPainterPath hands;
        hands.moveTo(12, 7.5);
        hands.lineTo(12, 12);
        hands.lineTo(15, 14);
        p.drawPath(hands);
        break;
    }
    case IconKind::more:
        p.setBrush(color);
        p.setPen(Qt::NoPen);
        // Three dots at y = 5.5, 12 and 18.5, each 6.5 units apart.
        for (int i = 0; i < 3; ++i) p.drawEllipse(QPointF(12, 5.5 + 6.5 * i), 1.8, 1.8);
        break;
    case IconKind::volumeOn:
    case IconKind::volumeOff: {
        QPainterPath path;
        path.moveTo(4, 9.5);
        path.lineTo(8, 9.5);
        path.lineTo(13, 5);
        path.lineTo(13, 19);
        path.lineTo(8, 14.5);
        path.lineTo(4, 14.5);
        path.closeSubpath();
        p.drawPath(path);
        // Both volume icons share the speaker outline; the on icon adds two arcs in front of it,
        // and the off icon adds a cross.
        if (kind == IconKind::volumeOn) {
            QPainterPath waves;
            // Each wave runs from 50 or 55 degrees above the horizontal to the same angle below
            // it, so it opens to the right. The second wave's rectangle is larger, which places it
            // farther out.
            waves.arcMoveTo(QRectF(10, 8, 8, 8), 50);
            waves.arcTo(QRectF(10, 8, 8, 8), 50, -100);
            waves.arcMoveTo(QRectF(8.5, 4.5, 13, 15), 55);
            waves.arcTo(QRectF(8.5, 4.5, 13, 15), 55, -110);
            p.drawPath(waves);
        } else {
            p.drawLine(QPointF(16, 9.5), QPointF(21, 14.5));
            p.drawLine(QPointF(21, 9.5), QPointF(16, 14.5));
        }
        break;
    }
    case IconKind::refresh: {
        QPainterPath arc;
        // A sweep of +300 degrees runs counter-clockwise from 60 degrees round to 0, which leaves
        // a gap at the upper right; the head is drawn at the arc's start, near (15.75, 5.5).
        arc.arcMoveTo(QRectF(4.5, 4.5, 15, 15), 60);
        arc.arcTo(QRectF(4.5, 4.5, 15, 15), 60, 300);
        p.drawPath(arc);
        QPainterPath head;
        head.moveTo(15, 3.5);
        head.lineTo(16, 6.5);
        head.lineTo(13, 7.8);
        p.drawPath(head);
        break;
    }
    case IconKind::edit: {
        QPainterPath path;
        path.moveTo(5, 19);
        path.lineTo(5.8, 15.2);
        path.lineTo(15.5, 5.5);
        path.lineTo(18.5, 8.5);
        path.lineTo(8.8, 18.2);
        path.closeSubpath();
        p.drawPath(path);
        break;
    }
    case IconKind::trash: {
        p.drawLine(QPointF(4.5, 7), QPointF(19.5, 7));
        p.drawLine(QPointF(9.5, 7), QPointF(10, 4));
        p.drawLine(QPointF(10, 4), QPointF(14, 4));
        p.drawLine(QPointF(14, 4), QPointF(14.5, 7));
        QPainterPath can;
        can.moveTo(6.5, 7);
        can.lineTo(7.5, 20);
        can.lineTo(16.5, 20);
        can.lineTo(17.5, 7);
        p.drawPath(can);
        break;
    }
    case IconKind::dragHandle:
        p.setBrush(color);
        p.setPen(Qt::NoPen);
        for (int r = 0; r < 3; ++r) {
            // A two-by-three grid of dots at x = 9 and 15 and y = 6, 12 and 18.
            for (int c = 0; c < 2; ++c) p.drawEllipse(QPointF(9 + 6 * c, 6 + 6 * r), 1.6, 1.6);
        }
        break;
    case IconKind::check: {
        QPainterPath path;
        path.moveTo(5, 12.5);
        path.lineTo(10, 17.5);
        path.lineTo(19, 7);
        p.drawPath(path);
        break;
    }
    case IconKind::add:
        p.drawLine(QPointF(12, 5), QPointF(12, 19));
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
        break;
    case IconKind::window:
        p.drawRoundedRect(QRectF(3.5, 5, 17, 14), 2, 2);
        p.drawLine(QPointF(3.5, 9), QPointF(20.5, 9));
        break;
    case IconKind::timer:
        p.drawEllipse(QPointF(12, 13.5), 7.5, 7.5);
        p.drawLine(QPointF(12, 13.5), QPointF(12, 9.5));
        p.drawLine(QPointF(10, 3), QPointF(14, 3));
        break;
    case IconKind::checkCircle: {
        QPainterPath disc;
        disc.addEllipse(QPointF(12, 12), 9.5, 9.5);
        QPainterPath tick;
        tick.moveTo(7.5, 12.5);
        tick.lineTo(10.5, 15.5);
        tick.lineTo(16.5, 8.5);
        // The tick is cut out of a filled disc. Stroking the tick path 2.2 units wide gives an
        // area, and subtracting that area from the disc leaves a transparent tick through which
        // the background shows.
        QPainterPathStroker stroker;
        stroker.setWidth(2.2);
        stroker.setCapStyle(Qt::RoundCap);
        stroker.setJoinStyle(Qt::RoundJoin);
        filled(disc.subtracted(stroker.createStroke(tick)));
        break;
    }
    case IconKind::info:
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawLine(QPointF(12, 11), QPointF(12, 16.5));
        // The dot is filled after the stem is stroked, sitting 1.3 units from its centre at y =
        // 7.6, above the stem's top at y = 11.
        filled([] {
            QPainterPath dot;
            dot.addEllipse(QPointF(12, 7.6), 1.3, 1.3);
            return dot;
        }());
        break;
    case IconKind::circle: p.drawEllipse(QPointF(12, 12), 9, 9); break;
    case IconKind::bell: {
        QPainterPath bell;
        bell.moveTo(5, 17);
        bell.lineTo(19, 17);
        // Four cubic curves run from the right end of the rim up over the dome and back down to
        // the left end, and the short line at y = 20 is the clapper.
        bell.cubicTo(17, 15, 17.5, 13, 17.5, 10.5);
        bell.cubicTo(17.5, 7, 15, 4.5, 12, 4.5);
        bell.cubicTo(9, 4.5, 6.5, 7, 6.5, 10.5);
        bell.cubicTo(6.5, 13, 7, 15, 5, 17);
        p.drawPath(bell);
        p.drawLine(QPointF(10.5, 20), QPointF(13.5, 20));
        break;
    }
    case IconKind::playlist:
        p.drawLine(QPointF(4, 6.5), QPointF(16, 6.5));
        p.drawLine(QPointF(4, 11.5), QPointF(16, 11.5));
        p.drawLine(QPointF(4, 16.5), QPointF(11, 16.5));
        filled([] {
            QPainterPath tri;
            tri.moveTo(14, 14);
            tri.lineTo(20, 17.25);
            tri.lineTo(14, 20.5);
            tri.closeSubpath();
            return tri;
        }());
        break;
    case IconKind::chevronRight: {
        QPainterPath path;
        path.moveTo(9.5, 6);
        path.lineTo(15.5, 12);
        path.lineTo(9.5, 18);
        p.drawPath(path);
        break;
    }
    case IconKind::back: {
        QPainterPath path;
        path.moveTo(11, 5.5);
        path.lineTo(4.5, 12);
        path.lineTo(11, 18.5);
        p.drawPath(path);
        p.drawLine(QPointF(5, 12), QPointF(19.5, 12));
        break;
    }
    case IconKind::close:
        p.drawLine(QPointF(6.5, 6.5), QPointF(17.5, 17.5));
        p.drawLine(QPointF(17.5, 6.5), QPointF(6.5, 17.5));
        break;
    }
}

// Draws the icon afresh at whatever size in device pixels it is asked for, so it stays sharp at any screen scale
// (a set of pixmaps made beforehand would be resampled at 125 % or 150 %).
class VectorIconEngine final : public QIconEngine {
public:
    VectorIconEngine(IconKind kind, const QColor& color, const QColor& disabledColor)
        : kind_(kind), color_(color), disabledColor_(disabledColor) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        // The icon stays square. In a 40 by 24 rectangle the side is 24 and the origin moves (40 -
        // 24) / 2 = 8 units right, which centres the icon.
        const qreal side = std::min(rect.width(), rect.height());
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->translate(rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2);
        // Scaling by side / 24 maps the grid onto the square, so at 48 pixels the 2-unit pen draws
        // 4 pixels wide.
        painter->scale(side / 24.0, side / 24.0);
        // Only the Disabled mode switches colour; Active and Selected draw in the normal colour,
        // and the state is not used.
        draw(*painter, kind_, mode == QIcon::Disabled ? disabledColor_ : color_);
        painter->restore();
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        paint(&p, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }
    // A copy keeps the same kind and both colours.
    QIconEngine* clone() const override { return new VectorIconEngine(kind_, color_, disabledColor_); }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        // These are the sizes the engine reports as available; paint and pixmap draw exactly at
        // any other size as well.
        return {QSize(16, 16), QSize(20, 20), QSize(24, 24), QSize(32, 32), QSize(48, 48)};
    }

private:
    IconKind kind_;
    QColor color_;
    QColor disabledColor_;
};

}  // namespace

QPixmap iconPixmap(IconKind kind, const QColor& color, int size, qreal devicePixelRatio) {
    // The pixmap holds size × ratio physical pixels, for example 18 at 1.5 gives 27 by 27. Because
    // of its ratio it lays out as 18, and the painter scales by the ratio itself, so size / 24 is
    // enough to map the grid.
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 24.0, size / 24.0);
    draw(p, kind, color);
    return pixmap;
}

QIcon makeIcon(IconKind kind, const QColor& color, const QColor& disabledColor) {
    // Screens ask for the same few icons on every refresh; make each one once.
    static QHash<QString, QIcon> cache;
    // The key joins the kind and both colours as ARGB numbers, so the same kind in two colours
    // gets two entries. Entries are only ever added.
    const QString key =
        QStringLiteral("%1/%2/%3").arg(static_cast<int>(kind)).arg(color.rgba()).arg(disabledColor.rgba());
    if (auto it = cache.constFind(key); it != cache.constEnd()) return *it;
    // The QIcon takes ownership of the engine it is given.
    QIcon icon(new VectorIconEngine(kind, color, disabledColor));
    cache.insert(key, icon);
    return icon;
}

}  // namespace pestrel
