#pragma once

// Tap and long-press recognition on any widget: a press released before the hold time is a tap; a press held
// for the hold time is a long press (and its release is then not a tap).

#include <QObject>
#include <QPoint>

#include <chrono>
#include <functional>

class QTimer;
class QWidget;

namespace pestrel {

class PressGesture final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kHoldTime{500};

    // Watches `target`'s left-button presses (and Space/Enter as a tap when it has keyboard focus).
    explicit PressGesture(QWidget* target);

    void setOnTap(std::function<void()> onTap) { onTap_ = std::move(onTap); }
    void setOnLongPress(std::function<void()> onLongPress) { onLongPress_ = std::move(onLongPress); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTimer* hold_;
    QPoint pressAt_;
    bool pressed_ = false;
    bool longFired_ = false;
    std::function<void()> onTap_;
    std::function<void()> onLongPress_;
};

}  // namespace pestrel
