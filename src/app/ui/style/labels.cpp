/*
 * Builds the app's plain-text labels and two widgets that paint themselves. Every factory except
 * plainLabel makes its widget without a parent and leaves it to the caller's layout. ElidedLabel
 * keeps the full text along with a copy cut to the display limit, which it measures and paints,
 * and it takes its tooltip and accessible name from the full text. NoticeBanner lays out an icon
 * beside a wrapped label and paints its own background and stripe.
 */
#include "ui/style/labels.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>

#include <utility>

#include "ui/style/display_text.h"
#include "ui/style/theme.h"

namespace pestrel {

QFont sizedFont(QFont base, qreal points, QFont::Weight weight) {
    base.setPointSizeF(points);
    base.setWeight(weight);
    return base;
}

QFont pixelSizedFont(QFont base, int pixels, QFont::Weight weight) {
    base.setPixelSize(pixels);
    base.setWeight(weight);
    return base;
}

void setTextColor(QWidget* widget, const QColor& color) {
    QPalette pal = widget->palette();
    pal.setColor(QPalette::WindowText, color);
    widget->setPalette(pal);
}

void styleText(QWidget* widget, const QColor& color, qreal pointSize, QFont::Weight weight) {
    widget->setFont(sizedFont(widget->font(), pointSize, weight));
    // Text and ButtonText are set as well as WindowText, so text fields and buttons take the
    // colour too, not only labels.
    QPalette pal = widget->palette();
    pal.setColor(QPalette::WindowText, color);
    pal.setColor(QPalette::Text, color);
    pal.setColor(QPalette::ButtonText, color);
    widget->setPalette(pal);
}

QLabel* plainLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

QLabel* textLabel(const QString& text, const QColor& color, qreal pointSize, QFont::Weight weight) {
    auto* label = plainLabel(text);
    styleText(label, color, pointSize, weight);
    return label;
}

QLabel* wrappedLabel(const QString& text, const QColor& color) {
    auto* label = plainLabel(text);
    label->setWordWrap(true);
    setTextColor(label, color);
    return label;
}

QLabel* iconLabel(IconKind kind, const QColor& color, int size) {
    auto* label = plainLabel();
    // The pixmap is drawn once, at the pixel ratio the label reports when it is made.
    label->setPixmap(iconPixmap(kind, color, size, label->devicePixelRatioF()));
    label->setFixedSize(size, size);
    return label;
}

QToolButton* accentLink(const QString& text, std::function<void()> onTap) {
    auto* link = new QToolButton;
    link->setText(text);
    link->setAccessibleName(text);
    link->setAutoRaise(true);
    link->setCursor(Qt::PointingHandCursor);
    link->setStyleSheet(QStringLiteral("QToolButton { color: %1; font-weight: 600; border: none; padding: 0; }")
                            .arg(Theme::accent.name()));
    // The lambda owns the action, and with the link as the connection's context, the connection
    // ends when the link is destroyed.
    QObject::connect(link, &QToolButton::clicked, link, [onTap = std::move(onTap)] { onTap(); });
    return link;
}

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setFullText(text);
}

void ElidedLabel::setFullText(const QString& text) {
    // Once shown_ has been set, a repeat of the same text does nothing. While shown_ is null, as
    // before the first call, the work is done even when the text equals the empty full_.
    if (text == full_ && !shown_.isNull()) return;
    full_ = text;
    shown_ = shortenedForDisplay(text);
    // One line: a break inside a name (a window may put one in its title) shows as a space.
    for (QChar& c : shown_) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    setAccessibleName(shortenedForDisplay(text, kToolTipLimit));
    setToolTip(fullTextToolTip(text));
    // sizeHint depends on the shown text, so the layout is told to ask for it again.
    updateGeometry();
    update();
}

QSize ElidedLabel::minimumSizeHint() const {
    return {20, fontMetrics().height()};
}

QSize ElidedLabel::sizeHint() const {
    // The preferred width is the shown text's width plus 4 pixels, while the minimum is only 20. A
    // layout may therefore squeeze the label, and paintEvent elides the rest.
    return {fontMetrics().horizontalAdvance(shown_) + 4, fontMetrics().height()};
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    p.setFont(font());
    // Eliding to the current width at paint time means a resize needs no new text, and measuring
    // stays cheap because shown_ is at most the display limit.
    p.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft, fontMetrics().elidedText(shown_, Qt::ElideRight, width()));
}

NoticeBanner::NoticeBanner(IconKind kind, const QColor& color, const QString& text, QWidget* parent)
    : QWidget(parent), color_(color), text_(wrappedLabel(text, Theme::textPrimary)) {
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 8, 12, 8);
    layout->setSpacing(10);
    // Aligned to the top, the icon stays beside the first line when the text wraps onto several.
    layout->addWidget(iconLabel(kind, color, 18), 0, Qt::AlignTop);
    text_->setAccessibleName(text);
    // The text can be selected with the mouse, so a message can be copied out.
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(text_, 1);
}

QString NoticeBanner::text() const {
    return text_->text();
}

void NoticeBanner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::surfaceRaised);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    p.setBrush(color_);
    // The stripe is 4 units wide, runs the full height and has 2-unit corners; it is painted over
    // the background at the left edge.
    p.drawRoundedRect(QRectF(0, 0, 4, height()), 2, 2);
}

}  // namespace pestrel
