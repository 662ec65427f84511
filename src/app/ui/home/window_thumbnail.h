#pragma once

// How a window shows in the carousel's tiles and in its preview card: its label, its thumbnail covering a box, its
// application's icon, and the check badge of a selected window.

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QString>

#include <optional>

#include "monitor/monitor_service.h"

class QPainter;

namespace pestrel {

// The thumbnail's PNG bytes as an image; a null image when there are none or they do not decode.
QImage decodeThumbnail(const std::optional<QByteArray>& bytes);

// `image` scaled to cover `target` without distortion, cropped to it.
void paintCovering(QPainter& p, const QImage& image, const QRectF& target);

// `icon` scaled to fit `box` without distortion, centred in it.
void paintAppIcon(QPainter& p, const QImage& icon, const QRectF& box);

// `icon` on a small dark rounded plate filling `box`, so that it stands out on any picture, light or dark.
void paintAppIconBadge(QPainter& p, const QImage& icon, const QRectF& box);

// The accent disc with a check mark that marks a selected window.
void paintCheckBadge(QPainter& p, const QRectF& box);

// The window's owner and title ("Editor — notes.txt"), cut to the tooltip limit.
QString windowLabel(const WindowInfo& window);

}  // namespace pestrel
