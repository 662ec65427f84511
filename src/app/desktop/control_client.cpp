/*
 * Turns a parsed command into one blocking D-Bus call on the running Pestrel's control object,
 * then maps the reply to an exit status: the status line goes to `out` and failures go to `err`.
 * runControlCommand checks the bus, picks the method with methodFor, packs Start's name or
 * Extend's minutes, and sends the call through `call`, which never starts the service. Status with
 * follow takes another path through `follow`. It subscribes to StatusChanged, prints the first
 * Status reply, and runs an event loop until the app id leaves the bus. StatusFollower drops any
 * line equal to the one it printed last.
 */
#include "desktop/control_client.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QEventLoop>

#include "desktop/remote_control.h"
#include "toolkit/core/app_id.h"

namespace pestrel {

namespace {

// Launch, show, help and version leave the switch and fall through to "Show".
const char* methodFor(Command::Kind kind) {
    switch (kind) {
    case Command::Kind::start: return "Start";
    case Command::Kind::pause: return "Pause";
    case Command::Kind::resume: return "Resume";
    case Command::Kind::toggle: return "Toggle";
    case Command::Kind::skip: return "Skip";
    case Command::Kind::extend: return "Extend";
    case Command::Kind::abort: return "Abort";
    case Command::Kind::status: return "Status";
    case Command::Kind::launch:
    case Command::Kind::show:
    case Command::Kind::help:
    case Command::Kind::version: break;
    }
    return "Show";
}

// Both error names mean nothing owns the app id on the bus, so they are reported as "not running"
// instead of with the bus's own message.
bool notRunning(const QDBusMessage& reply) {
    const QString name = reply.errorName();
    return name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
           name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner");
}

// Waits up to 30000 ms for the answer and returns the reply whether it is an answer or an error;
// callers test its type.
QDBusMessage call(QDBusConnection& bus, const QString& method, const QVariantList& arguments = {}) {
    QDBusMessage message = QDBusMessage::createMethodCall(
        QString::fromLatin1(kAppId), QString::fromLatin1(kControlPath), QString::fromLatin1(kControlInterface), method);
    // Nothing is started by the bus for a command: only a running Pestrel answers.
    message.setAutoStartService(false);
    message.setArguments(arguments);
    // A Pestrel that is still starting answers once it is ready.
    return bus.call(message, QDBus::Block, 30000);
}

int follow(QDBusConnection& bus, QTextStream& out, QTextStream& err) {
    QEventLoop loop;
    detail::StatusFollower follower(out);
    const QString name = QString::fromLatin1(kAppId);
    // Watches only for the name going away: when the followed Pestrel quits, the lambda ends the
    // loop and follow returns 0.
    QDBusServiceWatcher watcher(name, bus, QDBusServiceWatcher::WatchForUnregistration);
    QObject::connect(&watcher, &QDBusServiceWatcher::serviceUnregistered, &loop, [&loop] { loop.exit(0); });
    // Subscribed before the first line is read, so no change falls between them.
    bus.connect(name, QString::fromLatin1(kControlPath), QString::fromLatin1(kControlInterface),
                QStringLiteral("StatusChanged"), &follower, SLOT(onStatusChanged(QString)));
    const QDBusMessage first = call(bus, QStringLiteral("Status"));
    if (first.type() == QDBusMessage::ErrorMessage) {
        err << (notRunning(first) ? QCoreApplication::translate("ControlClient", "Pestrel is not running")
                                  : first.errorMessage())
            << '\n';
        return 1;
    }
    // The first line goes through the follower too, so a StatusChanged carrying the same line just
    // after it is not printed twice.
    follower.print(first.arguments().value(0).toString());
    loop.exec();
    return 0;
}

}  // namespace

int runControlCommand(const Command& command, QDBusConnection bus, QTextStream& out, QTextStream& err) {
    if (!bus.isConnected()) {
        //: %1 is the reason the bus gives, as it gives it.
        err << QCoreApplication::translate("ControlClient", "Pestrel is not running (no session bus: %1)")
                   .arg(bus.lastError().message())
            << '\n';
        return 1;
    }
    if (command.kind == Command::Kind::status && command.follow) return follow(bus, out, err);
    QVariantList arguments;
    // An absent name is sent as an empty string, which Start on the other side reads as "no name".
    if (command.kind == Command::Kind::start) arguments << command.name.value_or(QString());
    // Extend takes a D-Bus uint (signature u), hence the cast.
    if (command.kind == Command::Kind::extend) arguments << static_cast<uint>(command.minutes);
    const QDBusMessage reply = call(bus, QString::fromLatin1(methodFor(command.kind)), arguments);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        err << (notRunning(reply) ? QCoreApplication::translate("ControlClient", "Pestrel is not running")
                                  : reply.errorMessage())
            << '\n';
        return 1;
    }
    // Only Status prints on success; every other command just returns 0.
    if (command.kind == Command::Kind::status) out << reply.arguments().value(0).toString() << '\n';
    return 0;
}

namespace detail {

void StatusFollower::print(const QString& line) {
    if (line == last_) return;
    last_ = line;
    out_ << line << '\n';
    // Flushed per line so a reader on a pipe sees each change while the event loop waits.
    out_.flush();
}

}  // namespace detail

}  // namespace pestrel
