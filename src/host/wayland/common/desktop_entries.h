#pragma once

// The desktop entries installed on this system (the freedesktop.org "applications" folders), looked up by a
// window's application id: the name an application goes by and its icon. Wayland compositors give a window an
// application id and nothing else about its owner; this is where the rest comes from.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pestrel {

struct DesktopEntry {
    std::string name;  // Name, in the user's language where the entry has it
    std::string icon;  // Icon: a theme icon name or an absolute file path; empty when none
};

class DesktopEntries final {
public:
    // `dataDirs`: the folders whose applications/ subfolders hold entries, most important first; empty means
    // $XDG_DATA_HOME and $XDG_DATA_DIRS. `locale`: the user's language as "ll_CC"; empty means the system's.
    explicit DesktopEntries(QStringList dataDirs = {}, QString locale = {});

    // The entry installed for `appId`: <appId>.desktop, else an entry whose file name or StartupWMClass matches
    // it without regard to case. Nothing for an id that could not name a file (a path, a hidden name). Answers
    // are kept, so each id costs one look at the disk; a miss looks again once the folders change (noticed
    // within seconds). Thread-safe.
    std::optional<DesktopEntry> find(const std::string& appId);

    // Whether `appId` may be used as part of a file name: a non-empty name of letters, digits and ._-+ that
    // does not start with a dot, at most 255 bytes.
    static bool isSafeAppId(std::string_view appId);
    // The [Desktop Entry] group of an entry file: nothing when it has no Name, or is Hidden.
    static std::optional<DesktopEntry> parse(const QByteArray& contents, const QString& locale);
    // The StartupWMClass of an entry file, lower-case, as the index keeps it: from the first line that sets it;
    // nothing when none does.
    static std::optional<std::string> startupWmClass(const QByteArray& contents);
    // $XDG_DATA_HOME (or ~/.local/share), then $XDG_DATA_DIRS (or /usr/local/share:/usr/share).
    static QStringList standardDataDirs();

private:
    struct Index {
        std::map<std::string, QString> byFileName;  // lower-case file name without .desktop -> path
        std::map<std::string, QString> byWmClass;   // lower-case StartupWMClass -> path
        std::map<QString, qint64> folderTimes;      // each applications folder's modification time
    };

    std::optional<DesktopEntry> readEntry(const QString& path) const;
    std::optional<QString> exactFile(const std::string& appId) const;
    // Whether no applications folder changed since the index was built; looked at once every few seconds.
    bool indexIsCurrent();
    void rebuildIndex();

    QStringList folders_;  // the applications folders
    QString locale_;
    std::mutex mutex_;
    std::map<std::string, std::optional<DesktopEntry>> cache_;
    std::optional<Index> index_;
    std::chrono::steady_clock::time_point checkedAt_;
    bool current_ = false;
};

}  // namespace pestrel
