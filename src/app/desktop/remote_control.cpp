/*
 * Exposes the session controller's commands on the session bus and holds them until a
 * ControlTarget is attached. Each method wraps its action in a lambda for `command`. That function
 * checks the caller's uid, then either runs the lambda on the target or queues it behind a delayed
 * reply; attach drains the queue in arrival order. statusMayHaveChanged compares the target's
 * status with the last one sent and emits StatusChanged. It holds back changes of the remaining
 * seconds alone unless a Status caller is still on the bus, as tracked by followers_. exportOn
 * must run first, since noteFollower does nothing without that watcher.
 */
#include "desktop/remote_control.h"

#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>

#include <unistd.h>

namespace pestrel {

RemoteControl::RemoteControl(QObject* parent) : QObject(parent) {}

RemoteControl::~RemoteControl() = default;

bool RemoteControl::exportOn(QDBusConnection connection) {
    if (!connection.registerObject(QString::fromLatin1(kControlPath), this,
                                   QDBusConnection::ExportScriptableSlots | QDBusConnection::ExportScriptableSignals))
        return false;
    // Exporting again replaces the watcher, so followers noted on the earlier connection are
    // forgotten.
    delete followers_;
    // Watching no name yet (a watcher made with a name, even an empty one, watches that).
    followers_ = new QDBusServiceWatcher(this);
    followers_->setConnection(connection);
    followers_->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    // A follower is dropped as soon as it leaves the bus, so followed turns false when the last
    // one goes.
    connect(followers_, &QDBusServiceWatcher::serviceUnregistered, this,
            [this](const QString& name) { followers_->removeWatchedService(name); });
    return true;
}

void RemoteControl::attach(ControlTarget* target) {
    target_ = target;
    // The queue is emptied before it runs, and target_ is already set, so each waiting call runs
    // exactly once against the new target.
    for (auto& run : std::exchange(waiting_, {})) run();
    statusMayHaveChanged();
}

void RemoteControl::detach() {
    // Calls arriving after this queue again until the next attach.
    target_ = nullptr;
}

void RemoteControl::statusMayHaveChanged() {
    if (!target_) return;
    const ControlStatus status = target_->status();
    if (lastSent_ == status) return;
    // Example: last sent running with 120 s left, now 119 s and nothing else changed. The copy
    // with 119 s equals the new status, so nothing is sent and lastSent_ keeps 120 s.
    if (lastSent_ && !followed()) {
        ControlStatus timeAlone = *lastSent_;
        timeAlone.remainingSeconds = status.remainingSeconds;
        if (timeAlone == status) return;
    }
    lastSent_ = status;
    emit StatusChanged(QString::fromUtf8(statusToJson(status)));
}

bool RemoteControl::followed() const {
    return followers_ && !followers_->watchedServices().isEmpty();
}

void RemoteControl::noteFollower() {
    if (!followers_ || !calledFromDBus()) return;
    // The watch is asked of the bus before the answer goes out, and a caller leaves only after its answer: its
    // leaving is always seen.
    const QString caller = message().service();
    // A caller that asks for Status repeatedly is watched once.
    if (!caller.isEmpty() && !followers_->watchedServices().contains(caller)) followers_->addWatchedService(caller);
}

bool RemoteControl::callerAllowed() {
    if (!calledFromDBus()) return true;
    // The session bus admits this user's processes only, but a bus can be configured otherwise; the uid check is
    // cheap and makes the rule ours.
    const QDBusReply<uint> uid = connection().interface()->serviceUid(message().service());
    // A failed uid lookup (invalid reply) is refused like a foreign uid.
    if (uid.isValid() && uid.value() == ::geteuid()) return true;
    sendErrorReply(QDBusError::AccessDenied, tr("Only the user running Pestrel may control it"));
    return false;
}

void RemoteControl::command(std::function<std::optional<QString>(ControlTarget&)> command) {
    if (!callerAllowed()) return;
    if (target_) {
        // A refusal becomes the Refused error only for a bus caller; a direct call just drops it.
        if (const std::optional<QString> refusal = command(*target_)) {
            if (calledFromDBus()) sendErrorReply(QString::fromLatin1(kRefusedError), *refusal);
        }
        statusMayHaveChanged();
        return;
    }
    // A local call before attach is dropped, since it has no reply to delay.
    if (!calledFromDBus()) return;
    // The slot's return no longer answers. The message and connection are copied, since the D-Bus
    // context is valid only during this call, and the queued lambda sends the reply when attach
    // runs it.
    setDelayedReply(true);
    QDBusMessage call = message();
    QDBusConnection bus = connection();
    waiting_.push_back([this, call, bus, command = std::move(command)]() mutable {
        const std::optional<QString> refusal = command(*target_);
        bus.send(refusal ? call.createErrorReply(QString::fromLatin1(kRefusedError), *refusal) : call.createReply());
    });
}

void RemoteControl::Start(const QString& name) {
    std::optional<QString> wanted;
    // An empty name means the active selection.
    if (!name.isEmpty()) wanted = name;
    command([wanted](ControlTarget& t) { return t.start(wanted); });
}

void RemoteControl::Pause() {
    command([](ControlTarget& t) { return t.pause(); });
}

void RemoteControl::Resume() {
    command([](ControlTarget& t) { return t.resume(); });
}

void RemoteControl::Toggle() {
    command([](ControlTarget& t) { return t.toggle(); });
}

void RemoteControl::Skip() {
    command([](ControlTarget& t) { return t.skip(); });
}

void RemoteControl::Extend(uint minutes) {
    command([minutes](ControlTarget& t) { return t.extend(minutes); });
}

void RemoteControl::Abort() {
    command([](ControlTarget& t) { return t.abort(); });
}

void RemoteControl::Show() {
    command([](ControlTarget& t) -> std::optional<QString> {
        t.show();
        return std::nullopt;
    });
}

QString RemoteControl::Status() {
    if (!callerAllowed()) return {};
    // The caller is noted before it is answered, so a signal sent after the answer already counts
    // it as a follower.
    noteFollower();
    if (target_) return QString::fromUtf8(statusToJson(target_->status()));
    if (!calledFromDBus()) return {};
    setDelayedReply(true);
    QDBusMessage call = message();
    QDBusConnection bus = connection();
    // A queued Status answers with the status as it stands when attach runs the queue.
    waiting_.push_back([this, call, bus]() mutable {
        bus.send(call.createReply(QString::fromUtf8(statusToJson(target_->status()))));
    });
    return {};
}

}  // namespace pestrel
