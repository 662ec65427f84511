#pragma once

// Listens to what reaches the PulseAudio null sink of scripts/test-env by recording its monitor with parec.

#include <QByteArray>
#include <QProcess>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace pestrel::test {

// The null sink's own rate (scripts/test-env leaves it at the server's default): the monitor is recorded without
// resampling, so the samples are exactly what the sink played. Recorded at 16 kHz instead, short bursts of noise
// came out at levels that were not proportional to the volume (a quarter volume read as 0.19 to 0.23 of full)
// and whose peaks moved with the resampler's phase, which differs from run to run.
inline constexpr int kSinkRate = 44100;

// Records the null sink's monitor as 16-bit mono from start() until destroyed.
class SinkMonitor final {
public:
    bool start() {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&process_, &QProcess::readyReadStandardOutput, &process_,
                         [this] { data_ += process_.readAllStandardOutput(); });
        process_.start("parec", {"-d", "pestrel_null.monitor", "--raw", "--format=s16le", "--channels=1",
                                 QStringLiteral("--rate=%1").arg(kSinkRate), "--latency-msec=20"});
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
    // Every sample since `mark`, -1..1.
    std::vector<double> samplesSince(qsizetype mark) const {
        std::vector<double> out;
        for (qsizetype i = mark; i + 1 < data_.size(); i += 2) {
            out.push_back(
                static_cast<qint16>(static_cast<quint8>(data_[i]) | (static_cast<quint8>(data_[i + 1]) << 8)) /
                32768.0);
        }
        return out;
    }
    // The mark `ms` milliseconds of sound after `mark`.
    static qsizetype after(qsizetype mark, int ms) { return mark + qsizetype(ms) * kSinkRate * 2 / 1000; }
    // The loudest sample in the last `ms` milliseconds.
    double peakOfLast(int ms) const {
        return peakSince(std::max<qsizetype>(0, mark() - qsizetype(ms) * kSinkRate * 2 / 1000));
    }

private:
    QProcess process_;
    QByteArray data_;
};

// Whether the test desktop's null sink is there.
inline bool sinkAvailable() {
    QProcess pactl;
    pactl.start("pactl", {"list", "short", "sinks"});
    return pactl.waitForFinished(5000) && pactl.readAllStandardOutput().contains("pestrel_null");
}

}  // namespace pestrel::test
