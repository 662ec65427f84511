// AudioService against recording fake players and a manual clock: effective volumes, the commands each
// operation sends and their order, previews and their stop timer, shared phrase bags, failures.

#include <QPromise>
#include <QtTest>

#include <deque>

#include "audio/audio_service.h"
#include "support/fake_clock.h"
#include "support/recording_player.h"
#include "toolkit/playback/audio_playback.h"

using namespace pestrel;

namespace {

// Holds what every test here builds: the log the fake players write their commands to, the manual
// clock the service's timers run on, and the service itself. Constructing it already logs "tick
// loop" (checked in commandOrder), so most tests take the log once before acting.
struct Fixture {
    test::CommandLog log;
    test::FakeClock clock;
    std::unique_ptr<AudioService> service;

    // The seed fixes the phrase and effect draws; phrasesAndPreviewsShareTheBags builds a twin
    // PhraseRandomizers with the same seed to predict them.
    explicit Fixture(std::uint32_t seed = 7) {
        service = std::make_unique<AudioService>(test::makeRecordingPlayers(log), clock, PhraseRandomizers(seed));
    }
};

// True only when the future has finished and rethrows PlaybackError; an unfinished future or a
// successful one gives false, and any other exception is not caught here.
bool failedWithPlaybackError(QFuture<void> future) {
    if (!future.isFinished()) return false;
    try {
        future.waitForFinished();
    } catch (const PlaybackError&) {
        return true;
    }
    return false;
}

}  // namespace

class TestAudioService : public QObject {
    Q_OBJECT
private slots:
    void effectiveVolume_data();
    void effectiveVolume();
    void commandOrder_data();
    void commandOrder();
    void eachStepWaitsForThePrevious();
    void tickLoudnessFollowsLevelsAtOnce();
    void tickPreviewStopsAfterOneAndAHalfSeconds();
    void previewsCutEachOtherShort();
    void aLaterPreviewWinsOverOneStillStarting_data();
    void aLaterPreviewWinsOverOneStillStarting();
    void playersAreBuiltWhenNeededAndReleasedWhenIdle();
    void phrasesAndPreviewsShareTheBags();
    void failedPlayFailsOnlyItsOwnCommand();
    void soundLevelsCopyWith();
};

// Levels are set in the order master, tick, alarm, voice, sfx; `sound` is then played and the volume the player
// received right before its play command is compared.
void TestAudioService::effectiveVolume_data() {
    // Each row's levels are five numbers in SoundLevels order: master, tick, alarm, voice, sfx.
    QTest::addColumn<QList<double>>("levels");
    QTest::addColumn<QString>("sound");
    QTest::addColumn<QString>("player");
    QTest::addColumn<double>("volume");

    const QList<double> master0 = {0.0, 0.8, 0.8, 0.8, 0.8};
    // Seven rows, one per kind of sound, all with master at 0 and the other levels at 0.8, so a
    // volume of 0 can only come from master.
    for (const QString sound : {"tick", "alarm", "phrase", "sfx", "return", "tickPreview", "alarmPreview"}) {
        // Maps each sound to the fake player whose log lines it must appear under: both previews
        // share the single "preview" player, and the return ding goes out on "sfx".
        const QString player = sound == "tick"                       ? "tick"
                               : sound == "alarm"                    ? "alarm"
                               : sound == "phrase"                   ? "voice"
                               : sound == "sfx" || sound == "return" ? "sfx"
                                                                     : "preview";
        QTest::addRow("master 0 silences %s", qPrintable(sound)) << master0 << sound << player << 0.0;
    }
    // 0.5 master × 1.0 sfx × 0.3 gives 0.15.
    QTest::newRow("return sound at 0.3 of the effect level") << QList<double>{0.5, 1, 1, 1, 1.0} << "return"
                                                             << "sfx" << 0.15;
    QTest::newRow("effect at sfx x master") << QList<double>{0.5, 1, 1, 1, 0.6} << "sfx"
                                            << "sfx" << 0.3;
    QTest::newRow("phrase at voice x master") << QList<double>{0.5, 1, 1, 0.4, 1} << "phrase"
                                              << "voice" << 0.2;
    QTest::newRow("alarm at alarm x master") << QList<double>{0.5, 1, 0.8, 1, 1} << "alarm"
                                             << "alarm" << 0.4;
    // Tick level 0.4 × master 0.5 gives 0.2; the alarm level 0.9 in the same list must not be used
    // for a tick path.
    QTest::newRow("tick preview at tick level") << QList<double>{0.5, 0.4, 0.9, 1, 1} << "tickPreview"
                                                << "preview" << 0.2;
    // Same levels as the row above, but an alarm path: 0.9 × 0.5 gives 0.45.
    QTest::newRow("alarm preview at alarm level") << QList<double>{0.5, 0.4, 0.9, 1, 1} << "alarmPreview"
                                                  << "preview" << 0.45;
    QTest::newRow("level -0.2 clamps to 0") << QList<double>{1, 1, 1, -0.2, 1} << "phrase"
                                            << "voice" << 0.0;
    // Master is clamped to 1 before multiplying, so the alarm gets 1 × 0.5 = 0.5, not 0.85.
    QTest::newRow("master 1.7 clamps to 1") << QList<double>{1.7, 1, 0.5, 1, 1} << "alarm"
                                            << "alarm" << 0.5;
    // The level passed to startTick (1.7, chosen in effectiveVolume by this row's tag) replaces
    // the stored 0.2 and is clamped to 1, then × master 1 gives 1.0.
    QTest::newRow("startTick level 1.7 clamps to 1") << QList<double>{1, 0.2, 1, 1, 1} << "tick"
                                                     << "tick" << 1.0;
}

void TestAudioService::effectiveVolume() {
    QFETCH(QList<double>, levels);
    QFETCH(QString, sound);
    QFETCH(QString, player);
    QFETCH(double, volume);

    Fixture f;
    AudioService& s = *f.service;
    s.setMasterVolume(levels[0]);
    s.setTickVolume(levels[1]);
    s.setAlarmVolume(levels[2]);
    s.setVoiceVolume(levels[3]);
    s.setSfxVolume(levels[4]);
    // Drops the construction's "tick loop" and any volume commands the setters sent, so only the
    // sound's own commands are searched below.
    f.log.take();

    if (sound == "tick") {
        // The tick keeps its own level when it starts, except in the clamp row.
        s.startTick("audio/tick/beep.mp3",
                    QTest::currentDataTag() == QByteArray("startTick level 1.7 clamps to 1") ? 1.7 : s.tickVolume());
    } else if (sound == "alarm") {
        s.playAlarm("audio/alarm/bell.mp3");
    } else if (sound == "phrase") {
        s.playPhrase(FeedbackMode::taunt);
    } else if (sound == "sfx") {
        s.playAttentionSfx(FeedbackMode::drill);
    } else if (sound == "return") {
        s.playReturnDing();
    } else if (sound == "tickPreview") {
        s.previewSound("audio/tick/clocktick.mp3");
    } else {
        s.previewSound("audio/alarm/chime.mp3");
    }

    const QStringList lines = f.log.take();
    // The first play line of the expected player; the volume that counts is the last one logged
    // before it.
    const auto play =
        std::find_if(lines.begin(), lines.end(), [&](const QString& l) { return l.startsWith(player + " play "); });
    QVERIFY2(play != lines.end(), qPrintable(lines.join(" | ")));
    // A reverse iterator made from `play` starts at the line just before the play command, so this
    // finds the nearest earlier volume line of the same player.
    const auto lastVolume = std::find_if(std::make_reverse_iterator(play), lines.rend(),
                                         [&](const QString& l) { return l.startsWith(player + " volume "); });
    QVERIFY2(lastVolume != lines.rend(), qPrintable(lines.join(" | ")));
    // The value is the third space-separated field of a line such as "alarm volume 0.4".
    QCOMPARE(lastVolume->section(' ', 2).toDouble(), volume);
    // The getters must report clamped levels too, so -0.2 and 1.7 are stored as 0 and 1, not only
    // sent clamped.
    for (double level : {s.masterVolume(), s.tickVolume(), s.alarmVolume(), s.voiceVolume(), s.sfxVolume()}) {
        QVERIFY(level >= 0.0 && level <= 1.0);
    }
}

void TestAudioService::commandOrder_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("expected");

    // The tick is sent volume 0.5 (tick level × master 1) and no "tick loop", which the fixture's
    // construction already sent.
    QTest::newRow("startTick strips assets/ and loops at its level")
        << "startTick"
        << "assets/audio/tick/metronome.ogg" << QStringList{"tick volume 0.5", "tick play audio/tick/metronome.ogg"};
    QTest::newRow("stopTick") << "stopTick"
                              << "" << QStringList{"tick stop"};
    QTest::newRow("playAlarm") << "playAlarm"
                               << "audio/alarm/horn.mp3"
                               << QStringList{"alarm volume 1", "alarm play audio/alarm/horn.mp3"};
    QTest::newRow("playAlarm strips assets/")
        << "playAlarm"
        << "assets/audio/alarm/horn.mp3" << QStringList{"alarm volume 1", "alarm play audio/alarm/horn.mp3"};
    // The alarm player is built only for a sound, so a stop before any alarm has nothing to reach
    // and logs nothing.
    QTest::newRow("stopAlarm before any alarm: no player to stop") << "stopAlarm"
                                                                   << "" << QStringList{};
    // 0.3 is the return ding's share of sfx level 1 × master 1.
    QTest::newRow("playReturnDing") << "playReturnDing"
                                    << "" << QStringList{"sfx volume 0.3", "sfx play audio/sfx/encourage_ding.mp3"};
    // Every preview first stops the preview player, then sets its volume and play mode, then
    // plays; an alarm preview plays once.
    QTest::newRow("alarm preview plays once")
        << "previewSound"
        << "audio/alarm/horn.mp3"
        << QStringList{"preview stop", "preview volume 1", "preview once", "preview play audio/alarm/horn.mp3"};
    // The volume is the tick level 0.5 set in commandOrder, and the path is stripped of "assets/"
    // as for startTick.
    QTest::newRow("tick preview loops") << "previewSound"
                                        << "assets/audio/tick/metronome.ogg"
                                        << QStringList{"preview stop", "preview volume 0.5", "preview loop",
                                                       "preview play audio/tick/metronome.ogg"};
    QTest::newRow("an unknown path previews as an alarm")
        << "previewSound"
        << "audio/other/thing.mp3"
        << QStringList{"preview stop", "preview volume 1", "preview once", "preview play audio/other/thing.mp3"};
}

void TestAudioService::commandOrder() {
    QFETCH(QString, operation);
    QFETCH(QString, path);
    QFETCH(QStringList, expected);

    Fixture f;
    // Only the tick player exists at start, and it is put in loop mode once, at construction.
    QCOMPARE(f.log.take(), QStringList{"tick loop"});
    f.service->setTickVolume(0.5);
    f.log.take();
    const std::string p = path.toStdString();
    // Each operation is chosen by an independent `if`; exactly one matches per row.
    if (operation == "startTick") f.service->startTick(p, 0.5);
    if (operation == "stopTick") f.service->stopTick();
    if (operation == "playAlarm") f.service->playAlarm(p);
    if (operation == "stopAlarm") f.service->stopAlarm();
    if (operation == "playReturnDing") f.service->playReturnDing();
    if (operation == "previewSound") f.service->previewSound(p);
    QCOMPARE(f.log.take(), expected);
}

void TestAudioService::eachStepWaitsForThePrevious() {
    Fixture f;
    f.log.take();
    // While holding, the fake player leaves each command unanswered until release(), so the test
    // can see that the service sends the next step only after the previous one is answered.
    f.log.holding = true;
    QFuture<void> done = f.service->previewSound("audio/tick/beep.mp3");
    const QStringList steps = {"preview stop", "preview volume 1", "preview loop", "preview play audio/tick/beep.mp3"};
    // After i releases, exactly the first i steps have been sent and the preview's future is still
    // open; the fourth release answers the play and finishes it.
    for (int i = 1; i <= steps.size(); ++i) {
        QCOMPARE(f.log.lines, steps.mid(0, i));
        QVERIFY(!done.isFinished());
        f.log.release();
    }
    QVERIFY(done.isFinished());
    f.log.holding = false;
    f.log.lines.clear();
    // The clock counts microseconds here: 1'500'000 is the 1.5 s after which a tick preview
    // (beep.mp3 sits under audio/tick, so it loops) is stopped.
    f.clock.advance(1'500'000);
    QCOMPARE(f.log.take(), QStringList{"preview stop"});
}

void TestAudioService::tickLoudnessFollowsLevelsAtOnce() {
    Fixture f;
    f.service->startTick("audio/tick/clocktick.mp3", 0.8);
    f.log.take();
    f.service->setTickVolume(0.5);
    QCOMPARE(f.log.take(), QStringList{"tick volume 0.5"});
    // The running tick is resent tick level × master: 0.5 × 0.5 = 0.25.
    f.service->setMasterVolume(0.5);
    QCOMPARE(f.log.take(), QStringList{"tick volume 0.25"});
    // The other levels wait for their next sound.
    f.service->setAlarmVolume(0.2);
    f.service->setVoiceVolume(0.2);
    f.service->setSfxVolume(0.2);
    QCOMPARE(f.log.take(), QStringList{});
    f.service->playAlarm("audio/alarm/bell.mp3");
    // The stored alarm level meets the current master at play time: 0.2 × 0.5 = 0.1.
    QCOMPARE(f.log.take(), (QStringList{"alarm volume 0.1", "alarm play audio/alarm/bell.mp3"}));
}

void TestAudioService::tickPreviewStopsAfterOneAndAHalfSeconds() {
    Fixture f;
    f.service->startTick("audio/tick/clocktick.mp3", 1.0);
    f.service->previewSound("audio/tick/metronome.ogg");
    f.log.take();
    // One millisecond short of the 1.5 s timer: nothing is sent yet.
    f.clock.advance(1'499'000);
    QCOMPARE(f.log.take(), QStringList{});
    f.clock.advance(1'000);
    // Only the preview stops; the session's tick keeps going.
    QCOMPARE(f.log.take(), QStringList{"preview stop"});
    // The timer fires once; ten more seconds bring no second stop and nothing for the tick player.
    f.clock.advance(10'000'000);
    QCOMPARE(f.log.take(), QStringList{});
}

void TestAudioService::previewsCutEachOtherShort() {
    Fixture f;
    f.service->previewSound("audio/tick/metronome.ogg");
    f.clock.advance(1'000'000);
    f.log.take();
    f.service->previewSound("audio/alarm/horn.mp3");
    // The alarm preview's own leading stop; the first preview's timer would have fired 0.5 s
    // later.
    QCOMPARE(f.log.take().first(), "preview stop");
    // The first preview's timer is cancelled: the alarm preview plays to its end.
    f.clock.advance(5'000'000);
    QCOMPARE(f.log.take(), QStringList{});

    // A tick preview right after another restarts the 1.5 s from the second.
    f.service->previewSound("audio/tick/beep.mp3");
    f.clock.advance(1'000'000);
    f.service->previewSound("audio/tick/clocktick.mp3");
    f.log.take();
    // 1 s after the second tick preview, i.e. 2 s after the first: the first one's timer must not
    // fire.
    f.clock.advance(1'000'000);
    QCOMPARE(f.log.take(), QStringList{});
    // Reaches 1.5 s from the second preview, where only its own timer fires.
    f.clock.advance(500'000);
    QCOMPARE(f.log.take(), QStringList{"preview stop"});
}

// A second preview asked for while the first is still on its way to the player (its commands waiting on the
// player's answers) owns the player from then on: none of the first one's later commands, nor its stop timer,
// reach it. `answered` is how many of the first preview's commands the player has answered by then.
void TestAudioService::aLaterPreviewWinsOverOneStillStarting_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<int>("answered");
    QTest::addColumn<QString>("mode");
    // A tick preview sends four commands (stop, volume, loop, play), so 0, 2 and 3 answered put
    // the second preview's arrival before, in the middle of, and just before the first one's play.
    for (int answered : {0, 2, 3}) {
        QTest::addRow("tick then alarm, %d answered", answered) << "audio/tick/metronome.ogg"
                                                                << "audio/alarm/horn.mp3" << answered << "once";
    }
    // The reverse order: the first preview plays once, the second loops, so the tail must end in
    // "preview loop" and a stop timer must follow.
    QTest::newRow("alarm then tick") << "audio/alarm/horn.mp3"
                                     << "audio/tick/beep.mp3" << 1 << "loop";
}

void TestAudioService::aLaterPreviewWinsOverOneStillStarting() {
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(int, answered);
    QFETCH(QString, mode);
    Fixture f;
    f.log.take();
    f.log.holding = true;
    QFuture<void> firstDone = f.service->previewSound(first.toStdString());
    // Answers only `answered` of the first preview's commands; the rest stay pending until both
    // previews have been asked for.
    for (int i = 0; i < answered; ++i) f.log.release();
    QFuture<void> secondDone = f.service->previewSound(second.toStdString());
    f.log.holding = false;
    while (!f.log.pending.empty()) f.log.release();
    test::CommandLog::settle();
    const QStringList sent = f.log.take();
    QVERIFY(firstDone.isFinished() && secondDone.isFinished());
    // Only the second preview must succeed; whether the superseded first one fails is left open.
    QVERIFY2(!failedWithPlaybackError(secondDone), qPrintable(sent.join(" | ")));
    // The player's last words are the second preview's.
    const QStringList tail = sent.mid(sent.lastIndexOf("preview stop"));
    QCOMPARE(tail.mid(tail.size() - 2), (QStringList{"preview " + mode, "preview play " + second}));
    // Only a tick preview of its own may stop it, 1.5 s after it started.
    f.clock.advance(1'400'000);
    QCOMPARE(f.log.take(), QStringList{});
    f.clock.advance(5'000'000);
    QCOMPARE(f.log.take(), second.contains("/tick/") ? QStringList{"preview stop"} : QStringList{});
}

void TestAudioService::playersAreBuiltWhenNeededAndReleasedWhenIdle() {
    Fixture f;
    // Start-up sets the levels and a segment start stops the alarm: only the tick's player exists.
    f.service->setLevels(SoundLevels(0.5, 0.5, 0.8, 1, 1));
    f.service->stopAlarm();
    QCOMPARE(f.log.playersBuilt, 1);
    QVERIFY(f.service->hasPlayer(PlayerRole::tick));
    for (PlayerRole role : {PlayerRole::alarm, PlayerRole::voice, PlayerRole::sfx, PlayerRole::preview}) {
        QVERIFY(!f.service->hasPlayer(role));
    }

    f.service->playPhrase(FeedbackMode::taunt);
    // Marks the alarm as still sounding in the fake, so the idle release below can skip it.
    f.log.playing << "alarm";  // a sound that lasts
    f.service->playAlarm("audio/alarm/bell.mp3");
    test::CommandLog::settle();
    QVERIFY(f.service->hasPlayer(PlayerRole::voice) && f.service->hasPlayer(PlayerRole::alarm));
    // Players are released after 60 s idle: at 59 s the voice player remains, at 60 s it is gone.
    f.clock.advance(59'000'000);
    QVERIFY(f.service->hasPlayer(PlayerRole::voice));
    f.clock.advance(1'000'000);
    QVERIFY(!f.service->hasPlayer(PlayerRole::voice));
    // A player still sounding is kept until it falls silent.
    QVERIFY(f.service->hasPlayer(PlayerRole::alarm));
    f.log.playing.clear();
    // With the alarm no longer sounding, another 60 s releases it; the tick player is never
    // released here.
    f.clock.advance(60'000'000);
    QVERIFY(!f.service->hasPlayer(PlayerRole::alarm));
    QVERIFY(f.service->hasPlayer(PlayerRole::tick));

    // The next sound builds a new player at the right level, and a stop reaches an existing one.
    f.log.take();
    f.service->playAlarm("audio/alarm/chime.mp3");
    f.service->stopAlarm();
    // The new alarm player gets master 0.5 × alarm 0.8 = 0.4; its play waits for the volume step's
    // answer, so the stop sent meanwhile lands between them.
    QCOMPARE(f.log.take(), (QStringList{"alarm volume 0.4", "alarm stop", "alarm play audio/alarm/chime.mp3"}));
    // Four builds: tick, voice, the first alarm player and its replacement.
    QCOMPARE(f.log.playersBuilt, 4);
}

void TestAudioService::phrasesAndPreviewsShareTheBags() {
    Fixture f(42);
    PhraseRandomizers twin(42);
    f.log.take();
    QStringList expected;
    for (int i = 0; i < 4; ++i) {
        // Previews and played phrases alternate yet draw from one sequence, so the twin, drawing a
        // phrase number then a voice in that order, predicts every asset.
        i % 2 ? f.service->previewPhrase(FeedbackMode::drill) : f.service->playPhrase(FeedbackMode::drill);
        test::CommandLog::settle();
        const int number = twin.nextPhraseIndex(FeedbackMode::drill);
        expected << "voice volume 1"
                 << "voice play " +
                        QString::fromStdString(phraseAsset(FeedbackMode::drill, number, twin.randomVoice()));
    }
    for (int i = 0; i < 3; ++i) {
        f.service->playAttentionSfx(FeedbackMode::explicit_);
        test::CommandLog::settle();
        // Effects use their own draw from the same randomizers; volume 1 is sfx 1 × master 1.
        expected << "sfx volume 1"
                 << "sfx play " + QString::fromStdString(twin.nextSfx(FeedbackMode::explicit_));
    }
    QCOMPARE(f.log.take(), expected);
}

void TestAudioService::failedPlayFailsOnlyItsOwnCommand() {
    Fixture f;
    // The fake player fails any play of a path in `missing`; the service strips "assets/" before
    // sending, so the bare path is what must be listed.
    f.log.missing << "audio/alarm/missing.mp3";
    f.service->setAlarmVolume(0.7);
    QFuture<void> tick = f.service->startTick("audio/tick/beep.mp3", 0.6);
    QFuture<void> alarm = f.service->playAlarm("assets/audio/alarm/missing.mp3");
    QFuture<void> phrase = f.service->playPhrase(FeedbackMode::encourage);
    test::CommandLog::settle();
    QVERIFY(failedWithPlaybackError(alarm));
    QVERIFY(tick.isFinished() && !failedWithPlaybackError(tick));
    QVERIFY(phrase.isFinished() && !failedWithPlaybackError(phrase));
    // The failed alarm leaves the levels as set: tick holds the 0.6 startTick was given, alarm the
    // 0.7 set before.
    QCOMPARE(f.service->levels(), SoundLevels(1.0, 0.6, 0.7, 1.0, 1.0));
    // A tick preview that cannot play starts no stop timer.
    f.log.missing << "audio/tick/missing.mp3";
    QFuture<void> preview = f.service->previewSound("audio/tick/missing.mp3");
    test::CommandLog::settle();
    QVERIFY(failedWithPlaybackError(preview));
    f.log.take();
    f.clock.advance(1'500'000);
    // matching() filters the log; no stop reaches the preview player once the 1.5 s have passed.
    QVERIFY(f.log.matching("preview stop").isEmpty());
    // The alarm player that failed still plays its next good asset.
    QFuture<void> bell = f.service->playAlarm("audio/alarm/bell.mp3");
    test::CommandLog::settle();
    QVERIFY(bell.isFinished() && !failedWithPlaybackError(bell));
}

void TestAudioService::soundLevelsCopyWith() {
    const SoundLevels levels(0.1, 0.2, 0.3, 0.4, 0.5);
    // copyWith replaces only the fields named in the designated initializer; an empty one returns
    // an equal copy.
    QCOMPARE(levels.copyWith({}), levels);
    QCOMPARE(levels.copyWith({.tick = 0.9, .sfx = 0.0}), SoundLevels(0.1, 0.9, 0.3, 0.4, 0.0));
    // Default levels are all full: master, tick, alarm, voice and sfx at 1.
    QCOMPARE(SoundLevels(), SoundLevels(1, 1, 1, 1, 1));
}

QTEST_GUILESS_MAIN(TestAudioService)
#include "tst_audio_service.moc"
