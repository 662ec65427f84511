#pragma once

// The remote control's commands carried out on the home screen's controller, as the screen's own buttons would,
// except that aborting asks nothing.

#include <QPointer>
#include <QWidget>

#include "desktop/remote_control.h"

namespace pestrel {

class SessionController;

class SessionControl final : public ControlTarget {
public:
    // `state` outlives this object; `window` is the window Show raises.
    SessionControl(SessionController& controller, QWidget* window);

    std::optional<QString> start(const std::optional<QString>& name) override;
    std::optional<QString> pause() override;
    std::optional<QString> resume() override;
    std::optional<QString> toggle() override;
    std::optional<QString> skip() override;
    std::optional<QString> extend(uint minutes) override;
    std::optional<QString> abort() override;
    void show() override;
    ControlStatus status() const override;

private:
    SessionController& controller_;
    QPointer<QWidget> window_;
};

}  // namespace pestrel
