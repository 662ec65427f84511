/*
 * Makes a whole card behave as one button. It paints a rounded fill, a lighter fill on hover and
 * an accent ring when keyboard focus is present, and its size hints come from whatever layout the
 * caller installs. The checked state is kept in step with the owner's selection: clicks are
 * undone, and only setSelectedState changes it.
 */
#include "ui/style/tap_card.h"

#include <QLayout>
#include <QPainter>

#include "ui/style/focus_ring.h"
#include "ui/style/theme.h"

namespace pestrel {

TapCard::TapCard(QColor fill, int radius, QWidget* parent) : QAbstractButton(parent), fill_(fill), radius_(radius) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Checkable, so the checked state can carry the selection.
    setCheckable(true);
    // Hover events make the widget repaint when the mouse enters or leaves, so underMouse shows up
    // at once.
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // A click toggles a checkable button; the selected state is the owner's, so undo the toggle.
    connect(this, &QAbstractButton::clicked, this, [this](bool checked) { setChecked(!checked); });
}

void TapCard::setSelectedState(bool selected) {
    // The signal blocker stops the toggled signal, so setting the selection from outside does not
    // look like a user action.
    const QSignalBlocker quiet(this);
    setChecked(selected);
}

QSize TapCard::sizeHint() const {
    // Without a layout the card falls back to a 40×40 target.
    return layout() ? layout()->sizeHint() : QSize(40, 40);
}

QSize TapCard::minimumSizeHint() const {
    return layout() ? layout()->minimumSize() : QSize(40, 40);
}

void TapCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the antialiased edge inside the widget's rectangle.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (fill_.alpha() > 0 || underMouse()) {
        QColor c = fill_;
        // On hover, an opaque fill is lightened by 15% (factor 115), and a transparent card shows
        // the surface colour instead.
        if (underMouse()) c = fill_.alpha() > 0 ? fill_.lighter(115) : Theme::surface;
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawRoundedRect(r, radius_, radius_);
    }
    if (hasKeyboardFocus(this)) {
        p.setPen(QPen(Theme::accent, 2));
        p.setBrush(Qt::NoBrush);
        // The ring is inset 1 px further, so a 2 px pen centred on the path stays inside the fill.
        p.drawRoundedRect(r.adjusted(1, 1, -1, -1), radius_, radius_);
    }
}

}  // namespace pestrel
