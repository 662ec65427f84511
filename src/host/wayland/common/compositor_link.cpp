/*
 * Ties a backend to its compositor's bus connection. open() records the unique name that owns the
 * compositor's service and secures Pestrel's name. watch() then reports when that owner changes.
 * The destructor gives the name back only when open() registered it.
 */
#include "host/wayland/common/compositor_link.h"

#include "toolkit/core/app_id.h"

#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>

namespace pestrel {

CompositorLink::CompositorLink(QDBusConnection bus) : bus_(std::move(bus)) {}

CompositorLink::~CompositorLink() {
    stopWatching();
    // claimedName_ is set only after a successful registerService, so a name held by the
    // single-instance claim is left alone.
    if (claimedName_) bus_.interface()->unregisterService(QString::fromLatin1(kAppId));
}

bool CompositorLink::open(const char* service, const char* compositor, std::string& why) {
    if (!bus_.isConnected()) {
        why = "no session bus";
        return false;
    }
    service_ = QString::fromLatin1(service);
    const QDBusReply<QString> owner = bus_.interface()->serviceOwner(service_);
    if (!owner.isValid() || owner.value().isEmpty()) {
        why = std::string(compositor) + " is not on the session bus";
        return false;
    }
    // The unique name is kept so that watch() can tell the same connection apart from a successor.
    owner_ = owner.value();

    const QString name = QString::fromLatin1(kAppId);
    const QDBusReply<QString> nameOwner = bus_.interface()->serviceOwner(name);
    if (nameOwner.isValid() && nameOwner.value() == bus_.baseService()) return true;
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus_.interface()->registerService(
        name, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered) {
        why = "another program owns " + std::string(kAppId) + " on the session bus";
        return false;
    }
    claimedName_ = true;
    return true;
}

void CompositorLink::watch(QObject* context, std::function<void()> left) {
    watcher_ = std::make_unique<QDBusServiceWatcher>(service_, bus_, QDBusServiceWatcher::WatchForOwnerChange);
    QObject::connect(watcher_.get(), &QDBusServiceWatcher::serviceOwnerChanged, context,
                     [this, left = std::move(left)](const QString&, const QString&, const QString& newOwner) {
                         // An empty newOwner means the service vanished, and any other name is a
                         // new connection; both count as the compositor leaving.
                         if (newOwner != owner_) left();
                     });
}

void CompositorLink::stopWatching() {
    // Destroying the watcher also drops its connection to the lambda, so left() cannot run after
    // this.
    watcher_.reset();
}

}  // namespace pestrel
