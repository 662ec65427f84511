#pragma once

// The command line's side of the remote control: calls the running Pestrel and prints its answer.

#include <QDBusConnection>
#include <QTextStream>

#include "desktop/command_line.h"

namespace pestrel {

// Carries out `command` (start, pause, resume, toggle, skip, abort, show or status) on the Pestrel that owns the
// bus name, printing the status to `out` and failures to `err`. --status --follow returns when that Pestrel
// quits. Returns the exit status: 0 done, 1 not done (none running, or refused).
int runControlCommand(const Command& command, QDBusConnection bus, QTextStream& out, QTextStream& err);

}  // namespace pestrel
