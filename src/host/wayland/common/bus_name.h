#pragma once

// Pestrel's well-known name on the session bus, which the desktop's window reporters (a KWin script, a GNOME Shell
// extension) address and answer. The single-instance claim normally holds it already.

#include <QDBusConnection>

#include <string>

namespace pestrel {

// Makes sure this connection owns Pestrel's name. True when it does; `claimed` says whether this call took it (and
// the caller gives it back), `why` what failed.
bool holdPestrelBusName(QDBusConnection& bus, bool& claimed, std::string& why);

}  // namespace pestrel
