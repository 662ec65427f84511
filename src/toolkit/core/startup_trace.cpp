/*
 * Prints start-up timing marks to stderr, but only when PESTREL_TRACE_START is set at the first
 * check. traceStartup gives the wall time since the process began and the CPU time used so far.
 * The start is read once from /proc/self/stat and counted on CLOCK_BOOTTIME, so both times share
 * the boot origin. traceFirstEvent hangs a FirstEventMark filter on the target: the filter prints
 * on the first matching event, removes itself and is deleted later. As the target's child, it also
 * goes with the target.
 */
#include "toolkit/core/startup_trace.h"

#include <QFile>
#include <QList>
#include <QObject>

#include <unistd.h>
#include <cstdio>
#include <ctime>

namespace pestrel {

namespace {

double milliseconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) * 1000 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The process's start in milliseconds of CLOCK_BOOTTIME: field 22 of /proc/self/stat, in clock ticks since boot.
double processStartMs() {
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly)) return milliseconds(CLOCK_BOOTTIME);
    const QByteArray line = stat.readAll();
    // The command name in parentheses may hold spaces; the fields are counted after it.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    // Splitting after ") " makes field 3 (the state) index 0, so field 22 is index 19.
    constexpr int kStartTimeAfterName = 22 - 3;
    if (fields.size() <= kStartTimeAfterName) return milliseconds(CLOCK_BOOTTIME);
    // Clock ticks become milliseconds: for example, 250 ticks at 100 ticks per second gives 2500
    // ms.
    return fields[kStartTimeAfterName].toDouble() * 1000 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

bool tracing() {
    // Read once, so setting the variable later has no effect.
    static const bool enabled = qEnvironmentVariableIsSet("PESTREL_TRACE_START");
    return enabled;
}

// Marks its one event and goes.
class FirstEventMark final : public QObject {
public:
    FirstEventMark(QObject* target, QEvent::Type type, const char* what) : QObject(target), type_(type), what_(what) {
        target->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == type_) {
            traceStartup(what_);
            watched->removeEventFilter(this);
            deleteLater();
        }
        // Returning false lets the event still reach the target.
        return false;
    }

private:
    QEvent::Type type_;
    const char* what_;
};

}  // namespace

void traceFirstEvent(QObject* target, QEvent::Type type, const char* what) {
    if (tracing() && target) new FirstEventMark(target, type, what);
}

void traceStartup(const char* what) {
    if (!tracing()) return;
    // Taken at the first mark and kept for every later one.
    static const double start = processStartMs();
    std::fprintf(stderr, "pestrel start: %-28s %7.1f ms wall %7.1f ms cpu\n", what,
                 milliseconds(CLOCK_BOOTTIME) - start, milliseconds(CLOCK_PROCESS_CPUTIME_ID));
}

}  // namespace pestrel
