// Music during a session's rests. Real players (mpv with its MPRIS plug-in, read back with playerctl) go through
// a session on the manual clock, on a private session bus the test starts. Players of the test's own, on the same
// bus, stand in for those that misbehave: one that leaves the bus, one that never answers, one that cannot pause,
// and one on Pestrel's own connection.

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QtTest>

#include <cmath>

#include "presence/desktop_presence.h"
#include "presence/media_players.h"
#include "session/idle_source.h"
#include "support/presence_rig.h"
#include "support/private_bus.h"

using namespace pestrel;
using namespace std::chrono_literals;

namespace {

const QString kPrefix = QStringLiteral("org.mpris.MediaPlayer2.");
const QString kPlayerPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
// Generous for a busy machine: a player that never answers holds a round up for MediaPlayers::kCallTimeout.
constexpr int kWait = 20000;

// A quiet tone of a few seconds as 16-bit mono WAV, for the players to loop.
void writeTone(const QString& path) {
    constexpr int kRate = 8000;
    constexpr int kSamples = kRate * 4;
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + kSamples * 2);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(kRate) << quint32(kRate * 2) << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(kSamples * 2);
    for (int i = 0; i < kSamples; ++i) out << qint16(300 * std::sin(2 * M_PI * 440 * i / kRate));
}

// mpv looping `file`, playing or paused from the start, as a player on the session bus.
class Mpv {
public:
    Mpv(const QString& file, bool paused) {
        QStringList arguments{QStringLiteral("--no-config"),    QStringLiteral("--script=/etc/mpv/scripts/mpris.so"),
                              QStringLiteral("--no-video"),     QStringLiteral("--loop-file=inf"),
                              QStringLiteral("--really-quiet"), QStringLiteral("--ao=pulse,null")};
        if (paused) arguments << QStringLiteral("--pause");
        process_.start(QStringLiteral("mpv"), arguments << file);
    }
    ~Mpv() {
        process_.kill();
        process_.waitForFinished();
    }
    // Its name as playerctl takes it ("mpv", "mpv.instance1234") once it is on the bus, empty before.
    QString instance() const {
        QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
        for (const QString& name : bus->registeredServiceNames().value()) {
            if (name.startsWith(kPrefix) && bus->servicePid(name).value() == process_.processId())
                return name.mid(kPrefix.size());
        }
        return {};
    }
    bool started() { return process_.waitForStarted(5000); }

private:
    QProcess process_;
};

QString playerctl(const QStringList& arguments) {
    QProcess p;
    p.start(QStringLiteral("playerctl"), arguments);
    if (!p.waitForFinished(10000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// What playerctl says of the player `instance`: "Playing", "Paused", or empty while it does not know it.
QString status(const QString& instance) {
    const QString all = playerctl({QStringLiteral("-a"), QStringLiteral("-f"),
                                   QStringLiteral("{{playerInstance}} {{status}}"), QStringLiteral("status")});
    for (const QString& line : all.split(QLatin1Char('\n'))) {
        const QStringList words = line.split(QLatin1Char(' '));
        if (words.size() == 2 && words[0] == instance) return words[1];
    }
    return {};
}

// The presence rig with the music switch as a settings file gives it (absent: an older file) and no away
// detection.
struct Rig : test::PresenceRig {
    explicit Rig(std::optional<bool> music, std::int64_t windows = 2)
        : PresenceRig([&](SessionControllerArgs& args) {
              args.readyWindows = windows;
              args.awayAfterSeconds = 0;
              args.musicFollowsSegments = music;
          }) {}
    void start() {
        controller->startSession();
        host->sink->success(test::frontmost(7, std::string("ed")));
        test::flush();
    }
    // Runs up to the moment `kind` begins, and stops there before any answer from the bus is read.
    void runUntil(SegmentKind kind) {
        while (controller->segmentKind() != kind) {
            QCoreApplication::processEvents();
            clock.advance(200ms);
        }
    }
    MediaPlayers& players() { return presence->music().players(); }
};

// A player of the test's own: plays until paused, answers as `kind` says, and keeps the calls it was sent.
// `lateNews` reports its playing once more just before it takes a pause, as a player that sends its changes late.
class FakePlayer final : public QDBusVirtualObject {
public:
    enum class Kind { plain, silent, cannotPause, lateNews };

    explicit FakePlayer(Kind kind) : kind_(kind) {}

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        calls << message.member();
        if (message.interface() == kPropertiesInterface && message.member() == QLatin1String("Get")) {
            if (kind_ == Kind::silent) return true;  // never answered
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(status))));
        } else if (message.member() == QLatin1String("Pause") && kind_ == Kind::cannotPause) {
            connection.send(message.createErrorReply(QDBusError::NotSupported, QStringLiteral("cannot pause")));
        } else if (message.member() == QLatin1String("Pause") || message.member() == QLatin1String("Play")) {
            if (kind_ == Kind::lateNews && message.member() == QLatin1String("Pause")) report(connection);
            status = message.member() == QLatin1String("Pause") ? QStringLiteral("Paused") : QStringLiteral("Playing");
            report(connection);
            connection.send(message.createReply());
        } else {
            connection.send(message.createErrorReply(QDBusError::UnknownMethod, message.member()));
        }
        return true;
    }
    QString introspect(const QString&) const override { return {}; }

    QString status = QStringLiteral("Playing");
    QStringList calls;

private:
    void report(const QDBusConnection& connection) const {
        QDBusMessage changed =
            QDBusMessage::createSignal(kPlayerPath, kPropertiesInterface, QStringLiteral("PropertiesChanged"));
        changed << kPlayerInterface << QVariantMap{{QStringLiteral("PlaybackStatus"), status}} << QStringList();
        connection.send(changed);
    }

    Kind kind_;
};

// `player` offered under `names` on a connection of its own to the session bus, until `leave`.
class BusPlayer {
public:
    BusPlayer(const QString& connectionName, FakePlayer::Kind kind, const QStringList& names)
        : name_(connectionName), player(kind) {
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name_);
        bus.registerVirtualObject(kPlayerPath, &player);
        for (const QString& name : names) bus.registerService(kPrefix + name);
    }
    ~BusPlayer() { leave(); }
    void leave() {
        QDBusConnection(name_).unregisterObject(kPlayerPath);
        QDBusConnection::disconnectFromBus(name_);
    }

private:
    QString name_;

public:
    FakePlayer player;
};

}  // namespace

class TestMediaPlayers : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void playersFollowTheSegments();
    void endOfTheRestPlaysAgain_data();
    void endOfTheRestPlaysAgain();
    void playersThatMisbehaveAreSkipped();
    void switchedOffLeavesPlayersAlone();
    void restRightAfterARestKeepsTheMusicPaused();

private:
    std::unique_ptr<test::PrivateSessionBus> bus_;
    QTemporaryDir files_;
    QString tone_;
};

void TestMediaPlayers::initTestCase() {
    // A bus of this test's own, so no player of the desktop is paused and only this test's players are seen.
    bus_ = std::make_unique<test::PrivateSessionBus>();
    QVERIFY(!bus_->address().isEmpty());
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus_->address().toUtf8());
    QVERIFY(QDBusConnection::sessionBus().isConnected());
    QVERIFY2(QFile::exists(QStringLiteral("/etc/mpv/scripts/mpris.so")), "mpv-mpris missing: scripts/install-deps");
    tone_ = files_.filePath(QStringLiteral("tone.wav"));
    writeTone(tone_);
}

void TestMediaPlayers::cleanupTestCase() {
    bus_.reset();
}

void TestMediaPlayers::playersFollowTheSegments() {
    // `first` is started alone, so it takes the plain name; the others get instance names.
    Mpv first(tone_, false);
    QVERIFY(first.started());
    QTRY_VERIFY_WITH_TIMEOUT(!first.instance().isEmpty(), kWait);
    Mpv pausedByUser(tone_, true);
    Mpv second(tone_, false);
    QVERIFY(pausedByUser.started() && second.started());
    QTRY_VERIFY_WITH_TIMEOUT(!pausedByUser.instance().isEmpty() && !second.instance().isEmpty(), kWait);
    const QString a = first.instance();
    const QString b = pausedByUser.instance();
    const QString c = second.instance();
    QTRY_COMPARE_WITH_TIMEOUT(status(a), QStringLiteral("Playing"), kWait);
    QTRY_COMPARE_WITH_TIMEOUT(status(b), QStringLiteral("Paused"), kWait);
    QTRY_COMPARE_WITH_TIMEOUT(status(c), QStringLiteral("Playing"), kWait);

    Rig r(true);
    r.start();
    QCOMPARE(r.controller->segmentKind(), SegmentKind::focus);
    QVERIFY(r.players().settled());
    QCOMPARE(status(a), QStringLiteral("Playing"));

    // The rest pauses what plays; the player the user had paused is not Pestrel's.
    r.run(90s);
    QCOMPARE(r.controller->segmentKind(), SegmentKind::rest);
    QTRY_COMPARE_WITH_TIMEOUT(status(a), QStringLiteral("Paused"), kWait);
    QTRY_COMPARE_WITH_TIMEOUT(status(c), QStringLiteral("Paused"), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(r.players().settled(), kWait);
    QCOMPARE(r.players().held(), QStringList({kPrefix + a, kPrefix + c}));
    QCOMPARE(status(b), QStringLiteral("Paused"));

    // The user plays `second` during the rest and pauses it again: it is the user's now.
    QVERIFY(playerctl({QStringLiteral("-p"), c, QStringLiteral("play")}).isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(status(c), QStringLiteral("Playing"), kWait);
    QTRY_COMPARE_WITH_TIMEOUT(r.players().held(), QStringList({kPrefix + a}), kWait);
    QVERIFY(playerctl({QStringLiteral("-p"), c, QStringLiteral("pause")}).isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(status(c), QStringLiteral("Paused"), kWait);

    // The next focus window plays again only what Pestrel paused.
    r.run(30s);
    QCOMPARE(r.controller->segmentKind(), SegmentKind::focus);
    QTRY_COMPARE_WITH_TIMEOUT(status(a), QStringLiteral("Playing"), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(r.players().settled(), kWait);
    QVERIFY(r.players().held().isEmpty());
    QCOMPARE(status(b), QStringLiteral("Paused"));
    QCOMPARE(status(c), QStringLiteral("Paused"));
}

void TestMediaPlayers::endOfTheRestPlaysAgain_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("skipped") << "skip";
    QTest::newRow("aborted") << "abort";
    QTest::newRow("switched off") << "off";
    // Quitting waits for the players' answers: the music plays again though Pestrel is gone.
    QTest::newRow("quit") << "quit";
}

void TestMediaPlayers::endOfTheRestPlaysAgain() {
    QFETCH(QString, how);
    Mpv music(tone_, false);
    QVERIFY(music.started());
    QTRY_VERIFY_WITH_TIMEOUT(!music.instance().isEmpty(), kWait);
    const QString name = music.instance();
    QTRY_COMPARE_WITH_TIMEOUT(status(name), QStringLiteral("Playing"), kWait);

    Rig r(true);
    r.start();
    r.run(90s);
    QCOMPARE(r.controller->segmentKind(), SegmentKind::rest);
    QTRY_COMPARE_WITH_TIMEOUT(status(name), QStringLiteral("Paused"), kWait);
    QTRY_COMPARE_WITH_TIMEOUT(r.players().held(), QStringList({kPrefix + name}), kWait);

    if (how == QLatin1String("skip")) {
        r.controller->skip();
        QCOMPARE(r.controller->segmentKind(), SegmentKind::focus);
    } else if (how == QLatin1String("abort")) {
        r.controller->session().abort();
        QCOMPARE(r.controller->engineState(), EngineState::aborted);
    } else if (how == QLatin1String("off")) {
        r.controller->setMusicFollowsSegments(false);
    } else {
        r.presence.reset();
    }
    QTRY_COMPARE_WITH_TIMEOUT(status(name), QStringLiteral("Playing"), kWait);
    if (r.presence) QVERIFY(r.players().held().isEmpty());
}

void TestMediaPlayers::playersThatMisbehaveAreSkipped() {
    BusPlayer plain(QStringLiteral("plain"), FakePlayer::Kind::plain,
                    {QStringLiteral("plain"), QStringLiteral("plain.instance2")});
    BusPlayer leaving(QStringLiteral("leaving"), FakePlayer::Kind::plain, {QStringLiteral("leaving")});
    BusPlayer silent(QStringLiteral("silent"), FakePlayer::Kind::silent, {QStringLiteral("silent")});
    BusPlayer stubborn(QStringLiteral("stubborn"), FakePlayer::Kind::cannotPause, {QStringLiteral("stubborn")});
    BusPlayer late(QStringLiteral("late"), FakePlayer::Kind::lateNews, {QStringLiteral("late")});
    // A player on Pestrel's own connection, as the program would offer one.
    FakePlayer own(FakePlayer::Kind::plain);
    QDBusConnection pestrel = QDBusConnection::sessionBus();
    QVERIFY(pestrel.registerVirtualObject(kPlayerPath, &own));
    QVERIFY(pestrel.registerService(kPrefix + QStringLiteral("pestrel")));

    MediaPlayers players(pestrel);
    players.pausePlaying();
    QTRY_VERIFY_WITH_TIMEOUT(players.settled(), kWait);
    // A player under two names is asked and paused once.
    QCOMPARE(plain.player.calls, QStringList({"Get", "Pause"}));
    QCOMPARE(plain.player.status, QStringLiteral("Paused"));
    QCOMPARE(leaving.player.status, QStringLiteral("Paused"));
    QCOMPARE(silent.player.calls, QStringList({"Get"}));
    QCOMPARE(stubborn.player.calls, QStringList({"Get", "Pause"}));
    QVERIFY(own.calls.isEmpty());
    // Its playing reported before it answered the pause is old news: it stays held.
    QCOMPARE(late.player.status, QStringLiteral("Paused"));
    QCOMPARE(players.held().size(), 3);
    QVERIFY(players.held().contains(kPrefix + QStringLiteral("leaving")));
    QVERIFY(players.held().contains(kPrefix + QStringLiteral("late")));

    leaving.leave();
    QTRY_COMPARE_WITH_TIMEOUT(players.held().size(), 2, kWait);
    QVERIFY(!players.held().contains(kPrefix + QStringLiteral("leaving")));

    players.resume();
    QVERIFY(players.held().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(players.settled(), kWait);
    QCOMPARE(plain.player.calls, QStringList({"Get", "Pause", "Get", "Play"}));
    QCOMPARE(plain.player.status, QStringLiteral("Playing"));
    QCOMPARE(late.player.status, QStringLiteral("Playing"));
    QCOMPARE(silent.player.calls, QStringList({"Get"}));
    QCOMPARE(stubborn.player.calls, QStringList({"Get", "Pause"}));
    QVERIFY(own.calls.isEmpty());

    pestrel.unregisterService(kPrefix + QStringLiteral("pestrel"));
    pestrel.unregisterObject(kPlayerPath);
}

void TestMediaPlayers::switchedOffLeavesPlayersAlone() {
    BusPlayer plain(QStringLiteral("plain"), FakePlayer::Kind::plain, {QStringLiteral("plain")});
    Rig r(std::nullopt, 3);  // an older settings file: off
    QVERIFY(!r.controller->musicFollowsSegments());
    r.start();
    r.runUntil(SegmentKind::rest);
    // Nothing was asked: a call made as the rest began would still wait for its answer.
    QVERIFY(r.players().settled());
    // Turned on during a rest, it waits for the next one.
    r.controller->setMusicFollowsSegments(true);
    r.runUntil(SegmentKind::focus);
    r.runUntil(SegmentKind::rest);
    QTRY_COMPARE_WITH_TIMEOUT(plain.player.status, QStringLiteral("Paused"), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(r.players().settled(), kWait);
    // Asked and paused once: nothing came before this rest.
    QCOMPARE(plain.player.calls, QStringList({"Get", "Pause"}));
}

void TestMediaPlayers::restRightAfterARestKeepsTheMusicPaused() {
    BusPlayer plain(QStringLiteral("plain"), FakePlayer::Kind::plain, {QStringLiteral("plain")});
    MediaPlayers players(QDBusConnection::sessionBus());
    players.pausePlaying();
    QTRY_VERIFY_WITH_TIMEOUT(players.settled(), kWait);
    QCOMPARE(plain.player.status, QStringLiteral("Paused"));

    // A focus window skipped at once: the next rest begins before the player has answered the resume.
    players.resume();
    players.pausePlaying();
    QTRY_VERIFY_WITH_TIMEOUT(players.settled(), kWait);
    QCOMPARE(plain.player.status, QStringLiteral("Paused"));
    QVERIFY(!plain.player.calls.contains(QStringLiteral("Play")));
    QCOMPARE(players.held(), QStringList({kPrefix + QStringLiteral("plain")}));

    players.resume();
    QTRY_VERIFY_WITH_TIMEOUT(players.settled(), kWait);
    QCOMPARE(plain.player.status, QStringLiteral("Playing"));
}

QTEST_MAIN(TestMediaPlayers)
#include "tst_media_players.moc"
