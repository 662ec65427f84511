// Real playback into the PulseAudio null sink of the test desktop: the app's players on the host's Qt Multimedia
// channels. What reaches the sink is heard by recording its monitor.

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "audio/audio_player.h"
#include "toolkit/audio_playback.h"

using namespace pestrel;

namespace {

constexpr int kRate = 16000;

// Records the null sink's monitor as 16-bit mono for the whole test.
class SinkMonitor final {
public:
    bool start() {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&process_, &QProcess::readyReadStandardOutput, &process_,
                         [this] { data_ += process_.readAllStandardOutput(); });
        process_.start("parec", {"-d", "pestrel_null.monitor", "--raw", "--format=s16le", "--channels=1",
                                 QStringLiteral("--rate=%1").arg(kRate), "--latency-msec=20"});
        return process_.waitForStarted(5000);
    }
    ~SinkMonitor() {
        process_.kill();
        process_.waitForFinished(2000);
    }
    // Bytes recorded so far: a point in time for peakSince.
    qsizetype mark() const { return data_.size() & ~qsizetype(1); }
    // The loudest sample since `mark`, 0..1.
    double peakSince(qsizetype mark) const {
        int peak = 0;
        for (qsizetype i = mark; i + 1 < data_.size(); i += 2) {
            const auto sample =
                static_cast<qint16>(static_cast<quint8>(data_[i]) | (static_cast<quint8>(data_[i + 1]) << 8));
            peak = std::max(peak, std::abs(static_cast<int>(sample)));
        }
        return peak / 32768.0;
    }
    // The loudest sample in the last `ms` milliseconds.
    double peakOfLast(int ms) const {
        return peakSince(std::max<qsizetype>(0, mark() - qsizetype(ms) * kRate * 2 / 1000));
    }

private:
    QProcess process_;
    QByteArray data_;
};

bool sinkAvailable() {
    QProcess pactl;
    pactl.start("pactl", {"list", "short", "sinks"});
    return pactl.waitForFinished(5000) && pactl.readAllStandardOutput().contains("pestrel_null");
}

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
        QVERIFY2(monitor_.peakSince(start) > kAudible, qPrintable(QString::number(monitor_.peakSince(start))));
        QTest::qWait(300);
        QVERIFY(monitor_.peakOfLast(200) < kSilent);
    }
}

void TestAudioPlayer::loopKeepsSoundingUntilStopped() {
    auto player = makeAudioPlayer(&playback_);
    QVERIFY(succeeds(player->setReleaseMode(ReleaseMode::loop)));
    QVERIFY(succeeds(player->play("audio/tick/metronome.ogg")));  // two seconds of beats
    QTest::qWait(4500);
    QVERIFY2(monitor_.peakOfLast(1000) > kAudible, "the tick fell silent after its first rounds");
    QVERIFY(succeeds(player->stop()));
    QTest::qWait(400);
    QVERIFY(monitor_.peakOfLast(250) < kSilent);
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
    QTest::qWait(200);
    QVERIFY(monitor_.peakOfLast(200) > kAudible);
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
    QVERIFY(monitor_.peakOfLast(300) > kAudible);
    for (auto& player : players) QVERIFY(succeeds(player->stop()));
}

QTEST_GUILESS_MAIN(TestAudioPlayer)
#include "tst_audio_player.moc"
