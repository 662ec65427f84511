/*
 * Frames one child widget with an animated rounded border. The layout insets the child by the
 * border width. paintEvent strokes the frame in the accent colour at alpha opacity_, and a
 * QVariantAnimation moves opacity_ between 0 and 1 when the selection changes. An event filter on
 * the child re-cuts the child's corners to the inner curve each time the child is resized.
 */
#include "ui/style/selection_border.h"

#include <QEasingCurve>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "ui/style/border_side.h"
#include "ui/style/motion.h"
#include "ui/style/theme.h"

namespace pestrel {

SelectionBorder::SelectionBorder(QWidget* child, bool selected, int radius, QWidget* parent)
    : QWidget(parent),
      child_(child),
      selected_(selected),
      radius_(radius),
      opacity_(selected ? 1.0 : 0.0),
      animation_(new QVariantAnimation(this)) {
    auto* layout = new QVBoxLayout(this);
    // A margin equal to the border width keeps the child clear of the 2-pixel stroke.
    layout->setContentsMargins(kBorderWidth, kBorderWidth, kBorderWidth, kBorderWidth);
    layout->setSpacing(0);
    if (child_ != nullptr) {
        layout->addWidget(child_);
        // The filter is how the frame learns the child's new size to re-clip it. A null child gets
        // neither a layout slot nor a filter.
        child_->installEventFilter(this);
    }
    animation_->setEasingCurve(QEasingCurve::OutCubic);
    // Each animation step stores the value and schedules a repaint. Nothing else writes opacity_
    // while the animation runs.
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        opacity_ = value.toReal();
        update();
    });
}

void SelectionBorder::setSelected(bool selected) {
    // Setting the same state again does not restart or interrupt a fade that is already running.
    if (selected == selected_) return;
    selected_ = selected;
    // The animation stops before opacity_ is read as the start value, so a reversal mid-fade
    // starts from the current alpha. Example: deselecting at 0.6 fades 0.6 to 0 over the full
    // duration.
    animation_->stop();
    const qreal target = selected ? 1.0 : 0.0;
    const auto duration = motionDurationFor(this);
    // Zero duration (animations off) jumps straight to the target.
    if (duration.count() <= 0) {
        opacity_ = target;
        update();
        return;
    }
    animation_->setStartValue(opacity_);
    animation_->setEndValue(target);
    animation_->setDuration(static_cast<int>(duration.count()));
    animation_->start();
}

QColor SelectionBorder::borderColor() const {
    return withOpacity(Theme::accent, opacity_);
}

void SelectionBorder::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    strokeInside(painter, rect(), radius_, 0, BorderSide{borderColor(), kBorderWidth});
}

bool SelectionBorder::eventFilter(QObject* watched, QEvent* event) {
    // The base handler's result is returned, so the resize still reaches the child.
    if (watched == child_ && event->type() == QEvent::Resize) clipChild();
    return QWidget::eventFilter(watched, event);
}

// The child sits inside the border; its corners are cut to the border's inner curve.
void SelectionBorder::clipChild() {
    // The inner radius is the outer radius minus the border: 12 − 2 gives 10.
    const QPainterPath path = roundedPath(child_->rect(), radius_ - kBorderWidth, 0);
    child_->setMask(QRegion(path.toFillPolygon().toPolygon()));
}

}  // namespace pestrel
