#pragma once

// What shows behind a list row while it is swiped away to delete it (history rows, the stream builder's cards).

#include "toolkit/widgets/swipe_to_dismiss.h"

namespace pestrel {

// Paints a card in the danger colour, corners rounded to 12, with a white trash can `iconSize` pixels square
// 20 pixels in from its right end. The can is drawn at the painter's device pixel ratio, so it stays sharp on a
// high-density screen.
SwipeToDismiss::BackgroundPainter swipeDeleteBackground(int iconSize);

}  // namespace pestrel
