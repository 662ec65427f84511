// Real playback into the PulseAudio null sink of the test desktop: the app's players on the host's channels (Qt
// Multimedia, and the looping channel of the tick). What reaches the sink is heard by recording its monitor.

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <numeric>

#include "audio/audio_player.h"
#include "support/sink_monitor.h"
#include "toolkit/playback/audio_playback.h"
#include "toolkit/playback/loop_channel.h"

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

// Writes `bytes` to `name` in `dir`; the file's path, or empty when it cannot be written.
QString writeFile(const QTemporaryDir& dir, const char* name, const QByteArray& bytes) {
    QFile file(dir.filePath(QString::fromLatin1(name)));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return {};
    return file.fileName();
}

constexpr double kAudible = 0.05;
constexpr double kSilent = 0.002;
// How long sound may take to reach, or leave, the sink's monitor on a busy machine.
constexpr int kSinkDelayMs = 3000;

// Where each beat starts, in ms from the first sample: a sample above `threshold` after at least 150 ms below it.
QList<double> beatOnsets(const std::vector<double>& samples, double threshold) {
    QList<double> onsets;
    qsizetype lastLoud = -1'000'000;
    for (qsizetype i = 0; i < static_cast<qsizetype>(samples.size()); ++i) {
        if (std::abs(samples[static_cast<size_t>(i)]) < threshold) continue;
        if (i - lastLoud > test::kSinkRate * 150 / 1000) onsets << i * 1000.0 / test::kSinkRate;
        lastLoud = i;
    }
    return onsets;
}

// The energy of each whole beat in `samples`: the sum of squares from 20 ms before its onset to 100 ms after, in
// the silence around it, so the window holds all of the beat wherever in its rise the onset was found. Onsets are
// found at a tenth of the loudest sample, so a quiet loop is read as well as a loud one. A beat cut by either end
// of the recording is left out.
QList<double> beatEnergies(const std::vector<double>& samples) {
    double peak = 0;
    for (const double s : samples) peak = std::max(peak, std::abs(s));
    QList<double> energies;
    if (peak < kSilent) return energies;
    const qsizetype lead = test::kSinkRate * 20 / 1000;
    const qsizetype length = test::kSinkRate * 100 / 1000;
    for (const double onsetMs : beatOnsets(samples, peak / 10)) {
        const auto onset = static_cast<qsizetype>(onsetMs * test::kSinkRate / 1000);
        if (onset < lead + test::kSinkRate * 150 / 1000 || onset + length > static_cast<qsizetype>(samples.size()))
            continue;
        double energy = 0;
        for (qsizetype i = onset - lead; i < onset + length; ++i) energy += samples[size_t(i)] * samples[size_t(i)];
        energies << energy;
    }
    return energies;
}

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
    void tickLoopsWithoutASeam_data();
    void tickLoopsWithoutASeam();
    void tickFollowsVolumeAndStopsAtOnce();
    void tickRejectsBadAssets();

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
    const QString garbage = writeFile(dir, "garbage.mp3", QByteArray(4096, 'x'));
    QVERIFY(!garbage.isEmpty());

    auto voice = makeAudioPlayer(&playback_);
    auto other = makeAudioPlayer(&playback_);
    QVERIFY(succeeds(voice->play("audio/drill/phrase_12_onyx.mp3")));
    QVERIFY(!succeeds(other->play("audio/sfx/no_such_sound.mp3")));
    QVERIFY(!succeeds(other->play(garbage)));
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

// The tick is decoded once and looped from memory: round after round its beats keep their half-second spacing,
// the join of two rounds included, so no round ends in a gap. Both tick formats.
void TestAudioPlayer::tickLoopsWithoutASeam_data() {
    QTest::addColumn<QString>("asset");
    QTest::addColumn<int>("roundMs");
    QTest::newRow("mp3, one-second rounds") << "audio/tick/clocktick.mp3" << 1000;
    QTest::newRow("ogg, two-second rounds") << "audio/tick/metronome.ogg" << 2000;
}

void TestAudioPlayer::tickLoopsWithoutASeam() {
    QFETCH(QString, asset);
    QFETCH(int, roundMs);
    auto tick = makeLoopingAudioPlayer(&playback_);
    QVERIFY(succeeds(tick->setVolume(1.0)));
    QVERIFY(succeeds(tick->play(asset)));
    QVERIFY(tick->isPlaying());
    const qsizetype start = monitor_.mark();
    QTest::qWait(3 * roundMs + 1200);
    QVERIFY(succeeds(tick->stop()));
    const QList<double> onsets = beatOnsets(monitor_.samplesSince(start), kAudible);
    QVERIFY2(onsets.size() >= 3 * roundMs / 500, qPrintable(QString::number(onsets.size())));
    for (qsizetype i = 1; i < onsets.size(); ++i) {
        const double spacing = onsets[i] - onsets[i - 1];
        QVERIFY2(
            std::abs(spacing - 500) <= 20,
            qPrintable(QStringLiteral("beats %1 ms apart at %2 ms").arg(spacing, 0, 'f', 1).arg(onsets[i], 0, 'f', 0)));
    }
}

// A level change scales every beat by just that much, a stop leaves silence within 100 ms, and stopping frees the
// sound. Levels are compared like with like: the clock tick's round holds two different beats, so the energies of
// the same four whole beats (two rounds) are summed before and after the change, which no resampling phase or
// beat-to-beat difference can tilt.
void TestAudioPlayer::tickFollowsVolumeAndStopsAtOnce() {
    auto channel = playback_.createLoopChannel();
    QVERIFY(succeeds(channel->setVolume(1.0)));
    const qsizetype start = monitor_.mark();
    QVERIFY(succeeds(channel->play("audio/tick/clocktick.mp3")));
    QVERIFY(channel->bufferBytes() > 0);
    QTRY_VERIFY_WITH_TIMEOUT(beatEnergies(monitor_.samplesSince(start)).size() >= 5, kSinkDelayMs + 2500);
    qsizetype changed = monitor_.mark();
    QList<double> before = beatEnergies(monitor_.samplesSince(start));
    before = before.mid(before.size() - 4);
    const double full = std::accumulate(before.begin(), before.end(), 0.0);
    QVERIFY(succeeds(channel->setVolume(0.25)));

    // The change has reached the sink once the last four beats and the four before them (one beat earlier: still
    // two of each kind) sound alike, at under half the level (a quarter of the energy); those beats give the level.
    double quarter = 0;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            const QList<double> after = beatEnergies(monitor_.samplesSince(changed));
            if (after.size() < 5) return false;
            const double last = std::accumulate(after.end() - 4, after.end(), 0.0);
            const double earlier = std::accumulate(after.end() - 5, after.end() - 1, 0.0);
            if (last > full / 4 || std::abs(earlier - last) > last / 10) return false;
            quarter = last;
            return true;
        }(),
        kSinkDelayMs + 3000);
    const double ratio = std::sqrt(quarter / full);
    QVERIFY2(std::abs(ratio - 0.25) < 0.01, qPrintable(QStringLiteral("level %1 of full after the change").arg(ratio)));

    changed = monitor_.mark();
    QVERIFY(succeeds(channel->stop()));
    QVERIFY(!channel->isPlaying());
    QCOMPARE(channel->bufferBytes(), 0);
    QTest::qWait(1000);
    QVERIFY2(monitor_.peakSince(SinkMonitor::after(changed, 100)) < kSilent, "the tick sounded after its stop");

    // A stopped channel plays again.
    QVERIFY(succeeds(channel->play("audio/tick/beep.mp3")));
    QTRY_VERIFY_WITH_TIMEOUT(monitor_.peakOfLast(1000) > kAudible * 0.25, kSinkDelayMs);
    QVERIFY(succeeds(channel->stop()));
}

void TestAudioPlayer::tickRejectsBadAssets() {
    QTemporaryDir dir;
    const QString garbage = writeFile(dir, "garbage.ogg", QByteArray(4096, 'x'));
    const QString empty = writeFile(dir, "empty.mp3", {});
    QVERIFY(!garbage.isEmpty() && !empty.isEmpty());

    auto tick = makeLoopingAudioPlayer(&playback_);
    QVERIFY(!succeeds(tick->play("audio/tick/no_such_tick.mp3")));
    QVERIFY(!succeeds(tick->play(garbage)));
    QVERIFY(!succeeds(tick->play(empty)));
    QVERIFY(!tick->isPlaying());
    QVERIFY(!succeeds(makeLoopingAudioPlayer(nullptr)->play("audio/tick/beep.mp3")));
    // A play replaced by the next one fails; the next one sounds.
    QFuture<void> first = tick->play("audio/tick/beep.mp3");
    QVERIFY(succeeds(tick->play("audio/tick/clocktick.mp3")));
    QVERIFY(!succeeds(first));
    QVERIFY(succeeds(tick->stop()));
}

QTEST_GUILESS_MAIN(TestAudioPlayer)
#include "tst_audio_player.moc"
