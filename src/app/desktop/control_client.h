#pragma once

// The command line's side of the remote control: calls the running Pestrel and prints its answer.

#include <QDBusConnection>
#include <QObject>
#include <QTextStream>

#include "desktop/command_line.h"

namespace pestrel {

// Carries out `command` (start, pause, resume, toggle, skip, abort, show or status) on the Pestrel that owns the
// bus name, printing the status to `out` and failures to `err`. --status --follow returns when that Pestrel
// quits. Returns the exit status: 0 done, 1 not done (none running, or refused).
int runControlCommand(const Command& command, QDBusConnection bus, QTextStream& out, QTextStream& err);

namespace detail {

// --status --follow's receiver of StatusChanged: prints each line once, in order.
class StatusFollower final : public QObject {
    Q_OBJECT
public:
    explicit StatusFollower(QTextStream& out) : out_(out) {}
    void print(const QString& line);

public slots:
    void onStatusChanged(const QString& line) { print(line); }

private:
    QTextStream& out_;
    QString last_;
};

}  // namespace detail

}  // namespace pestrel
