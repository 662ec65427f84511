/*
 * Resolves an application id to a desktop entry under one mutex. find() answers from a per-id
 * cache; otherwise it reads <id>.desktop from the first folder that has it. Failing that, it
 * consults a case-blind index of desktop file ids and StartupWMClass values. The index is rebuilt
 * only when a folder's modification time differs from the one recorded, and that comparison runs
 * at most every two seconds. parse() reads only the [Desktop Entry] group.
 */
#include "host/wayland/common/desktop_entries.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace pestrel {

namespace {

// Entry files are small; anything larger is not read.
constexpr qint64 kMaxEntryBytes = 256 * 1024;
// How many files of one folder the index looks at, so a folder full of junk cannot stall a look-up.
constexpr int kMaxIndexedFiles = 20000;
// Answers kept at most; a client that keeps renaming its application id cannot grow them without end.
constexpr std::size_t kMaxCached = 1024;
// How long a look at the folders' times stands: listings ask for every window's entry.
constexpr auto kRecheckInterval = std::chrono::seconds(2);

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Undoes the escapes of a string value: \s \n \t \r \\.
QString unescape(const QByteArray& raw) {
    QByteArray out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        // A backslash at the very end has nothing to escape and is kept as is.
        if (c != '\\' || i + 1 == raw.size()) {
            out += c;
            continue;
        }
        switch (raw[++i]) {
        case 's': out += ' '; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case '\\': out += '\\'; break;
        // An unknown escape keeps both the backslash and its character.
        default: out += '\\', out += raw[i];
        }
    }
    return QString::fromUtf8(out);
}

qint64 modificationTime(const QString& folder) {
    const QFileInfo info(folder);
    // A missing folder gives -1, so a folder that appears later differs from its recorded time.
    return info.exists() ? info.lastModified().toMSecsSinceEpoch() : -1;
}

}  // namespace

DesktopEntries::DesktopEntries(QStringList dataDirs, QString locale)
    : locale_(locale.isEmpty() ? QLocale::system().name() : std::move(locale)) {
    if (dataDirs.isEmpty()) dataDirs = standardDataDirs();
    for (const QString& dir : dataDirs) folders_.append(QDir(dir).filePath(QStringLiteral("applications")));
}

QStringList DesktopEntries::standardDataDirs() {
    QStringList dirs;
    const QString home = qEnvironmentVariable("XDG_DATA_HOME");
    dirs.append(!home.isEmpty() ? home : QDir::homePath() + QStringLiteral("/.local/share"));
    QString system = qEnvironmentVariable("XDG_DATA_DIRS");
    if (system.isEmpty()) system = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString& dir : system.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (!dirs.contains(dir)) dirs.append(dir);
    }
    return dirs;
}

bool DesktopEntries::isSafeAppId(std::string_view appId) {
    // Rejecting '/' and a leading dot means an id such as ../x or .hidden never becomes a path
    // outside the folders.
    if (appId.empty() || appId.size() > 255 || appId.front() == '.') return false;
    for (const char c : appId) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '_' || c == '-' || c == '+';
        if (!ok) return false;
    }
    return true;
}

std::optional<DesktopEntry> DesktopEntries::parse(const QByteArray& contents, const QString& locale) {
    // The name keys in the order they are preferred: Name[ll_CC], Name[ll], Name.
    const QString tag = locale.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
    const QByteArray full = tag.toUtf8();
    const QByteArray language = tag.section(QLatin1Char('_'), 0, 0).toUtf8();
    std::optional<QString> names[3];
    DesktopEntry entry;
    bool inGroup = false;
    for (const QByteArray& rawLine : contents.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith('#')) continue;
        if (line.startsWith('[')) {
            // A second group header ends the scan, so the keys of action groups never override the
            // main ones.
            if (inGroup) break;  // only the main group counts
            inGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!inGroup) continue;
        const qsizetype eq = line.indexOf('=');
        if (eq <= 0) continue;
        const QByteArray key = line.left(eq).trimmed();
        const QByteArray value = line.mid(eq + 1).trimmed();
        if (key == "Name") {
            names[2] = unescape(value);
        } else if (!full.isEmpty() && key == "Name[" + full + "]") {
            names[0] = unescape(value);
        } else if (!language.isEmpty() && key == "Name[" + language + "]") {
            names[1] = unescape(value);
        } else if (key == "Icon") {
            entry.icon = unescape(value).toStdString();
        } else if (key == "Hidden" && value == "true") {
            // Returns at once, even when a Name was already seen.
            return std::nullopt;  // a deleted entry
        }
    }
    // names is ordered most specific first, so Name[de_DE] beats Name[de], which beats Name; a
    // blank value falls through to the next.
    for (const auto& name : names) {
        if (name && !name->trimmed().isEmpty()) {
            entry.name = name->trimmed().toStdString();
            return entry;
        }
    }
    return std::nullopt;
}

std::optional<std::string> DesktopEntries::startupWmClass(const QByteArray& contents) {
    for (const QByteArray& line : contents.split('\n')) {
        // mid(15) skips the 15 bytes of "StartupWMClass="; lines are matched from their first byte
        // in any group.
        if (line.startsWith("StartupWMClass=")) return lower(line.mid(15).trimmed().toStdString());
    }
    return std::nullopt;
}

std::optional<DesktopEntry> DesktopEntries::readEntry(const QString& path) const {
    QFile file(path);
    // size() is 0 for a missing file, so open() is what rejects it; the read is capped as well, in
    // case the file grew after the size check.
    if (file.size() > kMaxEntryBytes || !file.open(QIODevice::ReadOnly)) return std::nullopt;
    return parse(file.read(kMaxEntryBytes), locale_);
}

std::optional<QString> DesktopEntries::exactFile(const std::string& appId) const {
    const QString name = QString::fromStdString(appId) + QStringLiteral(".desktop");
    for (const QString& folder : folders_) {
        const QString path = QDir(folder).filePath(name);
        if (QFileInfo(path).isFile()) return path;
    }
    return std::nullopt;
}

bool DesktopEntries::indexIsCurrent() {
    if (!index_) return false;
    const auto now = std::chrono::steady_clock::now();
    // Within two seconds of the last look, the previous verdict stands without touching the disk.
    if (now - checkedAt_ < kRecheckInterval) return current_;
    checkedAt_ = now;
    current_ = true;
    for (const QString& folder : folders_) {
        const auto it = index_->folderTimes.find(folder);
        // Any folder whose modification time differs from the one recorded at rebuild marks the
        // whole index stale.
        if (it == index_->folderTimes.end() || it->second != modificationTime(folder)) current_ = false;
    }
    return current_;
}

void DesktopEntries::rebuildIndex() {
    Index index;
    // Later folders are less important: the first entry found for a key stays.
    for (const QString& folder : folders_) {
        // The time is recorded before the listing, so a file added to the folder during the scan
        // leaves a newer time than the one kept.
        index.folderTimes[folder] = modificationTime(folder);
        QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        for (int seen = 0; it.hasNext() && seen < kMaxIndexedFiles; ++seen) {
            const QString path = it.next();
            // The desktop file id: the path below the folder with '/' as '-' (tools/viewer.desktop: tools-viewer).
            QString id = QDir(folder).relativeFilePath(path);
            id.chop(8);  // ".desktop"
            const std::string stem = lower(id.replace(QLatin1Char('/'), QLatin1Char('-')).toStdString());
            // emplace keeps an existing key, so after lower-casing Foo.desktop and foo.desktop
            // collide and the first one found stays.
            index.byFileName.emplace(stem, path);
            QFile file(path);
            // A file that is too large or unreadable is still indexed by name, but not by
            // StartupWMClass.
            if (file.size() > kMaxEntryBytes || !file.open(QIODevice::ReadOnly)) continue;
            if (auto wmClass = startupWmClass(file.read(kMaxEntryBytes)))
                index.byWmClass.emplace(std::move(*wmClass), path);
        }
    }
    index_ = std::move(index);
    checkedAt_ = std::chrono::steady_clock::now();
    current_ = true;
}

std::optional<DesktopEntry> DesktopEntries::find(const std::string& appId) {
    if (!isSafeAppId(appId)) return std::nullopt;
    std::lock_guard lock(mutex_);
    if (const auto cached = cache_.find(appId); cached != cache_.end()) {
        // A miss is only final while no entry was installed or removed since.
        if (cached->second || indexIsCurrent()) return cached->second;
    }
    std::optional<DesktopEntry> entry;
    // The exact file needs no index, so a hit never builds it.
    if (const auto path = exactFile(appId)) entry = readEntry(*path);
    if (!entry) {
        if (!indexIsCurrent()) rebuildIndex();
        const std::string key = lower(appId);
        // File-name matches are tried before StartupWMClass; a match whose file parses to nothing
        // (Hidden, or no Name) lets the next map be tried.
        for (const auto* map : {&index_->byFileName, &index_->byWmClass}) {
            if (const auto it = map->find(key); it != map->end()) {
                if ((entry = readEntry(it->second))) break;
            }
        }
    }
    // Clearing the whole cache when it is full bounds it at kMaxCached entries; later look-ups
    // just go to the disk again.
    if (cache_.size() >= kMaxCached) cache_.clear();
    // Misses are cached too, as nullopt, and each is checked against indexIsCurrent on its next
    // look-up.
    cache_[appId] = entry;
    return entry;
}

}  // namespace pestrel
