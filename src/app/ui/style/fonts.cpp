/*
 * Maps the screens' typeface aliases to the family names their files declare, and loads the
 * shipped font files into the application font database so those families resolve by either name.
 */
#include "ui/style/fonts.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>

#include "toolkit/playback/audio_playback.h"

namespace pestrel {

QString displayFontFamily(const QString& alias) {
    for (const DisplayFont& font : kDisplayFonts)
        if (alias == QLatin1String(font.alias)) return QLatin1String(font.family);
    // A name not in kDisplayFonts, such as "Arial", comes back as given.
    return alias;
}

QStringList registerAppFonts(const QString& fontDir) {
    const QDir dir(fontDir.isEmpty() ? QDir(assetDirectory()).filePath(QStringLiteral("fonts")) : fontDir);
    QStringList families;
    const QStringList patterns = {QStringLiteral("*.ttf"), QStringLiteral("*.otf"), QStringLiteral("*.woff"),
                                  QStringLiteral("*.woff2")};
    for (const QString& file : dir.entryList(patterns, QDir::Files, QDir::Name)) {
        const int id = QFontDatabase::addApplicationFont(dir.filePath(file));
        // The database gives a negative id for a file it cannot load, and that file adds no
        // family.
        if (id < 0) continue;
        for (const QString& family : QFontDatabase::applicationFontFamilies(id)) {
            // Files that share a family, such as a regular and a bold cut, list it only once.
            if (!families.contains(family)) families.append(family);
        }
    }
    // A font asked for by its alias finds the declared family (the files keep their published names).
    for (const DisplayFont& font : kDisplayFonts)
        QFont::insertSubstitution(QLatin1String(font.alias), QLatin1String(font.family));
    return families;
}

}  // namespace pestrel
