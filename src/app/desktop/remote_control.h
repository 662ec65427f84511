#pragma once

// Pestrel's control interface on the session bus: io.pestrel.Pestrel.Control at /io/pestrel/Pestrel.
//
// Methods Start(s name), Pause, Resume, Toggle, Skip, Extend(u minutes), Abort, Show and Status() -> s, and the signal
// StatusChanged(s). A command that cannot be carried out answers the error io.pestrel.Pestrel.Error.Refused with
// a message for people. Only processes of this user may call; the others get org.freedesktop.DBus.Error.AccessDenied.
// Calls that arrive before the app is ready (a second launch while the first is still starting) wait for it.
//
// StatusChanged carries every change of the state, the segment, the task, its reason, the session or the score.
// The time left changes every second; a change of it alone goes out while a follower is on the bus: a program that
// called Status (as `Pestrel --status --follow` does before it waits for the signal) and has not left the bus
// since. A running session that nobody follows thus sends nothing every second, and wakes no thread for it.

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QObject>

#include <functional>
#include <optional>
#include <vector>

class QDBusServiceWatcher;

#include "desktop/control_status.h"

namespace pestrel {

inline constexpr char kControlPath[] = "/io/pestrel/Pestrel";
inline constexpr char kControlInterface[] = "io.pestrel.Pestrel.Control";
inline constexpr char kRefusedError[] = "io.pestrel.Pestrel.Error.Refused";

// What the remote control acts on: the app's session controller and window.
class ControlTarget {
public:
    ControlTarget() = default;
    virtual ~ControlTarget() = default;
    ControlTarget(const ControlTarget&) = delete;
    ControlTarget& operator=(const ControlTarget&) = delete;

    // Each command returns nothing when done, else why it was not done.
    // Starts the saved timer or stream called `name`, or the active selection when there is no name.
    virtual std::optional<QString> start(const std::optional<QString>& name) = 0;
    virtual std::optional<QString> pause() = 0;
    virtual std::optional<QString> resume() = 0;
    virtual std::optional<QString> toggle() = 0;
    virtual std::optional<QString> skip() = 0;
    // Adds `minutes` to the focus segment that runs or is paused now.
    virtual std::optional<QString> extend(uint minutes) = 0;
    // Ends the running session without a record and without asking.
    virtual std::optional<QString> abort() = 0;
    // Shows, un-minimises and raises the window.
    virtual void show() = 0;
    virtual ControlStatus status() const = 0;
};

class RemoteControl final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "io.pestrel.Pestrel.Control")
public:
    explicit RemoteControl(QObject* parent = nullptr);
    ~RemoteControl() override;

    // Exports the object on `connection`; false when the path is taken.
    bool exportOn(QDBusConnection connection);

    // The target takes the calls that waited for it; until then calls wait. `target` outlives this object or is
    // detached first.
    void attach(ControlTarget* target);
    void detach();
    // Call when what the status shows may have changed: StatusChanged goes out when the line differs (and, for the
    // time left alone, when some program follows).
    void statusMayHaveChanged();
    // Whether a program that asked for the status is still on the bus.
    bool followed() const;

    // The interface's methods and signal, named as D-Bus names them on the wire.
    // NOLINTBEGIN(readability-identifier-naming)
public slots:
    Q_SCRIPTABLE void Start(const QString& name);
    Q_SCRIPTABLE void Pause();
    Q_SCRIPTABLE void Resume();
    Q_SCRIPTABLE void Toggle();
    Q_SCRIPTABLE void Skip();
    Q_SCRIPTABLE void Extend(uint minutes);
    Q_SCRIPTABLE void Abort();
    Q_SCRIPTABLE void Show();
    Q_SCRIPTABLE QString Status();

signals:
    Q_SCRIPTABLE void StatusChanged(const QString& status);
    // NOLINTEND(readability-identifier-naming)

private:
    // Runs `command` on the target now, or once it is attached; replies with its refusal as an error.
    void command(std::function<std::optional<QString>(ControlTarget&)> command);
    // Whether the caller is a process of this user; answers AccessDenied when not.
    bool callerAllowed();

    // Notes the caller of Status as a follower until it leaves the bus.
    void noteFollower();

    ControlTarget* target_ = nullptr;
    std::vector<std::function<void()>> waiting_;
    // The status the last StatusChanged carried.
    std::optional<ControlStatus> lastSent_;
    // The followers' unique bus names; told when one leaves.
    QDBusServiceWatcher* followers_ = nullptr;
};

}  // namespace pestrel
