#pragma once

// The display typefaces shipped in the asset folder, as their authors published them.

#include <QString>
#include <QStringList>

namespace pestrel {

// A display typeface: the name the screens know it by, and the family name its font files declare.
struct DisplayFont {
    const char* alias;
    const char* family;
};
inline constexpr DisplayFont kDisplayFonts[] = {
    {"PassionOne", "Passion One"}, {"Fredoka", "Fredoka"}, {"BigShouldersStencil", "Big Shoulders Stencil"}};

// The family its font files declare for one of the screens' names (kDisplayFonts); any other name unchanged.
QString displayFontFamily(const QString& alias);

// Registers every font file (TrueType, OpenType, WOFF) in `fontDir` (default: "fonts" in the asset folder) with
// the application's font database as it is, and makes each alias of kDisplayFonts stand for its family. Returns
// the families that loaded. Call once, after the application object exists; files that do not load are skipped.
QStringList registerAppFonts(const QString& fontDir = {});

}  // namespace pestrel
