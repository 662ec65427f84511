#include "presence/media_players.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QLoggingCategory>

#include <utility>
#include <vector>

#include "ui/home/session_controller.h"

namespace pestrel {

namespace {

// What happened to each player, for finding out why music did not come back: QT_LOGGING_RULES=pestrel.music.debug=true
Q_LOGGING_CATEGORY(musicLog, "pestrel.music", QtWarningMsg)

const QString kBusService = QStringLiteral("org.freedesktop.DBus");
const QString kBusPath = QStringLiteral("/org/freedesktop/DBus");
const QString kPlayerPrefix = QStringLiteral("org.mpris.MediaPlayer2.");
const QString kPlayerPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kStatus = QStringLiteral("PlaybackStatus");
const QString kPaused = QStringLiteral("Paused");
const QString kPlaying = QStringLiteral("Playing");
// The slot that hears a held player's property changes, with the message for its sender.
const char* const kPropertiesSlot = SLOT(onPropertiesChanged(QString, QVariantMap, QStringList, QDBusMessage));

QDBusMessage busCall(const QString& method, const QVariantList& arguments = {}) {
    QDBusMessage message = QDBusMessage::createMethodCall(kBusService, kBusPath, kBusService, method);
    message.setArguments(arguments);
    return message;
}

QDBusMessage statusCall(const QString& owner) {
    QDBusMessage message =
        QDBusMessage::createMethodCall(owner, kPlayerPath, kPropertiesInterface, QStringLiteral("Get"));
    message << kPlayerInterface << kStatus;
    return message;
}

QDBusMessage playerCall(const QString& owner, const QString& method) {
    return QDBusMessage::createMethodCall(owner, kPlayerPath, kPlayerInterface, method);
}

// The playback status an answer to `statusCall` gives; empty for an error or anything else.
QString statusOf(const QDBusMessage& answer) {
    if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty()) return {};
    return qvariant_cast<QDBusVariant>(answer.arguments().constFirst()).variant().toString();
}

int milliseconds(std::chrono::milliseconds d) {
    return static_cast<int>(d.count());
}

}  // namespace

MediaPlayers::MediaPlayers(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), watcher_(new QDBusServiceWatcher(this)) {
    // Watches only the held players' connections, added as they are paused.
    watcher_->setConnection(bus_);
    watcher_->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    // A held player that leaves the bus is forgotten: its name may later belong to another program.
    connect(watcher_, &QDBusServiceWatcher::serviceUnregistered, this, &MediaPlayers::forget);
}

MediaPlayers::~MediaPlayers() = default;

QStringList MediaPlayers::held() const {
    QStringList names;
    for (const auto& entry : held_) names << entry.second;
    names.sort();
    return names;
}

void MediaPlayers::call(const QDBusMessage& message, std::function<void(const QDBusMessage&)> onAnswer) {
    ++outstanding_;
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(message, milliseconds(kCallTimeout)), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this, pending, onAnswer = std::move(onAnswer)] {
        pending->deleteLater();
        --outstanding_;
        onAnswer(pending->reply());
    });
}

void MediaPlayers::pausePlaying() {
    const int round = ++round_;
    asked_.clear();
    resting_ = true;
    call(busCall(QStringLiteral("ListNames")), [this, round](const QDBusMessage& answer) {
        if (round != round_ || answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty()) return;
        for (const QString& name : answer.arguments().constFirst().toStringList()) {
            if (name.startsWith(kPlayerPrefix)) consider(name, round);
        }
    });
}

void MediaPlayers::consider(const QString& name, int round) {
    call(busCall(QStringLiteral("GetNameOwner"), {name}), [this, name, round](const QDBusMessage& owned) {
        if (round != round_ || owned.type() != QDBusMessage::ReplyMessage || owned.arguments().isEmpty()) return;
        const QString owner = owned.arguments().constFirst().toString();
        // Pestrel's own connection is never a player to pause, should it ever offer one.
        if (owner.isEmpty() || owner == bus_.baseService() || held_.count(owner) != 0) return;
        if (!asked_.insert(owner).second) return;
        call(statusCall(owner), [this, owner, name, round](const QDBusMessage& answer) {
            if (round != round_ || held_.count(owner) != 0 || statusOf(answer) != kPlaying) return;
            hold(owner, name);
            pausing_.insert(owner);
            qCDebug(musicLog) << "pausing" << name << owner;
            call(playerCall(owner, QStringLiteral("Pause")), [this, owner](const QDBusMessage& paused) {
                pausing_.erase(owner);
                // A player that cannot pause is not Pestrel's to play again.
                if (paused.type() != QDBusMessage::ReplyMessage) {
                    qCDebug(musicLog) << "pause refused by" << owner << paused.errorMessage();
                    forget(owner);
                }
            });
        });
    });
}

void MediaPlayers::hold(const QString& owner, const QString& name) {
    if (!held_.emplace(owner, name).second) return;
    // Listening starts before the pause is sent, so the player's every later change is heard.
    bus_.connect(owner, kPlayerPath, kPropertiesInterface, QStringLiteral("PropertiesChanged"), this, kPropertiesSlot);
    watcher_->addWatchedService(owner);
}

void MediaPlayers::forget(const QString& owner) {
    pausing_.erase(owner);
    if (held_.erase(owner) == 0) return;
    qCDebug(musicLog) << "no longer holding" << owner;
    bus_.disconnect(owner, kPlayerPath, kPropertiesInterface, QStringLiteral("PropertiesChanged"), this,
                    kPropertiesSlot);
    watcher_->removeWatchedService(owner);
}

void MediaPlayers::onPropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList&,
                                       const QDBusMessage& message) {
    if (interface != kPlayerInterface || pausing_.count(message.service()) != 0) return;
    const auto status = changed.constFind(kStatus);
    if (status != changed.constEnd()) qCDebug(musicLog) << message.service() << "reports" << status->toString();
    // Playing or stopped is the user's doing (Pestrel's own pause only ever reports "Paused"): from now on the
    // player is the user's, and a later pause by the user stays.
    if (status != changed.constEnd() && status->toString() != kPaused) forget(message.service());
}

std::map<QString, QString> MediaPlayers::releaseAll() {
    ++round_;
    asked_.clear();
    resting_ = false;
    std::map<QString, QString> released = held_;
    for (const auto& entry : released) forget(entry.first);
    return released;
}

void MediaPlayers::resume() {
    qCDebug(musicLog) << "resuming" << held();
    for (const auto& [owner, name] : releaseAll()) {
        // Asked again rather than trusted: a player that reports no changes may have been played meanwhile. A
        // pause still on its way is answered first, as a connection's calls are taken in order.
        call(statusCall(owner), [this, owner = owner, name = name](const QDBusMessage& answer) {
            if (statusOf(answer) != kPaused) {
                qCDebug(musicLog) << owner << "left as it is:" << statusOf(answer) << answer.errorMessage();
                return;
            }
            // A rest that began again meanwhile (a focus window skipped at once) keeps it, still paused by Pestrel.
            if (resting_) {
                hold(owner, name);
            } else {
                call(playerCall(owner, QStringLiteral("Play")), [](const QDBusMessage&) {});
            }
        });
    }
}

void MediaPlayers::resumeNow() {
    qCDebug(musicLog) << "resuming before quitting" << held();
    const std::map<QString, QString> released = releaseAll();
    std::vector<QString> owners;
    owners.reserve(released.size());
    for (const auto& entry : released) owners.push_back(entry.first);
    // Every player is asked at once, and then played at once, so the wait is bounded by the two timeouts.
    std::vector<QDBusPendingCall> asked;
    asked.reserve(owners.size());
    for (const QString& owner : owners) asked.push_back(bus_.asyncCall(statusCall(owner), milliseconds(kQuitTimeout)));
    std::vector<QDBusPendingCall> played;
    played.reserve(owners.size());
    for (std::size_t i = 0; i < owners.size(); ++i) {
        asked[i].waitForFinished();
        const QDBusMessage answer = asked[i].reply();
        if (statusOf(answer) == kPaused) {
            played.push_back(bus_.asyncCall(playerCall(owners[i], QStringLiteral("Play")), milliseconds(kQuitTimeout)));
        } else {
            qCDebug(musicLog) << owners[i] << "left as it is:" << statusOf(answer) << answer.errorMessage();
        }
    }
    for (QDBusPendingCall& pending : played) pending.waitForFinished();
}

// ---------------------------------------------------------------------------------------------------------------

MusicFollower::MusicFollower(SessionController& controller, QDBusConnection bus, QObject* parent)
    : QObject(parent), controller_(controller), players_(std::move(bus)) {
    connect(&controller_.session(), &SessionRunner::segmentBegan, this, &MusicFollower::onSegmentBegan);
    connect(&controller_, &SessionController::changed, this, &MusicFollower::onChanged);
}

MusicFollower::~MusicFollower() {
    players_.resumeNow();
}

void MusicFollower::onSegmentBegan() {
    // Turning the setting on during a rest waits for the next rest: music the user has just chosen to play
    // during this one is not stopped under them.
    if (controller_.segmentKind() == SegmentKind::rest) {
        if (controller_.musicFollowsSegments()) players_.pausePlaying();
    } else {
        players_.resume();
    }
}

void MusicFollower::onChanged() {
    // A session that ends during a rest (aborted, finished, another one loaded) ends the rest too, and turning the
    // setting off asks for the music back. A pause keeps it as it is: the rest is only waiting.
    if (!controller_.isActive() || !controller_.musicFollowsSegments()) players_.resume();
}

}  // namespace pestrel
