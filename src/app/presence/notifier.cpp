#include "presence/notifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>
#include <QVariantMap>

#include "toolkit/core/app_id.h"

namespace pestrel {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

QDBusMessage method(const QString& name) {
    return QDBusMessage::createMethodCall(kService, kPath, kInterface, name);
}

}  // namespace

DesktopNotifier::DesktopNotifier(QObject* parent) : QObject(parent) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                SLOT(onActionInvoked(uint, QString)));
    bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this, SLOT(onClosed(uint, uint)));
    // Services that draw no buttons are sent no actions; until the answer comes, actions are offered.
    // Asked only of a service already running: a question must not start a daemon that has nothing to show.
    QDBusMessage capabilities = method(QStringLiteral("GetCapabilities"));
    capabilities.setAutoStartService(false);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(capabilities), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        const QDBusPendingReply<QStringList> reply = *w;
        if (reply.isValid()) {
            actionsSupported_ = reply.value().contains(QStringLiteral("actions"));
            bodyMarkup_ = reply.value().contains(QStringLiteral("body-markup"));
        }
        w->deleteLater();
    });
}

void DesktopNotifier::notify(const QString& summary, const QString& body, const std::vector<Action>& actions,
                             bool urgent) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    QStringList actionList;
    if (actionsSupported_) {
        for (const Action& action : actions) actionList << action.key << action.label;
    }
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QString::fromLatin1(kAppId));
    hints.insert(QStringLiteral("category"), QStringLiteral("x-pestrel.session"));
    if (urgent) hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar{2}));
    QDBusMessage call = method(QStringLiteral("Notify"));
    // A service that reads markup in the body would take a session or window name that looks like markup for it.
    const QString shownBody = bodyMarkup_ ? body.toHtmlEscaped() : body;
    call << QStringLiteral("Pestrel") << current_ << QString::fromLatin1(kAppId) << summary << shownBody << actionList
         << hints << -1;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        const QDBusPendingReply<uint> reply = *w;
        if (reply.isValid()) current_ = reply.value();
        w->deleteLater();
    });
}

void DesktopNotifier::withdraw() {
    if (current_ == 0) return;
    QDBusMessage call = method(QStringLiteral("CloseNotification"));
    call << current_;
    QDBusConnection::sessionBus().asyncCall(call);
    current_ = 0;
}

void DesktopNotifier::onActionInvoked(uint id, const QString& key) {
    // The service broadcasts every application's actions: only Pestrel's current notification counts.
    if (id == 0 || id != current_) return;
    emit actionInvoked(key);
}

void DesktopNotifier::onClosed(uint id, uint) {
    if (id == current_) current_ = 0;
}

}  // namespace pestrel
