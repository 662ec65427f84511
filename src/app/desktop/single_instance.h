#pragma once

// One Pestrel per user: the one running owns io.pestrel.Pestrel on the session bus and holds the lock file in the
// data folder. The name lets a second launch reach the first; the lock keeps two programs from writing the same
// files when there is no bus, or when two sessions (two buses) share one data folder.

#include <QDBusConnection>
#include <QLockFile>
#include <QString>

#include <memory>

namespace pestrel {

class RemoteControl;

struct InstanceClaim {
    enum class Outcome {
        claimed,   // this process is Pestrel: it holds `lock` (unless no lock could be made) and the bus name when
                   // `onBus`
        handOff,   // another Pestrel owns the bus name: send it the command line
        lockedOut  // another Pestrel holds the lock and cannot be reached: `message` says so
    };
    Outcome outcome = Outcome::claimed;
    std::unique_ptr<QLockFile> lock;
    bool onBus = false;
    QString message;
};

// The lock file's path in the data folder.
QString instanceLockPath(const QString& dataFolder);

// Exports `control` on `bus` (when connected) before asking for the name, so a second launch that finds the name
// finds the object too; then takes the lock at `lockPath`, creating its folder. A lock left by a process that is
// gone is taken over; an empty path, or a folder where no lock can be made, leaves the bus name alone to decide.
InstanceClaim claimInstance(RemoteControl& control, QDBusConnection bus, const QString& lockPath);

}  // namespace pestrel
