#pragma once

// The keyboard focus ring. A control shows that it has the focus only while the keyboard is in use: after a key
// press, or after the focus arrived by Tab, Backtab or a shortcut. A mouse or touch press hides it again, so the
// focus that a window hands to its first control on activation, or that a click leaves behind, draws no ring.

#include "ui/style/border_side.h"

class QWidget;

namespace pestrel {

// The edge of `control` as its interaction state wants it: a 2-pixel accent ring while it has keyboard focus,
// otherwise `restSide`.
BorderSide focusRingSide(const QWidget* control, BorderSide restSide = {});

// Whether `control` has the focus and focus is being shown: the keyboard was used since the last mouse or
// touch press (the focus a window gives on activation, or a click leaves, is not shown).
bool hasKeyboardFocus(const QWidget* control);

// Starts following the key and pointer presses that decide whether focus is shown (the two calls above start it
// too). A control calls it when it is built, so that the first key press already counts.
void followKeyboardUse();

}  // namespace pestrel
