#pragma once

// Audio players that only record what they are told: every command of every player, in the order sent, as
// "<player> <command> [<argument>]". `makeRecordingPlayers` names the audio service's five players by their role
// and counts how many it has built.

#include <QCoreApplication>
#include <QPromise>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>

#include "audio/audio_player.h"
#include "audio/audio_service.h"
#include "toolkit/playback/audio_playback.h"

namespace pestrel::test {

struct CommandLog {
    QStringList lines;
    // Paths whose play fails, as a missing asset would.
    QStringList missing;
    // While holding, commands stay pending until release() completes the oldest one.
    bool holding = false;
    std::deque<std::shared_ptr<QPromise<void>>> pending;
    // How many players the factory has built.
    int playersBuilt = 0;
    // Players that say a sound is playing.
    QStringList playing;

    QFuture<void> record(const QString& line, bool fail = false) {
        lines << line;
        if (fail) return QtFuture::makeExceptionalFuture<void>(std::make_exception_ptr(PlaybackError("missing")));
        if (!holding) return QtFuture::makeReadyFuture();
        auto promise = std::make_shared<QPromise<void>>();
        promise->start();
        pending.push_back(promise);
        return promise->future();
    }
    // Answers the oldest pending command, then lets the commands waiting for it go out.
    void release() {
        auto promise = pending.front();
        pending.pop_front();
        promise->finish();
        settle();
    }
    // Lets the audio service send the commands that wait for a turn of the event loop.
    static void settle() {
        for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
    }
    // Every command sent so far (after settling), clearing the log.
    QStringList take() {
        settle();
        return std::exchange(lines, {});
    }
    // The recorded lines that start with `prefix`.
    QStringList matching(const QString& prefix) const {
        QStringList out;
        for (const QString& line : lines) {
            if (line.startsWith(prefix)) out << line;
        }
        return out;
    }
};

class RecordingPlayer final : public AudioPlayer {
public:
    RecordingPlayer(QString name, CommandLog& log) : name_(std::move(name)), log_(log) {}
    QFuture<void> setVolume(double v) override { return log_.record(name_ + " volume " + QString::number(v)); }
    QFuture<void> setReleaseMode(ReleaseMode mode) override {
        return log_.record(name_ + (mode == ReleaseMode::loop ? " loop" : " once"));
    }
    QFuture<void> play(const QString& path) override {
        return log_.record(name_ + " play " + path, log_.missing.contains(path));
    }
    QFuture<void> stop() override { return log_.record(name_ + " stop"); }
    bool isPlaying() const override { return log_.playing.contains(name_); }

private:
    QString name_;
    CommandLog& log_;
};

// A player factory for AudioService: players named tick, alarm, voice, sfx, preview.
inline std::function<std::unique_ptr<AudioPlayer>(PlayerRole)> makeRecordingPlayers(CommandLog& log) {
    return [&log](PlayerRole role) -> std::unique_ptr<AudioPlayer> {
        static const QStringList names = {"tick", "alarm", "voice", "sfx", "preview"};
        ++log.playersBuilt;
        return std::make_unique<RecordingPlayer>(names.value(static_cast<int>(role), QStringLiteral("extra")), log);
    };
}

}  // namespace pestrel::test
