/*
 * Wraps one child, filters events of the child and every widget below it, and slides the child
 * left by offset_. A left drag past kSlop becomes a swipe. On release the row animates back to 0,
 * or past a third of the width animates fully out and calls ask, which runs confirm_ once at a
 * time. A yes marks the row dismissed and calls onDismissed_; a no slides it back. Delete on a
 * focused control other than a line edit takes the same path.
 */
#include "toolkit/widgets/swipe_to_dismiss.h"

#include <QAbstractButton>
#include <QChildEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>

namespace pestrel {
namespace {

// How far a child's rounded corner reaches in from its edge.
constexpr int kCornerReach = 16;

}  // namespace

SwipeToDismiss::SwipeToDismiss(QWidget* child, BackgroundPainter background, Confirm confirm,
                               std::function<void()> onDismissed, QWidget* parent)
    : QWidget(parent),
      child_(child),
      background_(std::move(background)),
      confirm_(std::move(confirm)),
      onDismissed_(std::move(onDismissed)),
      animation_(new QVariantAnimation(this)) {
    child_->setParent(this);
    child_->move(0, 0);
    animation_->setDuration(180);
    animation_->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setOffset(value.toInt()); });
    // Filtering every descendant lets a drag starting on any control of the row become a swipe;
    // ChildAdded extends this to widgets added later.
    watch(child_);
    QSizePolicy policy = child_->sizePolicy();
    policy.setHeightForWidth(child_->hasHeightForWidth());
    // Layouts size the wrapper as they would size the child.
    setSizePolicy(policy);
}

void SwipeToDismiss::watch(QObject* object) {
    object->installEventFilter(this);
    for (QObject* c : object->children()) {
        if (c->isWidgetType()) watch(c);
    }
}

QSize SwipeToDismiss::sizeHint() const {
    return child_->sizeHint();
}
QSize SwipeToDismiss::minimumSizeHint() const {
    return child_->minimumSizeHint();
}
bool SwipeToDismiss::hasHeightForWidth() const {
    return child_->hasHeightForWidth();
}
int SwipeToDismiss::heightForWidth(int width) const {
    return child_->heightForWidth(width);
}

void SwipeToDismiss::resizeEvent(QResizeEvent*) {
    child_->setGeometry(-offset_, 0, width(), height());
}

void SwipeToDismiss::setOffset(int offset) {
    // A drag to the right clamps to 0 and leaves the row at rest, and the row never moves out
    // further than its width.
    offset_ = std::clamp(offset, 0, std::max(width(), 0));
    child_->setGeometry(-offset_, 0, width(), height());
    update();
}

void SwipeToDismiss::animateTo(int offset, std::function<void()> then) {
    animation_->stop();
    // Drops the continuation of an earlier slide, so an interrupted slide-out does not still ask.
    disconnect(animation_, &QVariantAnimation::finished, this, nullptr);
    if (then) connect(animation_, &QVariantAnimation::finished, this, [then] { then(); });
    animation_->setStartValue(offset_);
    animation_->setEndValue(offset);
    animation_->start();
}

void SwipeToDismiss::paintEvent(QPaintEvent*) {
    if (offset_ <= 0 || !background_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Only where the child has moved away, and as far under its right edge as a rounded corner reaches: under the
    // child itself the background would tint the child's soft edges, which at a fractional scale fall inside
    // device pixels.
    painter.setClipRect(QRect(width() - offset_ - kCornerReach, 0, offset_ + kCornerReach, height()));
    background_(painter, rect());
}

void SwipeToDismiss::release() {
    const bool wasDragging = dragging_;
    pressed_ = false;
    dragging_ = false;
    // A press that never became a drag is left to the control as a tap.
    if (!wasDragging || dismissed_) return;
    // For a 300 px row, an offset of 100 or more asks and 99 slides back.
    if (offset_ >= width() * kDismissShare) {
        animateTo(width(), [this] { ask(); });
    } else {
        animateTo(0);
    }
}

void SwipeToDismiss::ask() {
    if (asking_ || dismissed_) return;
    asking_ = true;
    // The answer may come later, after the row is gone; the QPointer and asking_ checks make a
    // late or repeated answer do nothing.
    QPointer<SwipeToDismiss> self(this);
    auto answer = [self](bool yes) {
        if (!self || !self->asking_) return;
        self->asking_ = false;
        if (yes) {
            self->dismissed_ = true;
            self->setOffset(self->width());
            if (self->onDismissed_) self->onDismissed_();
        } else {
            self->animateTo(0);
        }
    };
    if (confirm_) {
        confirm_(answer);
    } else {
        answer(true);
    }
}

bool SwipeToDismiss::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ChildAdded: {
        auto* added = static_cast<QChildEvent*>(event)->child();
        if (added->isWidgetType()) watch(added);
        break;
    }
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || asking_ || dismissed_) break;
        pressed_ = true;
        dragging_ = false;
        pressAt_ = mouse->globalPosition().toPoint();
        pressedOn_ = qobject_cast<QWidget*>(watched);
        break;
    }
    case QEvent::MouseMove: {
        if (!pressed_) break;
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint delta = mouse->globalPosition().toPoint() - pressAt_;
        if (!dragging_) {
            // Only a mostly horizontal move to the left becomes a swipe.
            if (-delta.x() < kSlop || std::abs(delta.y()) > -delta.x()) break;
            dragging_ = true;
            animation_->stop();
            // The press no longer counts as a tap on the control it started on.
            if (auto* button = qobject_cast<QAbstractButton*>(pressedOn_.data())) button->setDown(false);
        }
        setOffset(-delta.x());
        // Moves during a swipe are consumed, so the row's controls do not see them.
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (dragging_) {
            release();
            // The release ending a swipe is consumed, so the control under it does not click.
            return true;
        }
        pressed_ = false;
        break;
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier && !asking_ && !dismissed_) {
            // Text fields keep Delete for their text.
            if (watched->inherits("QLineEdit")) break;
            animateTo(width(), [this] { ask(); });
            return true;
        }
        break;
    }
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace pestrel
