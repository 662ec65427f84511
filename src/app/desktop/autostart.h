#pragma once

// Start at log-in: an XDG autostart entry, $XDG_CONFIG_HOME/autostart/io.pestrel.Pestrel.desktop (by default under
// ~/.config). The entry itself is the setting, so nothing is added to the settings file.

#include <QString>

namespace pestrel {

// Where the entry lives.
QString autostartEntryPath();

// Whether Pestrel starts at log-in: the entry exists and is not hidden.
bool autostartEnabled();

// Writes the entry, starting `program`, or removes it. A failed write leaves no partial entry behind. Returns
// false, with the reason in `error` when given, when the entry could not be written or removed.
bool setAutostart(bool enabled, const QString& program, QString* error = nullptr);

// `program` quoted for an Exec line of a desktop entry.
QString desktopExecQuoted(const QString& program);

}  // namespace pestrel
