/*
 * Registers each .ttf file of the font folder with the application's font database, in name order,
 * and collects the families that loaded, each listed once.
 */
#include "ui/fonts.h"

#include <QDir>
#include <QFontDatabase>

#include "toolkit/playback/audio_playback.h"

namespace pestrel {

QStringList registerAppFonts(const QString& fontDir) {
    // An empty argument falls back to the fonts folder under the asset directory.
    const QDir dir(fontDir.isEmpty() ? QDir(assetDirectory()).filePath(QStringLiteral("fonts")) : fontDir);
    QStringList families;
    for (const QString& file : dir.entryList({QStringLiteral("*.ttf")}, QDir::Files, QDir::Name)) {
        const int id = QFontDatabase::addApplicationFont(dir.filePath(file));
        // A negative id means the file did not load, so it adds no family.
        if (id < 0) continue;
        for (const QString& family : QFontDatabase::applicationFontFamilies(id)) {
            if (!families.contains(family)) families.append(family);
        }
    }
    return families;
}

}  // namespace pestrel
