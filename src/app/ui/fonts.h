#pragma once

// The display typefaces shipped in the asset folder.

#include <QString>
#include <QStringList>

namespace pestrel {

// The family names the screens refer to; the font files carry exactly these names.
inline constexpr const char* kDisplayFontFamilies[] = {"PassionOne", "Fredoka", "BigShouldersStencil"};

// Registers every TrueType file in `fontDir` (default: "fonts" in the asset folder) with the application's font
// database and returns the families that loaded. Call once, after the application object exists; files that do
// not load are skipped.
QStringList registerAppFonts(const QString& fontDir = {});

}  // namespace pestrel
