#pragma once

// The remote control's commands carried out on the home screen's controller, as the screen's own buttons would,
// except that aborting asks nothing.

#include <QPointer>
#include <QWidget>

#include "desktop/remote_control.h"

namespace pestrel {

class TimerScreenState;

class TimerScreenControl final : public ControlTarget {
public:
    // `state` outlives this object; `window` is the window Show raises.
    TimerScreenControl(TimerScreenState& state, QWidget* window);

    std::optional<QString> start(const std::optional<QString>& name) override;
    std::optional<QString> pause() override;
    std::optional<QString> resume() override;
    std::optional<QString> toggle() override;
    std::optional<QString> skip() override;
    std::optional<QString> abort() override;
    void show() override;
    ControlStatus status() const override;

private:
    TimerScreenState& state_;
    QPointer<QWidget> window_;
};

}  // namespace pestrel
