#include "presence/sleep_watch.h"

#include <QDBusConnection>

#include "session/session_runner.h"

namespace pestrel {

namespace {

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString kSignal = QStringLiteral("PrepareForSleep");

}  // namespace

SleepWatch::SleepWatch(SessionRunner& session, QObject* parent) : QObject(parent), session_(session) {
    QDBusConnection bus = QDBusConnection::systemBus();
    // Heard only from the login manager's own connection: Qt follows the owner of the name.
    listening_ =
        bus.isConnected() && bus.connect(kService, kPath, kInterface, kSignal, this, SLOT(onPrepareForSleep(bool)));
}

SleepWatch::~SleepWatch() {
    if (listening_) {
        QDBusConnection::systemBus().disconnect(kService, kPath, kInterface, kSignal, this,
                                                SLOT(onPrepareForSleep(bool)));
    }
}

void SleepWatch::onPrepareForSleep(bool sleeping) {
    // The wake (false) changes nothing: the user resumes by hand.
    if (sleeping) session_.suspendStarting();
}

}  // namespace pestrel
