/*
 * Filters the target's events. A left press starts a single-shot hold timer and is consumed, and
 * moving more than kSlop (Manhattan distance) cancels the press. A release before the timer fires
 * calls onTap_; if the timer fires first, onLongPress_ runs and that release calls nothing. Space,
 * Return and Enter without auto-repeat tap at once.
 */
#include "toolkit/widgets/long_press.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

namespace pestrel {

namespace {
// A press that moves further than this is a drag, neither a tap nor a long press.
constexpr int kSlop = 12;
}  // namespace

// Parented to the target, so the gesture is deleted together with the widget.
PressGesture::PressGesture(QWidget* target) : QObject(target), hold_(new QTimer(this)) {
    hold_->setSingleShot(true);
    hold_->setInterval(kHoldTime);
    connect(hold_, &QTimer::timeout, this, [this] {
        // A timeout arriving after the press turned into a drag does nothing.
        if (!pressed_) return;
        longFired_ = true;
        if (onLongPress_) onLongPress_();
    });
    target->installEventFilter(this);
}

bool PressGesture::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton) break;
        pressed_ = true;
        longFired_ = false;
        pressAt_ = e->position().toPoint();
        hold_->start();
        return true;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (pressed_ && (e->position().toPoint() - pressAt_).manhattanLength() > kSlop) {
            // The drag is abandoned: its release, with pressed_ now false, passes to the target
            // unconsumed.
            pressed_ = false;
            hold_->stop();
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton || !pressed_) break;
        pressed_ = false;
        hold_->stop();
        if (!longFired_ && onTap_) onTap_();
        return true;
    }
    case QEvent::KeyPress: {
        auto* e = static_cast<QKeyEvent*>(event);
        // Keys are consumed only when a tap callback is set; otherwise the target handles them
        // itself.
        if ((e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && onTap_ &&
            !e->isAutoRepeat()) {
            onTap_();
            return true;
        }
        break;
    }
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace pestrel
