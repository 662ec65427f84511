#pragma once

// The music players of the session bus (every `org.mpris.MediaPlayer2.*` name) paused while a rest runs.
//
// `MediaPlayers` pauses the players that are playing and remembers them; resuming plays again exactly those that
// are still paused as Pestrel left them. A player the user plays (or stops) in the meantime is the user's again
// and left alone, even when the user pauses it once more; a player that leaves the bus is forgotten. Every call
// is asynchronous and given up after `kCallTimeout`, so a player that does not answer is skipped and the window
// never waits for one. Pestrel's own connection is never asked, so Pestrel never pauses itself.
//
// `MusicFollower` drives it from the session: a rest pauses, the next focus window (or the end of the session)
// resumes, when the "musicFollowsSegments" setting is on.

#include <QDBusConnection>
#include <QObject>
#include <QStringList>

#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <vector>

class QDBusMessage;
class QDBusServiceWatcher;

namespace pestrel {

class SessionController;

class MediaPlayers final : public QObject {
    Q_OBJECT
public:
    // How long a player may take to answer a call before it is skipped.
    static constexpr std::chrono::milliseconds kCallTimeout{2000};
    // The same, for the resume that quitting waits for.
    static constexpr std::chrono::milliseconds kQuitTimeout{1000};

    explicit MediaPlayers(QDBusConnection bus, QObject* parent = nullptr);
    ~MediaPlayers() override;

    // Pauses every player that is playing now and holds it. Players already held stay held.
    void pausePlaying();
    // Plays again each held player that is still paused and holds none any more; a pause still under way is
    // given up.
    void resume();
    // As `resume`, but waits for the players' answers, at most about twice `kQuitTimeout`: for quitting, after
    // which no answer would be read.
    void resumeNow();

    // The bus names of the players held paused, in order.
    QStringList held() const;
    // Whether no call is waiting for its answer.
    bool settled() const { return outstanding_ == 0; }

private slots:
    void onPropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated,
                             const QDBusMessage& message);

private:
    // Sends `message` and hands the answer (an error on failure or timeout) to `onAnswer`.
    void call(const QDBusMessage& message, std::function<void(const QDBusMessage&)> onAnswer);
    // Asks who owns the player name `name`, then whether it plays, and pauses it if it does; all within `round`.
    void consider(const QString& name, int round);
    void hold(const QString& owner, const QString& name);
    void forget(const QString& owner);
    // Starts a new round, ends the rest and forgets every held player; those it held, as `held_` had them.
    std::map<QString, QString> releaseAll();

    QDBusConnection bus_;
    QDBusServiceWatcher* watcher_;
    // Held players by the unique bus name of their connection, with the name they were found under.
    std::map<QString, QString> held_;
    // Held players whose answer to Pestrel's pause has not come yet: what they report meanwhile predates it.
    std::set<QString> pausing_;
    // The connections asked in the current round, so a player with two names is asked once.
    std::set<QString> asked_;
    // Each pause and resume starts a new round; answers to an older round's questions are ignored.
    int round_ = 0;
    int outstanding_ = 0;
    bool resting_ = false;  // from `pausePlaying` to the next resume
};

class MusicFollower final : public QObject {
    Q_OBJECT
public:
    // `controller` outlives the follower.
    explicit MusicFollower(SessionController& controller, QDBusConnection bus = QDBusConnection::sessionBus(),
                           QObject* parent = nullptr);
    // Quitting during a rest plays the music Pestrel paused again.
    ~MusicFollower() override;

    MediaPlayers& players() { return players_; }

private:
    void onSegmentBegan();
    void onChanged();

    SessionController& controller_;
    MediaPlayers players_;
};

}  // namespace pestrel
