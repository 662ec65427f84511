#include "ui/style/swipe_delete.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/style/icons.h"
#include "ui/style/theme.h"

namespace pestrel {

// Returns a painter callback that captures only the icon size and redraws the whole background on
// every call, for whatever rectangle it is given.
SwipeToDismiss::BackgroundPainter swipeDeleteBackground(int iconSize) {
    return [iconSize](QPainter& painter, const QRect& rect) {
        QPainterPath card;
        card.addRoundedRect(QRectF(rect), 12, 12);
        painter.fillPath(card, Theme::danger);
        // Example: a rectangle whose right edge is at 300 with iconSize 24 puts the icon at x =
        // 256, centred vertically on the rectangle.
        const QRect icon(rect.right() - 20 - iconSize, rect.center().y() - iconSize / 2, iconSize, iconSize);
        painter.drawPixmap(icon,
                           iconPixmap(IconKind::trash, Qt::white, iconSize, painter.device()->devicePixelRatioF()));
    };
}

}  // namespace pestrel
