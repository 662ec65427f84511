#include "presence/do_not_disturb.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantMap>

#include <utility>

#include "store/file_ops.h"
#include "toolkit/core/app_id.h"

namespace pestrel {

namespace {

// Long enough for a busy desktop, short enough that a segment change is never held up for long by one that hangs.
constexpr int kReplyTimeoutMs = 2000;
// A state file is a few dozen bytes; anything much larger is not one.
constexpr qint64 kMaxStateFileBytes = 4096;

const QString kNotificationsService = QStringLiteral("org.freedesktop.Notifications");
const QString kNotificationsPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// Taken by value: a connection is a handle, and calling is not const.
QDBusMessage callAndWait(QDBusConnection bus, const QDBusMessage& call) {
    return bus.call(call, QDBus::Block, kReplyTimeoutMs);
}

bool succeeded(const QDBusMessage& reply) {
    return reply.type() == QDBusMessage::ReplyMessage;
}

// Plasma: an inhibition of notifications that lasts until it is lifted or Pestrel's bus connection ends, so a
// killed Pestrel leaves nothing behind.
class PlasmaDoNotDisturb final : public DoNotDisturbBackend {
public:
    explicit PlasmaDoNotDisturb(QDBusConnection bus) : bus_(std::move(bus)) {}
    ~PlasmaDoNotDisturb() override {
        if (cookie_ != 0) set(false);
    }

    // Whether the service offers inhibitions at all (older ones, and other services by the same name, do not).
    bool answers() const {
        const QDBusMessage reply =
            callAndWait(bus_, QDBusMessage::createMethodCall(kNotificationsService, kNotificationsPath,
                                                             QStringLiteral("org.freedesktop.DBus.Introspectable"),
                                                             QStringLiteral("Introspect")));
        return succeeded(reply) &&
               reply.arguments().value(0).toString().contains(QLatin1String("<method name=\"Inhibit\">"));
    }

    QString name() const override { return QStringLiteral("plasma"); }
    bool outlivesPestrel() const override { return false; }
    std::optional<bool> isOn() override { return cookie_ != 0; }
    bool set(bool on) override {
        if (on == (cookie_ != 0)) return true;
        if (on) {
            QDBusMessage call = method(QStringLiteral("Inhibit"));
            //: Why notifications are held back, as Plasma shows it beside Pestrel's name.
            call << QString::fromLatin1(kAppId) << DoNotDisturb::tr("Focus") << QVariantMap();
            const QDBusMessage reply = callAndWait(bus_, call);
            if (!succeeded(reply)) return false;
            cookie_ = reply.arguments().value(0).toUInt();
            return cookie_ != 0;
        }
        QDBusMessage call = method(QStringLiteral("UnInhibit"));
        call << std::exchange(cookie_, 0u);
        return succeeded(callAndWait(bus_, call));
    }

private:
    static QDBusMessage method(const QString& member) {
        return QDBusMessage::createMethodCall(kNotificationsService, kNotificationsPath, kNotificationsService, member);
    }

    QDBusConnection bus_;
    uint cookie_ = 0;
};

// dunst: its "paused" property, which holds notifications back until it is false again.
class DunstDoNotDisturb final : public DoNotDisturbBackend {
public:
    explicit DunstDoNotDisturb(QDBusConnection bus) : bus_(std::move(bus)) {}

    QString name() const override { return QStringLiteral("dunst"); }
    std::optional<bool> isOn() override {
        QDBusMessage call = property(QStringLiteral("Get"));
        call << kInterface << kProperty;
        const QDBusMessage reply = callAndWait(bus_, call);
        if (!succeeded(reply)) return std::nullopt;
        const QVariant value = reply.arguments().value(0).value<QDBusVariant>().variant();
        if (value.typeId() != QMetaType::Bool) return std::nullopt;
        return value.toBool();
    }
    bool set(bool on) override {
        QDBusMessage call = property(QStringLiteral("Set"));
        call << kInterface << kProperty << QVariant::fromValue(QDBusVariant(on));
        return succeeded(callAndWait(bus_, call));
    }

private:
    static inline const QString kInterface = QStringLiteral("org.dunstproject.cmd0");
    static inline const QString kProperty = QStringLiteral("paused");

    static QDBusMessage property(const QString& member) {
        return QDBusMessage::createMethodCall(kNotificationsService, kNotificationsPath, kPropertiesInterface, member);
    }

    QDBusConnection bus_;
};

// xfce4-notifyd: its "/do-not-disturb" property in xfconf, the Xfce settings store; a property never set is off.
class XfceDoNotDisturb final : public DoNotDisturbBackend {
public:
    explicit XfceDoNotDisturb(QDBusConnection bus) : bus_(std::move(bus)) {}

    QString name() const override { return QStringLiteral("xfce"); }
    std::optional<bool> isOn() override {
        QDBusMessage call = method(QStringLiteral("GetProperty"));
        call << kChannel << kProperty;
        const QDBusMessage reply = callAndWait(bus_, call);
        if (reply.type() == QDBusMessage::ErrorMessage &&
            reply.errorName() == QLatin1String("org.xfce.Xfconf.Error.PropertyNotFound"))
            return false;
        if (!succeeded(reply)) return std::nullopt;
        const QVariant value = reply.arguments().value(0).value<QDBusVariant>().variant();
        if (value.typeId() != QMetaType::Bool) return std::nullopt;
        return value.toBool();
    }
    bool set(bool on) override {
        QDBusMessage call = method(QStringLiteral("SetProperty"));
        call << kChannel << kProperty << QVariant::fromValue(QDBusVariant(on));
        return succeeded(callAndWait(bus_, call));
    }

private:
    static inline const QString kChannel = QStringLiteral("xfce4-notifyd");
    static inline const QString kProperty = QStringLiteral("/do-not-disturb");

    static QDBusMessage method(const QString& member) {
        return QDBusMessage::createMethodCall(QStringLiteral("org.xfce.Xfconf"), QStringLiteral("/org/xfce/Xfconf"),
                                              QStringLiteral("org.xfce.Xfconf"), member);
    }

    QDBusConnection bus_;
};

// The backend's name for a notification service that calls itself `server` (vendor `vendor`); empty: none.
QString backendNameOf(const QString& server, const QString& vendor) {
    const auto has = [](const QString& text, const char* word) {
        return text.contains(QLatin1String(word), Qt::CaseInsensitive);
    };
    if (has(server, "gnome")) return QStringLiteral("gnome");
    if (has(server, "plasma") || has(vendor, "kde")) return QStringLiteral("plasma");
    if (has(server, "dunst")) return QStringLiteral("dunst");
    if (has(server, "xfce")) return QStringLiteral("xfce");
    return {};
}

struct LeftState {
    QString backend;
    bool before = false;
};

// The state file's content, or nothing when it is damaged: not a small regular file holding
// {"backend": name, "before": bool}.
std::optional<LeftState> readLeftState(const QString& path) {
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile() || info.size() > kMaxStateFileBytes) return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(file.read(kMaxStateFileBytes));
    const QJsonObject object = document.object();
    const QJsonValue backend = object.value(QLatin1String("backend"));
    const QJsonValue before = object.value(QLatin1String("before"));
    if (!document.isObject() || !backend.isString() || !before.isBool()) return std::nullopt;
    return LeftState{backend.toString(), before.toBool()};
}

}  // namespace

std::unique_ptr<DoNotDisturbBackend> makeDoNotDisturbBackend(const QString& name, const QDBusConnection& bus) {
    if (name == QLatin1String("gnome")) return makeGnomeDoNotDisturb();
    if (name == QLatin1String("plasma")) {
        auto plasma = std::make_unique<PlasmaDoNotDisturb>(bus);
        return plasma->answers() ? std::move(plasma) : nullptr;
    }
    std::unique_ptr<DoNotDisturbBackend> backend;
    if (name == QLatin1String("dunst")) backend = std::make_unique<DunstDoNotDisturb>(bus);
    if (name == QLatin1String("xfce")) backend = std::make_unique<XfceDoNotDisturb>(bus);
    // A switch that can be read can be turned.
    if (backend && !backend->isOn()) backend.reset();
    return backend;
}

std::unique_ptr<DoNotDisturbBackend> detectDoNotDisturbBackend(const QDBusConnection& bus) {
    if (!bus.isConnected()) return nullptr;
    QDBusMessage call = QDBusMessage::createMethodCall(kNotificationsService, kNotificationsPath, kNotificationsService,
                                                       QStringLiteral("GetServerInformation"));
    // A service that is not running shows no notifications now, and has nothing to hold back.
    call.setAutoStartService(false);
    const QDBusMessage reply = callAndWait(bus, call);
    if (!succeeded(reply)) return nullptr;
    const QString name = backendNameOf(reply.arguments().value(0).toString(), reply.arguments().value(1).toString());
    return name.isEmpty() ? nullptr : makeDoNotDisturbBackend(name, bus);
}

DoNotDisturb::DoNotDisturb(QString stateFolder, QDBusConnection bus, QObject* parent)
    : QObject(parent), stateFolder_(std::move(stateFolder)), bus_(std::move(bus)) {}

DoNotDisturb::~DoNotDisturb() {
    release();
}

QString DoNotDisturb::statePath() const {
    return stateFolder_.isEmpty() ? QString() : QDir(stateFolder_).filePath(QString::fromLatin1(kStateFileName));
}

void DoNotDisturb::detect() {
    if (detected_) return;
    detected_ = true;
    backend_ = detectDoNotDisturbBackend(bus_);
    restoreLeftState();
    emit availabilityKnown(backend_ != nullptr);
}

bool DoNotDisturb::available() {
    detect();
    return backend_ != nullptr;
}

void DoNotDisturb::restoreLeftState() {
    const QString path = statePath();
    if (path.isEmpty()) return;
    removeInterruptedWrites(path.toStdString());
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) return;
    if (const std::optional<LeftState> left = readLeftState(path)) {
        std::unique_ptr<DoNotDisturbBackend> other;
        DoNotDisturbBackend* backend = backend_.get();
        if (!backend || backend->name() != left->backend) {
            // Left by a session of another desktop whose switch may still answer (GNOME's setting always does).
            other = makeDoNotDisturbBackend(left->backend, bus_);
            backend = other.get();
        }
        // Kept for a later start when the switch cannot be reached now: it may still be on.
        if (backend && backend->set(left->before)) removeState();
        return;
    }
    // What was there before is lost: notifications shown is the state that hides nothing from the user.
    if (!backend_) return;
    if (!backend_->outlivesPestrel() || backend_->set(false)) removeState();
}

bool DoNotDisturb::writeState(bool before) {
    const QString path = statePath();
    if (path.isEmpty()) return false;
    const QJsonObject object{{QStringLiteral("backend"), backend_->name()}, {QStringLiteral("before"), before}};
    const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Compact);
    return !writeFileAtomically(path.toStdString(), std::string_view(bytes.constData(), bytes.size()),
                                NewFileAccess::owner);
}

void DoNotDisturb::removeState() {
    const QString path = statePath();
    if (!path.isEmpty()) systemFileOps().remove(QFile::encodeName(path).constData());
}

void DoNotDisturb::hold(bool wanted) {
    if (wanted == wanted_) return;
    wanted_ = wanted;
    if (!wanted) {
        release();
        return;
    }
    // A session that had no service at start may have one now (a notification daemon started later).
    if (detected_ && !backend_) detected_ = false;
    detect();
    if (!backend_) return;
    if (backend_->outlivesPestrel()) {
        const std::optional<bool> before = backend_->isOn();
        // Changed only with a way back on disk.
        if (!before || !writeState(*before)) return;
        if (!backend_->set(true)) {
            removeState();
            return;
        }
        before_ = *before;
    } else if (!backend_->set(true)) {
        return;
    }
    holding_ = true;
}

void DoNotDisturb::release() {
    if (!std::exchange(holding_, false) || !backend_) return;
    if (!backend_->outlivesPestrel()) {
        backend_->set(false);
        return;
    }
    // What was there before Pestrel took it comes back, even when the user turned the switch meanwhile: Pestrel
    // cannot tell a change the user meant to keep from one made for this focus window only.
    if (backend_->set(before_)) {
        removeState();
    } else {
        // The file stays, so the next start puts it back.
        qWarning("Pestrel: could not turn the desktop's do-not-disturb back");
    }
}

}  // namespace pestrel
