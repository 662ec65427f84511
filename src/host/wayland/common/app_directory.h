#pragma once

// What the desktop knows of an application id that a compositor gives: the name from its desktop entry and its
// icon from the icon theme. Both look-ups are thread-safe.

#include "host/wayland/common/desktop_entries.h"
#include "host/wayland/common/icon_theme.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>

namespace pestrel {

class AppDirectory final {
public:
    // `dataDirs`: where desktop entries are looked for, `iconDirs`: where icon themes are (empty: the standard
    // folders); `iconTheme`: the user's theme, empty for Qt's current one when a GUI application object exists.
    AppDirectory(QStringList dataDirs, QStringList iconDirs, const QString& iconTheme);

    // The name of the desktop entry installed for `appId`, if there is one.
    std::optional<std::string> name(const std::string& appId);
    // The entry's icon, else the icon named after the id as many applications name theirs; nothing for an empty
    // id, or an id without an entry that could not name a file.
    std::optional<QImage> icon(const std::string& appId);

private:
    DesktopEntries entries_;
    IconTheme icons_;
};

}  // namespace pestrel
