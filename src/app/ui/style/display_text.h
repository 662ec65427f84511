#pragma once

// Names and labels come from files and from other programs' windows and may be of any length. The screens show
// at most a display limit of them, cut with an ellipsis, and the whole text in a tooltip; what is stored is never
// cut. Laying out only the shortened text also keeps a name of megabytes from making every repaint slow.

#include <QString>

namespace pestrel {

// Characters shown of a name or label before it is cut; a row elides further to its width.
inline constexpr qsizetype kDisplayLimit = 120;
// Characters of a tooltip or accessible name; a longer text would make a tooltip larger than any screen.
inline constexpr qsizetype kToolTipLimit = 2000;

// `text` cut to `limit` characters with an ellipsis when it is longer (never inside a surrogate pair), else itself.
QString shortenedForDisplay(const QString& text, qsizetype limit = kDisplayLimit);

// The whole of `text` for a tooltip, up to kToolTipLimit characters, wrapped to the tooltip's width.
QString fullTextToolTip(const QString& text);

}  // namespace pestrel
