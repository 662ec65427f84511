#pragma once

// Where start-up spends its time. With PESTREL_TRACE_START set in the environment, each mark prints one line to
// stderr: the wall time since the process began (from the kernel's record of its start, so the dynamic linker's
// share is included) and the CPU time the process has used so far, both in milliseconds. Without it a mark costs
// one branch.

#include <QEvent>

class QObject;

namespace pestrel {

void traceStartup(const char* what);
// Marks `what` when `target` first receives an event of `type` (while tracing; otherwise does nothing).
void traceFirstEvent(QObject* target, QEvent::Type type, const char* what);

}  // namespace pestrel
