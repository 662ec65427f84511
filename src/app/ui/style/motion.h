#pragma once

// The motion rule: a state change of a shared control or dialog animates for 200 ms, or not at all when the
// desktop asks for animations to be switched off.

#include <chrono>
#include <functional>

class QWidget;

namespace pestrel {

// How long a state change of a control in `context` animates: 200 ms, or zero when the desktop asks for
// animations to be switched off.
std::chrono::milliseconds motionDurationFor(const QWidget* context);

// Replaces the question "has the desktop switched animations off?"; an empty function restores the default,
// which reads the toolkit-wide "gtk-enable-animations" setting (desktopAnimationsOff).
void setAnimationsOffQuery(std::function<bool()> query);

// The default answer: "gtk-enable-animations" in $XDG_CONFIG_HOME/gtk-4.0/settings.ini, else gtk-3.0, is
// false (or 0, no, off). Without such a setting animations are on.
bool desktopAnimationsOff();

}  // namespace pestrel
