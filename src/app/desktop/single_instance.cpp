#include "desktop/single_instance.h"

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

    QDir().mkpath(QFileInfo(lockPath).absolutePath());
    auto lock = std::make_unique<QLockFile>(lockPath);
    // Only a lock whose process is gone is stale, however old it is.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        if (claim.onBus) bus.interface()->unregisterService(name);
        claim.outcome = InstanceClaim::Outcome::lockedOut;
        qint64 pid = 0;
        QString host;
        QString application;
        if (lock->error() == QLockFile::LockFailedError && lock->getLockInfo(&pid, &host, &application)) {
            claim.message = QStringLiteral(
                                "Pestrel is already running (process %1 on %2) and cannot be reached "
                                "from here: it uses the same data folder without this session bus")
                                .arg(pid)
                                .arg(host);
        } else {
            claim.message =
                QStringLiteral("Cannot take the lock %1: %2")
                    .arg(lockPath, lock->error() == QLockFile::PermissionError ? QStringLiteral("permission denied")
                                                                               : QStringLiteral("locked"));
        }
        return claim;
    }
    claim.lock = std::move(lock);
    return claim;
}

}  // namespace pestrel
