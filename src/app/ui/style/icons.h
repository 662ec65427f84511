#pragma once

// The app's small line icons, drawn as vector paths so they stay sharp at any size and take any colour.

#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace pestrel {

enum class IconKind {
    play,
    pause,
    playCircle,
    pointingHand,
    meditation,
    shield,
    megaphone,
    history,
    more,
    volumeOn,
    volumeOff,
    refresh,
    edit,
    trash,
    dragHandle,
    check,
    add,
    window,
    timer,
    checkCircle,
    info,
    circle,
    bell,
    playlist,
    chevronRight,
    back,
    close,
};

// The icon drawn in `color` on a transparent square of `size` device-independent pixels.
QPixmap iconPixmap(IconKind kind, const QColor& color, int size, qreal devicePixelRatio = 1.0);
// The same as a QIcon (normal and disabled looks).
QIcon makeIcon(IconKind kind, const QColor& color, const QColor& disabledColor = QColor(0x6B, 0x76, 0x86));

}  // namespace pestrel
