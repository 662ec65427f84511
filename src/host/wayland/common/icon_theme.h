#pragma once

// Application icons from the freedesktop.org icon themes: the user's theme, the themes it inherits, then
// "hicolor", then the legacy pixmaps folders. Used where the window system has no picture of a window.

#include <QImage>
#include <QString>
#include <QStringList>

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace pestrel {

class IconTheme final {
public:
    // `themeName`: the user's theme (empty: hicolor alone). `baseDirs`: the folders that hold themes, most
    // important first; empty means ~/.icons, $XDG_DATA_HOME/icons and each $XDG_DATA_DIRS/icons. `pixmapDirs`:
    // folders of loose icons; empty means /usr/share/pixmaps.
    explicit IconTheme(QString themeName = {}, QStringList baseDirs = {}, QStringList pixmapDirs = {});

    // The file that best serves the icon `name` at `size` pixels: an exact size first, then a scalable one, then
    // the nearest larger, then the nearest smaller. `name` may be an absolute path to an image. Nothing for a
    // relative path or an icon that is not installed.
    std::optional<QString> find(const std::string& name, int size);
    // That file as an image at most `size` pixels on its longer side (never enlarged, except scalable icons,
    // which are drawn at `size`). Kept, so each icon is read once. Thread-safe.
    std::optional<QImage> load(const std::string& name, int size);

private:
    struct Directory {
        QString path;  // relative to the theme folder
        int size = 0;
        int minSize = 0;
        int maxSize = 0;
        bool scalable = false;
    };
    struct Theme {
        QStringList roots;  // every base folder that has this theme
        std::vector<Directory> directories;
        QStringList inherits;
    };

    std::optional<QString> locate(const std::string& name, int size);
    const Theme& theme(const QString& name);
    std::optional<QString> findInTheme(const Theme& theme, const QString& name, int size) const;

    QString themeName_;
    QStringList baseDirs_;
    QStringList pixmapDirs_;
    bool svg_ = false;
    std::mutex mutex_;
    std::map<QString, Theme> themes_;
    std::map<std::pair<std::string, int>, std::optional<QImage>> images_;
};

}  // namespace pestrel
