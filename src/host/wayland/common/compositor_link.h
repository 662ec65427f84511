#pragma once

// A backend's link over the session bus to a compositor that reports through it (a KWin script, a GNOME Shell
// extension): the compositor's own connection, the only one the backend hears, and Pestrel's well-known name, which
// the compositor's side addresses and answers. The single-instance claim normally holds the name already.

#include "host/window_system.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QString>

#include <functional>
#include <memory>
#include <string>

class QDBusServiceWatcher;
class QObject;

namespace pestrel {

class CompositorLink final {
public:
    explicit CompositorLink(QDBusConnection bus);
    // Stops watching and gives back Pestrel's name when open() took it.
    ~CompositorLink();
    CompositorLink(const CompositorLink&) = delete;
    CompositorLink& operator=(const CompositorLink&) = delete;

    // Finds the connection that owns `service` and makes sure this connection owns Pestrel's name. False, with the
    // reason in `why`, when there is no session bus, `compositor` (its name for people) is not on it, or another
    // program holds Pestrel's name.
    bool open(const char* service, const char* compositor, std::string& why);
    // From now on `left` runs, on `context`'s thread, once `service` has another owner or none: the compositor left.
    void watch(QObject* context, std::function<void()> left);
    void stopWatching();

    // The compositor's unique connection name, once open.
    const QString& owner() const { return owner_; }

private:
    QDBusConnection bus_;
    QString service_;
    QString owner_;
    bool claimedName_ = false;
    std::unique_ptr<QDBusServiceWatcher> watcher_;
};

// Opens a backend that talks to its compositor over the session bus: replies and reports arrive through the event
// loop, so it needs an application object. Null, with the reason in `why`, when there is none or the backend's
// start(why) fails.
template <typename Backend, typename Options>
std::unique_ptr<WindowSystem> openLinkedBackend(Options options, std::string* why) {
    std::string reason;
    std::unique_ptr<Backend> system;
    if (!QCoreApplication::instance()) {
        reason = "needs an application object";
    } else {
        system = std::make_unique<Backend>(std::move(options));
        if (!system->start(reason)) system.reset();
    }
    if (why) *why = reason;
    return system;
}

}  // namespace pestrel
