/*
 * Makes sure this connection holds Pestrel's well-known bus name, and asks the bus daemon for it
 * only when another connection, or none, owns it.
 */
#include "host/wayland/common/bus_name.h"

#include "toolkit/core/app_id.h"

#include <QDBusConnectionInterface>

namespace pestrel {

bool holdPestrelBusName(QDBusConnection& bus, bool& claimed, std::string& why) {
    claimed = false;
    const QString name = QString::fromLatin1(kAppId);
    const QDBusReply<QString> owner = bus.interface()->serviceOwner(name);
    // The name is already ours, so `claimed` stays false and the caller has nothing to give back.
    if (owner.isValid() && owner.value() == bus.baseService()) return true;
    // The request fails at once instead of waiting in the queue, and it keeps other programs from
    // taking the name over later.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus.interface()->registerService(
        name, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered) {
        why = "another program owns " + std::string(kAppId) + " on the session bus";
        return false;
    }
    claimed = true;
    return true;
}

}  // namespace pestrel
