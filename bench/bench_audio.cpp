// Audio figures on the real playback service (run under scripts/test-env for its PulseAudio null sink):
//  - FivePlayersMemory: the process's resident memory once the audio service has built its five players
//    (measured first, before any sound has played).
//  - PhrasePlayToPlaying: time from a play request for a phrase to the player's audible playing state
//    (media loaded and playing), over the phrase files in turn.
//  - PhrasePlayToSound: time from a play request for a phrase to its first sound at the null sink's monitor
//    (includes the sink's and the recorder's buffering, so an upper bound).

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFuture>
#include <QThread>

#include "audio/audio_service.h"
#include "support/sink_monitor.h"
#include "toolkit/core/clock.h"
#include "toolkit/playback/audio_playback.h"

using namespace pestrel;

namespace {

// Resident set size of this process in MiB.
double rssMiB() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

bool waitFor(QFuture<void> future) {
    while (!future.isFinished()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    try {
        future.waitForFinished();
    } catch (const PlaybackError&) {
        return false;
    }
    return true;
}

void FivePlayersMemory(benchmark::State& state) {
    for (auto _ : state) {
        const double before = rssMiB();
        AudioPlayback playback;
        AudioService service(
            [&](PlayerRole role) {
                return role == PlayerRole::tick ? makeLoopingAudioPlayer(&playback) : makeAudioPlayer(&playback);
            },
            systemClock());
        QCoreApplication::processEvents();
        state.counters["rss_MiB"] = rssMiB();
        state.counters["five_players_MiB"] = rssMiB() - before;
    }
}
BENCHMARK(FivePlayersMemory)->Iterations(1);

void PhrasePlayToPlaying(benchmark::State& state) {
    AudioPlayback playback;
    auto channel = playback.createChannel();
    int n = 0;
    int failures = 0;
    for (auto _ : state) {
        const FeedbackMode mode = kFeedbackModes[static_cast<std::size_t>(n % 4)];
        const QString path = QString::fromStdString(
            phraseAsset(mode, n / 4 % kPhrasesPerMode + 1, kVoices[static_cast<std::size_t>(n / 120 % 6)]));
        ++n;
        QElapsedTimer timer;
        timer.start();
        const bool ok = waitFor(channel->play(path));
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        if (!ok) ++failures;
        state.PauseTiming();
        waitFor(channel->stop());
        state.ResumeTiming();
    }
    state.counters["failures"] = failures;
}
BENCHMARK(PhrasePlayToPlaying)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

void PhrasePlayToSound(benchmark::State& state) {
    test::SinkMonitor monitor;
    if (!test::sinkAvailable() || !monitor.start()) {
        state.SkipWithError("no PulseAudio null sink: run under scripts/test-env");
        return;
    }
    AudioPlayback playback;
    auto channel = playback.createChannel();
    int n = 0;
    for (auto _ : state) {
        const QString path = QString::fromStdString(
            phraseAsset(FeedbackMode::taunt, n % kPhrasesPerMode + 1, kVoices[static_cast<std::size_t>(n % 6)]));
        ++n;
        QElapsedTimer timer;
        timer.start();
        const qsizetype mark = monitor.mark();
        channel->play(path);
        while (monitor.peakSince(mark) < 0.02 && timer.elapsed() < 3000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        }
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        state.PauseTiming();
        waitFor(channel->stop());
        // Let the sink fall silent before the next request.
        QElapsedTimer quiet;
        quiet.start();
        while (quiet.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        state.ResumeTiming();
    }
}
BENCHMARK(PhrasePlayToSound)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
