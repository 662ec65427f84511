// Real playback into the PulseAudio null sink of the test desktop: the app's players on the host's Qt Multimedia
// channels. What reaches the sink is heard by recording its monitor.

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "audio/audio_player.h"
#include "support/sink_monitor.h"
#include "toolkit/playback/audio_playback.h"

using namespace pestrel;
using pestrel::test::sinkAvailable;
using pestrel::test::SinkMonitor;

namespace {

int streamsIntoTheSink() {
    QProcess pactl;
    pactl.start("pactl", {"list", "short", "sink-inputs"});
    pactl.waitForFinished(5000);
    return static_cast<int>(pactl.readAllStandardOutput().count('\n'));
}

// Waits for the future on the event loop; true when it completed without failure.
bool succeeds(QFuture<void> future, int timeoutMs = 5000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!future.isFinished() && !deadline.hasExpired()) QTest::qWait(10);
    if (!future.isFinished()) return false;
    try {
        future.waitForFinished();
    } catch (const PlaybackError&) {
        return false;
    }
    return true;
}

constexpr double kAudible = 0.05;
constexpr double kSilent = 0.002;
// How long sound may take to reach, or leave, the sink's monitor on a busy machine.
constexpr int kSinkDelayMs = 3000;

}  // namespace

class TestAudioPlayer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void playsToItsEnd_data();
    void playsToItsEnd();
    void loopKeepsSoundingUntilStopped();
    void badAssetFailsOnlyItsOwnCommand();
    void fivePlayersSoundAtOnce();

private:
    SinkMonitor monitor_;
    AudioPlayback playback_;
};

void TestAudioPlayer::initTestCase() {
    if (!sinkAvailable()) QSKIP("no PulseAudio null sink: run under scripts/test-env");
    QVERIFY(monitor_.start());
    QTest::qWait(300);
}

void TestAudioPlayer::playsToItsEnd_data() {
    QTest::addColumn<QString>("asset");
    QTest::newRow("mp3") << "audio/sfx/encourage_ding.mp3";
    QTest::newRow("ogg") << "audio/sfx/drill_startpistol.ogg";
}

void TestAudioPlayer::playsToItsEnd() {
    QFETCH(QString, asset);
    auto channel = playback_.createChannel();
    QSignalSpy finished(channel.get(), &PlaybackChannel::finished);
    // Twice: an alarm plays the same file at the end of every segment.
    for (int round = 1; round <= 2; ++round) {
        const qsizetype start = monitor_.mark();
        QVERIFY(succeeds(channel->play(asset)));
        QVERIFY(channel->isPlaying());
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), round, 5000);
        QVERIFY(!channel->isPlaying());
        QTRY_VERIFY_WITH_TIMEOUT(monitor_.peakSince(start) > kAudible, kSinkDelayMs);
        QTRY_VERIFY_WITH_TIMEOUT(monitor_.peakOfLast(200) < kSilent, kSinkDelayMs);
    }
}

void TestAudioPlayer::loopKeepsSoundingUntilStopped() {
    auto player = makeAudioPlayer(&playback_);
    QVERIFY(succeeds(player->setReleaseMode(ReleaseMode::loop)));
    QVERIFY(succeeds(player->play("audio/tick/metronome.ogg")));  // two seconds of beats
    QTest::qWait(4500);
    // Beats every half second: any second of a running loop holds some.
    QVERIFY2(monitor_.peakOfLast(1000) > kAudible, "the tick fell silent after its first rounds");
    QVERIFY(succeeds(player->stop()));
    QTRY_VERIFY_WITH_TIMEOUT(monitor_.peakOfLast(250) < kSilent, kSinkDelayMs);
}

void TestAudioPlayer::badAssetFailsOnlyItsOwnCommand() {
    QTemporaryDir dir;
    QFile garbage(dir.filePath("garbage.mp3"));
    QVERIFY(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(4096, 'x'));
    garbage.close();

    auto voice = makeAudioPlayer(&playback_);
    auto other = makeAudioPlayer(&playback_);
    QVERIFY(succeeds(voice->play("audio/drill/phrase_12_onyx.mp3")));
    QVERIFY(!succeeds(other->play("audio/sfx/no_such_sound.mp3")));
    QVERIFY(!succeeds(other->play(garbage.fileName())));
    QVERIFY(!succeeds(makeAudioPlayer(nullptr)->play("audio/sfx/encourage_ding.mp3")));
    // The other player still sounds, and the failed one plays its next good asset.
    QTRY_VERIFY_WITH_TIMEOUT(monitor_.peakOfLast(200) > kAudible, kSinkDelayMs);
    QVERIFY(succeeds(other->play("audio/sfx/encourage_ping.mp3")));
    QVERIFY(succeeds(voice->stop()));
}

void TestAudioPlayer::fivePlayersSoundAtOnce() {
    std::vector<std::unique_ptr<AudioPlayer>> players;
    for (int i = 0; i < 5; ++i) players.push_back(makeAudioPlayer(&playback_));
    const QStringList assets = {"audio/tick/clocktick.mp3", "audio/alarm/bell.mp3", "audio/taunt/phrase_03_nova.mp3",
                                "audio/sfx/drill_helicopter.mp3", "audio/sfx/encourage_windchime.mp3"};
    QList<QFuture<void>> started;
    for (int i = 0; i < 5; ++i) {
        if (i == 0) players[0]->setReleaseMode(ReleaseMode::loop);
        players[i]->setVolume(0.5);
        started << players[i]->play(assets[i]);
    }
    for (const auto& future : started) QVERIFY(succeeds(future));
    QTest::qWait(300);
    QVERIFY2(streamsIntoTheSink() >= 5, qPrintable(QString::number(streamsIntoTheSink())));
    QTRY_VERIFY_WITH_TIMEOUT(monitor_.peakOfLast(300) > kAudible, kSinkDelayMs);
    for (auto& player : players) QVERIFY(succeeds(player->stop()));
}

QTEST_GUILESS_MAIN(TestAudioPlayer)
#include "tst_audio_player.moc"
