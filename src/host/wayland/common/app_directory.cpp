/*
 * Answers a compositor's application id with a name and an icon: desktop entries give the name and
 * an icon name, and the icon theme turns that icon name, or the id itself, into an image.
 */
#include "host/wayland/common/app_directory.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>

namespace pestrel {

namespace {

constexpr int kIconSize = 128;

QString themeOrCurrent(const QString& iconTheme) {
    if (!iconTheme.isEmpty()) return iconTheme;
    // Without a GUI application object no theme is asked for, so IconTheme searches hicolor alone.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QIcon::themeName() : QString();
}

}  // namespace

AppDirectory::AppDirectory(QStringList dataDirs, QStringList iconDirs, const QString& iconTheme)
    : entries_(std::move(dataDirs)), icons_(themeOrCurrent(iconTheme), std::move(iconDirs)) {}

std::optional<std::string> AppDirectory::name(const std::string& appId) {
    if (appId.empty()) return std::nullopt;
    if (auto entry = entries_.find(appId)) return std::move(entry->name);
    return std::nullopt;
}

std::optional<QImage> AppDirectory::icon(const std::string& appId) {
    if (appId.empty()) return std::nullopt;
    const auto entry = entries_.find(appId);
    // find() only returns an entry for an id that passed isSafeAppId, so only an id without an
    // entry needs the check before it becomes an icon file name.
    if (!entry && !DesktopEntries::isSafeAppId(appId)) return std::nullopt;
    return icons_.load(entry && !entry->icon.empty() ? entry->icon : appId, kIconSize);
}

}  // namespace pestrel
