/*
 * Finds and loads icon images. locate() turns a name into a file by searching the user's theme,
 * then the themes it inherits (breadth first), then hicolor, then the pixmap folders. theme()
 * parses each theme's index.theme on first use and keeps it. findInTheme() scores every candidate
 * file by how well its directory fits the size. load() caches decoded images by name and size.
 * find() and load() take the one mutex that locate() and theme() rely on.
 */
#include "host/wayland/common/icon_theme.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QSettings>

#include <climits>
#include <cstdlib>

namespace pestrel {

namespace {

// Icon files are small; a larger file is not what it claims to be.
constexpr qint64 kMaxIconBytes = 4 * 1024 * 1024;
// Images kept at most (icon names can come from application ids, which a client may keep changing).
constexpr std::size_t kMaxImages = 256;
// How far a chain of inherited themes is followed.
constexpr int kMaxThemes = 16;

QStringList defaultBaseDirs() {
    // ~/.icons comes first, and equal scores keep the earlier root, so a user's own copy of an
    // icon outranks the data folders.
    QStringList dirs{QDir::homePath() + QStringLiteral("/.icons")};
    const QString home = qEnvironmentVariable("XDG_DATA_HOME");
    dirs.append((home.isEmpty() ? QDir::homePath() + QStringLiteral("/.local/share") : home) +
                QStringLiteral("/icons"));
    QString system = qEnvironmentVariable("XDG_DATA_DIRS");
    if (system.isEmpty()) system = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString& dir : system.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        dirs.append(dir + QStringLiteral("/icons"));
    }
    dirs.removeDuplicates();
    return dirs;
}

// How far a directory is from the wanted size; 0 is a fit.
int distance(int size, int minSize, int maxSize) {
    // For size 128, a directory of 48 to 256 gives 0, one of 32 to 48 gives 80, and one of 256 to
    // 512 gives 128.
    if (size < minSize) return minSize - size;
    if (size > maxSize) return size - maxSize;
    return 0;
}

}  // namespace

IconTheme::IconTheme(QString themeName, QStringList baseDirs, QStringList pixmapDirs)
    : themeName_(std::move(themeName)),
      baseDirs_(baseDirs.isEmpty() ? defaultBaseDirs() : std::move(baseDirs)),
      pixmapDirs_(pixmapDirs.isEmpty() ? QStringList{QStringLiteral("/usr/share/pixmaps")} : std::move(pixmapDirs)),
      svg_(QImageReader::supportedImageFormats().contains("svg")) {}

const IconTheme::Theme& IconTheme::theme(const QString& name) {
    // Each theme is parsed once and kept, even an empty one for a name that is not found; std::map
    // keeps the returned reference valid across later inserts.
    if (const auto it = themes_.find(name); it != themes_.end()) return it->second;
    Theme theme;
    for (const QString& base : baseDirs_) {
        const QString root = QDir(base).filePath(name);
        // A theme may be split across several base folders, and they are all searched as one
        // theme.
        if (QFileInfo(root).isDir()) theme.roots.append(root);
    }
    for (const QString& root : theme.roots) {
        const QString indexPath = QDir(root).filePath(QStringLiteral("index.theme"));
        if (!QFileInfo(indexPath).isFile()) continue;
        // The first index.theme found describes the theme.
        const QSettings index(indexPath, QSettings::IniFormat);
        theme.inherits = index.value(QStringLiteral("Icon Theme/Inherits")).toStringList();
        for (const QString& path : index.value(QStringLiteral("Icon Theme/Directories")).toStringList()) {
            const QString group = path + QLatin1Char('/');
            Directory dir;
            dir.path = path;
            dir.size = index.value(group + QStringLiteral("Size")).toInt();
            const QString type = index.value(group + QStringLiteral("Type"), QStringLiteral("Threshold")).toString();
            // Threshold defaults to 2, so a Threshold directory of size 48 serves sizes 46 to 50.
            const int threshold = index.value(group + QStringLiteral("Threshold"), 2).toInt();
            dir.scalable = type == QLatin1String("Scalable");
            if (dir.scalable) {
                dir.minSize = index.value(group + QStringLiteral("MinSize"), dir.size).toInt();
                dir.maxSize = index.value(group + QStringLiteral("MaxSize"), dir.size).toInt();
            } else if (type == QLatin1String("Fixed")) {
                dir.minSize = dir.maxSize = dir.size;
            } else {
                dir.minSize = dir.size - threshold;
                dir.maxSize = dir.size + threshold;
            }
            if (dir.size > 0) theme.directories.push_back(dir);
        }
        // Only the first index.theme is read, but the other roots still supply files.
        break;
    }
    return themes_.emplace(name, std::move(theme)).first->second;
}

std::optional<QString> IconTheme::findInTheme(const Theme& theme, const QString& name, int size) const {
    // Best first: a fitting size (a fixed one before a scalable one), then the nearest larger, then the nearest
    // smaller.
    std::optional<QString> best;
    long bestScore = LONG_MAX;
    for (const Directory& dir : theme.directories) {
        for (const QString& root : theme.roots) {
            for (const char* extension : {".png", ".svg", ".xpm"}) {
                const bool vector = extension[1] == 's';
                if (vector && !svg_) continue;
                const QString path =
                    root + QLatin1Char('/') + dir.path + QLatin1Char('/') + name + QLatin1String(extension);
                if (!QFileInfo(path).isFile()) continue;
                const int gap = distance(size, dir.minSize, dir.maxSize);
                // A fixed fit scores 0 and a scalable fit 1; a larger directory scores 1000 plus
                // its gap, and a smaller one 100000 plus its gap. At size 128, a Fixed 256
                // directory scores 1128 and a Fixed 48 one 100080, so the larger icon wins. Ties
                // keep the earlier directory, root and extension.
                long score = gap == 0 ? (dir.scalable ? 1 : 0) : (dir.maxSize >= size ? 1000 + gap : 100000 + gap);
                if (score < bestScore) {
                    bestScore = score;
                    best = path;
                }
            }
        }
    }
    return best;
}

std::optional<QString> IconTheme::find(const std::string& name, int size) {
    std::lock_guard lock(mutex_);
    return locate(name, size);
}

std::optional<QString> IconTheme::locate(const std::string& nameText, int size) {
    QString name = QString::fromStdString(nameText).trimmed();
    if (name.isEmpty()) return std::nullopt;
    if (QDir::isAbsolutePath(name)) {
        const QFileInfo file(name);
        // An absolute path is used as is when it names a file, with no theme look-up and no size
        // check.
        return file.isFile() ? std::optional<QString>(file.filePath()) : std::nullopt;
    }
    // A theme icon is a plain name; anything with a path in it names no icon.
    if (name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.'))) return std::nullopt;
    for (const char* extension : {".png", ".svg", ".xpm"}) {
        // Strips a trailing .png, .svg or .xpm (each four characters long), e.g. firefox.png
        // becomes firefox.
        if (name.endsWith(QLatin1String(extension))) name.chop(4);
    }

    QStringList queue;
    if (!themeName_.isEmpty()) queue.append(themeName_);
    QStringList visited;
    // The search runs breadth first over the inheritance chain; visited stops cycles, and at most
    // kMaxThemes themes are searched.
    for (int i = 0; i < queue.size() && visited.size() < kMaxThemes; ++i) {
        const QString themeName = queue[i];
        if (visited.contains(themeName)) continue;
        visited.append(themeName);
        const Theme& current = theme(themeName);
        if (auto path = findInTheme(current, name, size)) return path;
        for (const QString& parent : current.inherits) queue.append(parent.trimmed());
    }
    // hicolor is tried last unless the chain already covered it; with no theme name it is the only
    // theme searched.
    if (!visited.contains(QStringLiteral("hicolor"))) {
        if (auto path = findInTheme(theme(QStringLiteral("hicolor")), name, size)) return path;
    }
    for (const QString& dir : pixmapDirs_) {
        for (const char* extension : {".png", ".svg", ".xpm"}) {
            if (extension[1] == 's' && !svg_) continue;
            const QString path = QDir(dir).filePath(name + QLatin1String(extension));
            // Pixmap folders ignore the size: the first extension that exists wins.
            if (QFileInfo(path).isFile()) return path;
        }
    }
    return std::nullopt;
}

std::optional<QImage> IconTheme::load(const std::string& name, int size) {
    std::lock_guard lock(mutex_);
    const auto key = std::make_pair(name, size);
    // A cached miss (nullopt) is returned too, so an absent icon is not searched for again.
    if (const auto it = images_.find(key); it != images_.end()) return it->second;
    std::optional<QImage> image;
    if (const auto path = locate(name, size); path && QFileInfo(*path).size() <= kMaxIconBytes) {
        QImageReader reader(*path);
        const QSize natural = reader.size();
        const bool vector = reader.format() == "svg" || reader.format() == "svgz";
        // Only large bitmaps are shrunk: at size 128, a 64-pixel PNG is read as is and a 512-pixel
        // one is scaled to 128 with its aspect kept; vector images are always drawn at the size.
        if (natural.isValid() && (vector || natural.width() > size || natural.height() > size)) {
            reader.setScaledSize(natural.scaled(size, size, Qt::KeepAspectRatio));
        }
        QImage read = reader.read();
        if (!read.isNull()) image = std::move(read);
    }
    // Dropping every image when the cache is full bounds it at kMaxImages entries.
    if (images_.size() >= kMaxImages) images_.clear();
    images_[key] = image;
    return image;
}

}  // namespace pestrel
