/*
 * Control is a button that draws itself entirely from the ControlLook its subclass returns from
 * look(): fill, border, an inner separator line, text colour, radius, padding and minimum size.
 * sizeHint and paintEvent measure content the same way: text width, plus the icon width and an
 * 8-pixel gap when there is an icon, plus padding. Whether a pressed callback is set drives the
 * enabled state and the cursor. The subclasses set the font, size policy and colours. ModeBadge
 * stays enabled even when inert and turns off focus and mouse input instead.
 */
#include "ui/style/controls.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

#include <algorithm>
#include <utility>

#include "ui/style/focus_ring.h"
#include "ui/style/labels.h"
#include "ui/style/theme.h"

namespace pestrel {

// --- Control -----------------------------------------------------------------------------------------------------

Control::Control(const QString& label, std::function<void()> onPressed, QWidget* parent) : QAbstractButton(parent) {
    followKeyboardUse();
    setText(label);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Connected once, and onPressed_ is read at click time, so setOnPressed can swap the callback
    // later without reconnecting.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (onPressed_) onPressed_();
    });
    // Runs after the connection and also sets the enabled state: an empty callback leaves the
    // control disabled.
    setOnPressed(std::move(onPressed));
}

void Control::setOnPressed(std::function<void()> onPressed) {
    onPressed_ = std::move(onPressed);
    // A disabled button emits no clicked, from the mouse or the keyboard.
    setEnabled(static_cast<bool>(onPressed_));
    setCursor(onPressed_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// For example, text 60 wide, an 18-pixel icon and 16 padding on each side give 60 + 18 + 8 + 32 =
// 118, then at least l.minimum.
QSize Control::sizeHint() const {
    const ControlLook l = look();
    const QFontMetrics metrics(font());
    int contentWidth = metrics.horizontalAdvance(text());
    int contentHeight = metrics.height();
    if (!icon().isNull()) {
        contentWidth += iconSize().width() + 8;
        contentHeight = std::max(contentHeight, iconSize().height());
    }
    const int width = contentWidth + l.padding.left() + l.padding.right();
    const int height = contentHeight + l.padding.top() + l.padding.bottom();
    return QSize(std::max(width, l.minimum.width()), std::max(height, l.minimum.height()));
}

QSize Control::minimumSizeHint() const {
    // Layouts are not offered a size below the full label; the elision in paintEvent applies only
    // when a control is still given less.
    return sizeHint();
}

void Control::paintEvent(QPaintEvent* /*event*/) {
    const ControlLook l = look();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    // A negative radius means a pill: half the height, so a 24-pixel control gets radius 12.
    const qreal radius = l.radius < 0 ? bounds.height() / 2 : l.radius;

    painter.setPen(Qt::NoPen);
    painter.setBrush(l.fill);
    painter.drawPath(roundedPath(bounds, radius, 0));
    strokeInside(painter, bounds, radius, 0, l.border);
    // The separator is inset by the border width, so it sits just inside the border line and does
    // not overlap it.
    strokeInside(painter, bounds, radius, l.border.width, l.separator);

    const QFontMetrics metrics(font());
    const int textWidth = metrics.horizontalAdvance(text());
    const bool hasIcon = !icon().isNull();
    const int contentWidth = textWidth + (hasIcon ? iconSize().width() + 8 : 0);
    const QRect content = rect().marginsRemoved(l.padding);
    // Laid out left to right, then mirrored where text runs right to left: the icon leads the text either way.
    int x = content.left() + std::max(0, (content.width() - contentWidth) / 2);
    if (hasIcon) {
        const QPixmap pixmap =
            icon().pixmap(iconSize(), devicePixelRatioF(), isEnabled() ? QIcon::Normal : QIcon::Disabled);
        const QRect iconRect(QPoint(x, rect().center().y() - iconSize().height() / 2 + 1), iconSize());
        painter.drawPixmap(QStyle::visualRect(layoutDirection(), rect(), iconRect), pixmap);
        x += iconSize().width() + 8;
    }
    painter.setFont(font());
    painter.setPen(l.text);
    // Elided only when the control is given less room than its label needs.
    const int room = content.right() - x + 1;
    const int shownWidth = std::min(room, textWidth);
    const QRect textRect =
        QStyle::visualRect(layoutDirection(), rect(), QRect(x, 0, std::max(shownWidth, 1), height()));
    // For example, a 120-pixel label with 90 pixels of room is drawn elided at the end to fit 90.
    painter.drawText(textRect, Qt::AlignHCenter | Qt::AlignVCenter,
                     textWidth <= room ? text() : metrics.elidedText(text(), Qt::ElideRight, room));
}

void Control::keyPressEvent(QKeyEvent* event) {
    // Return and Enter press the control. Auto-repeat is ignored, so holding the key gives one
    // press; all other keys, Space included, go to the base class.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

// --- Buttons -------------------------------------------------------------------------------------------------------

void ExpandingControl::setExpand(bool expand) {
    expand_ = expand;
    // Expanding lets the control take a share of spare horizontal room; its height stays fixed.
    setSizePolicy(expand ? QSizePolicy::Expanding : QSizePolicy::Preferred, QSizePolicy::Fixed);
}

PrimaryButton::PrimaryButton(const QString& label, std::function<void()> onPressed, QWidget* parent)
    : ExpandingControl(label, std::move(onPressed), parent) {
    setFont(sizedFont(font(), 16, QFont::DemiBold));
    setIconSize(QSize(18, 18));
}

ControlLook PrimaryButton::look() const {
    ControlLook l;
    // When disabled, the control keeps its colours but at lower opacity.
    l.fill = isEnabled() ? Theme::accent : withOpacity(Theme::accent, 0.35);
    l.text = isEnabled() ? Theme::onAccent : withOpacity(Theme::onAccent, 0.60);
    l.border = focusRingSide(this);
    // The accent ring on an accent fill would vanish: a dark hairline inside it keeps the focus visible.
    if (l.border.width > 0) l.separator = BorderSide{Theme::onAccent, 1};
    return l;
}

SecondaryButton::SecondaryButton(const QString& label, std::function<void()> onPressed, QWidget* parent)
    : ExpandingControl(label, std::move(onPressed), parent) {
    setFont(sizedFont(font(), 16, QFont::DemiBold));
}

ControlLook SecondaryButton::look() const {
    ControlLook l;
    l.fill = isEnabled() ? Theme::surfaceRaised : withOpacity(Theme::surfaceRaised, 0.5);
    l.text = isEnabled() ? Theme::textPrimary : withOpacity(Theme::textPrimary, 0.4);
    l.border = focusRingSide(this);
    return l;
}

DestructiveButton::DestructiveButton(const QString& label, std::function<void()> onPressed, QWidget* parent)
    : Control(label, std::move(onPressed), parent) {
    setFont(sizedFont(font(), 14, QFont::DemiBold));
    // Fixed in both directions: the button keeps its own size and never stretches.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

ControlLook DestructiveButton::look() const {
    ControlLook l;
    l.text = isEnabled() ? Theme::danger : withOpacity(Theme::danger, 0.4);
    l.border = focusRingSide(this, BorderSide{Theme::danger, 1});
    return l;
}

// --- ModeBadge ---------------------------------------------------------------------------------------------------

ModeBadge::ModeBadge(FeedbackMode mode, std::function<void()> onTap, QWidget* parent)
    : Control(Theme::modeLabel(mode), {}, parent), mode_(mode) {
    // The font family depends on the mode, so the label's width does too.
    setFont(sizedFont(QFont(Theme::modeFamily(mode)), 11, QFont::Bold));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setOnTap(std::move(onTap));
}

void ModeBadge::setMode(FeedbackMode mode) {
    mode_ = mode;
    setFont(sizedFont(QFont(Theme::modeFamily(mode)), 11, QFont::Bold));
    setText(Theme::modeLabel(mode));
    // The new text and font change the size, so the layout is told before the repaint.
    updateGeometry();
    update();
}

void ModeBadge::setOnTap(std::function<void()> onTap) {
    // Read before onTap is moved into setOnPressed.
    const bool tappable = static_cast<bool>(onTap);
    setOnPressed(std::move(onTap));
    // An inert badge still looks like itself: it is never drawn disabled, it just takes no input.
    setEnabled(true);
    // An inert badge takes no focus and lets mouse events pass through to whatever lies beneath
    // it.
    setFocusPolicy(tappable ? Qt::StrongFocus : Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents, !tappable);
}

ControlLook ModeBadge::look() const {
    const QColor color = Theme::modeColor(mode_);
    ControlLook l;
    l.fill = withOpacity(color, 0.15);
    l.text = color;
    l.border = focusRingSide(this, BorderSide{color, 1});
    // -1 makes paintEvent draw a pill whose radius is half the badge's height.
    l.radius = -1;
    l.padding = QMargins(8, 2, 8, 2);
    // A zero minimum lets the badge be as small as its text plus padding.
    l.minimum = QSize(0, 0);
    return l;
}

}  // namespace pestrel
