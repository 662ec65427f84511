#include "desktop/single_instance.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFileInfo>

#include "desktop/remote_control.h"
#include "toolkit/core/app_id.h"

namespace pestrel {

QString instanceLockPath(const QString& dataFolder) {
    return QDir(dataFolder).filePath(QStringLiteral("pestrel.lock"));
}

InstanceClaim claimInstance(RemoteControl& control, QDBusConnection bus, const QString& lockPath) {
    InstanceClaim claim;
    const QString name = QString::fromLatin1(kAppId);
    if (bus.isConnected() && control.exportOn(bus)) {
        const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus.interface()->registerService(
            name, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
        if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
            claim.onBus = true;
        } else if (reply.isValid()) {
            claim.outcome = InstanceClaim::Outcome::handOff;
            return claim;
        }
        // A bus that refuses the request outright leaves the lock to do the job.
    }

    // Without a data folder there is nothing to write twice; the store reports its own failures.
    if (lockPath.isEmpty()) return claim;
    QDir().mkpath(QFileInfo(lockPath).absolutePath());
    auto lock = std::make_unique<QLockFile>(lockPath);
    // Only a lock whose process is gone is stale, however old it is.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        // A folder that cannot hold the lock cannot hold the settings either: Pestrel runs, as it did before there
        // was a lock, and the store reports what fails.
        if (lock->error() != QLockFile::LockFailedError) return claim;
        if (claim.onBus) bus.interface()->unregisterService(name);
        claim.outcome = InstanceClaim::Outcome::lockedOut;
        qint64 pid = 0;
        QString host;
        QString application;
        // The holder may still be writing its details.
        if (lock->getLockInfo(&pid, &host, &application)) {
            //: %1 is a process id, %2 the name of the computer it runs on.
            claim.message = QCoreApplication::translate("SingleInstance",
                                                        "Pestrel is already running (process %1 on %2) with the same "
                                                        "data folder, out of reach of this session's bus, so it "
                                                        "cannot be shown from here")
                                .arg(pid)
                                .arg(host);
        } else {
            claim.message = QCoreApplication::translate("SingleInstance",
                                                        "Pestrel is already running with the same data folder, out of "
                                                        "reach of this session's bus, so it cannot be shown from here");
        }
        return claim;
    }
    claim.lock = std::move(lock);
    return claim;
}

}  // namespace pestrel
