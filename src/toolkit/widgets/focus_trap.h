#pragma once

// Keyboard focus kept inside one part of a window (a sheet's panel, a dialog's card) while it is open.

#include <Qt>

class QWidget;

namespace pestrel {

// Moves focus to the next (or previous) control inside `container` that takes Tab focus and is visible within
// `overlay`, wrapping around, and gives it `reason`. Every scrolling area between the control and `overlay`
// brings it into view. Nothing happens when `container` holds no such control.
void moveFocusWithin(QWidget* container, QWidget* overlay, bool next, Qt::FocusReason reason);

}  // namespace pestrel
