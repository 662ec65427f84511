/*
 * Drawing helpers shared by the carousel's tiles and its preview card. Each one draws into a
 * QPainter that the caller has already opened. Those that change render hints, pen or brush wrap
 * their work in save and restore, so the caller's painter state survives. Thumbnails arrive as
 * optional PNG bytes and are decoded once into an image, which paintCovering then crops to fill a
 * box. paintAppIcon draws nothing for a null icon, while the badge still draws its plate.
 */
#include "ui/home/window_thumbnail.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "ui/style/display_text.h"
#include "ui/style/theme.h"

namespace pestrel {

// Absent or empty bytes skip decoding, and a failed loadFromData leaves the image null, so callers
// test isNull() for both cases.
QImage decodeThumbnail(const std::optional<QByteArray>& bytes) {
    QImage image;
    if (bytes && !bytes->isEmpty()) image.loadFromData(*bytes, "PNG");
    return image;
}

void paintCovering(QPainter& p, const QImage& image, const QRectF& target) {
    const QSizeF scaled = QSizeF(image.size()).scaled(target.size(), Qt::KeepAspectRatioByExpanding);
    // The scaled size covers the target, and the source is the centred part of the image that maps
    // onto it. Example: a 400x200 image into a 100x100 target scales to 200x100, so the source is
    // (100, 0, 200, 200), the middle square.
    const QRectF source((scaled.width() - target.width()) / 2 * image.width() / scaled.width(),
                        (scaled.height() - target.height()) / 2 * image.height() / scaled.height(),
                        target.width() * image.width() / scaled.width(),
                        target.height() * image.height() / scaled.height());
    p.drawImage(target, image, source);
}

void paintAppIcon(QPainter& p, const QImage& icon, const QRectF& box) {
    if (icon.isNull()) return;
    const QSizeF size = QSizeF(icon.size()).scaled(box.size(), Qt::KeepAspectRatio);
    // Example: a 64x32 icon in a 20x20 box scales to 20x10 and sits 5 below the box's top.
    const QRectF target(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2, size.width(),
                        size.height());
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, icon);
    p.restore();
}

void paintAppIconBadge(QPainter& p, const QImage& icon, const QRectF& box) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Theme::outline, 1));
    p.setBrush(withOpacity(Theme::surface, 0.92));
    // The half-pixel inset puts the 1-wide stroke on whole pixels, inside the box.
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    p.restore();
    // Inset by 2 on each side so the icon stays inside the plate's border.
    paintAppIcon(p, icon, box.adjusted(2, 2, -2, -2));
}

void paintCheckBadge(QPainter& p, const QRectF& box) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Theme::surface, 1.5));
    p.setBrush(Theme::accent);
    p.drawEllipse(box);
    QPainterPath tick;
    // Tick points are fractions of the box width, so the mark scales with the badge. The pen is at
    // least 1.5 wide, for example 2.4 when s is 20.
    const double s = box.width();
    tick.moveTo(box.left() + s * 0.28, box.top() + s * 0.52);
    tick.lineTo(box.left() + s * 0.44, box.top() + s * 0.67);
    tick.lineTo(box.left() + s * 0.72, box.top() + s * 0.36);
    p.setPen(QPen(Theme::onAccent, std::max(1.5, s * 0.12), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
    p.restore();
}

QString windowLabel(const WindowInfo& window) {
    QString label = QString::fromStdString(window.ownerName);
    // With no title or an empty one, the label is the owner's name alone.
    if (window.title && !window.title->empty())
        label += QStringLiteral(" \u2014 ") + QString::fromStdString(*window.title);
    return shortenedForDisplay(label, kToolTipLimit);
}

}  // namespace pestrel
