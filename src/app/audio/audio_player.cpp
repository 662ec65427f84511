/*
 * Adapts channels of the host's playback service to the AudioPlayer interface. makeAudioPlayer and
 * makeLoopingAudioPlayer choose the adapter. With no service they return a player whose commands
 * all fail. Otherwise they return a player that owns a new channel and forwards each command to
 * it, so destroying the player releases its channel.
 */
#include "audio/audio_player.h"

#include "toolkit/playback/audio_playback.h"
#include "toolkit/playback/loop_channel.h"

namespace pestrel {

namespace {

class PlaybackAudioPlayer final : public AudioPlayer {
public:
    explicit PlaybackAudioPlayer(std::unique_ptr<PlaybackChannel> channel) : channel_(std::move(channel)) {}

    QFuture<void> setVolume(double volume) override { return channel_->setVolume(volume); }
    // ReleaseMode::loop turns looping on for the channel, and playOnce turns it off.
    QFuture<void> setReleaseMode(ReleaseMode mode) override { return channel_->setLooping(mode == ReleaseMode::loop); }
    QFuture<void> play(const QString& path) override { return channel_->play(path); }
    QFuture<void> stop() override { return channel_->stop(); }
    bool isPlaying() const override { return channel_->isPlaying(); }

private:
    std::unique_ptr<PlaybackChannel> channel_;
};

class LoopingAudioPlayer final : public AudioPlayer {
public:
    explicit LoopingAudioPlayer(std::unique_ptr<LoopChannel> channel) : channel_(std::move(channel)) {}

    QFuture<void> setVolume(double volume) override { return channel_->setVolume(volume); }
    // The loop channel always loops, so the mode is accepted and dropped with a ready future.
    QFuture<void> setReleaseMode(ReleaseMode) override { return QtFuture::makeReadyFuture(); }
    QFuture<void> play(const QString& path) override { return channel_->play(path); }
    QFuture<void> stop() override { return channel_->stop(); }
    bool isPlaying() const override { return channel_->isPlaying(); }

private:
    std::unique_ptr<LoopChannel> channel_;
};

// isPlaying is not overridden, so this player reports false through the base class.
class UnavailableAudioPlayer final : public AudioPlayer {
public:
    QFuture<void> setVolume(double) override { return unavailable(); }
    QFuture<void> setReleaseMode(ReleaseMode) override { return unavailable(); }
    QFuture<void> play(const QString&) override { return unavailable(); }
    QFuture<void> stop() override { return unavailable(); }

private:
    // Each call builds a new failed future carrying a PlaybackError, so callers meet the failure
    // through the future rather than as a thrown exception.
    static QFuture<void> unavailable() {
        return QtFuture::makeExceptionalFuture<void>(
            std::make_exception_ptr(PlaybackError("no audio playback service registered")));
    }
};

}  // namespace

// A null playback selects the failing player. Otherwise each call takes a fresh channel from the
// service.
std::unique_ptr<AudioPlayer> makeAudioPlayer(AudioPlayback* playback) {
    if (!playback) return std::make_unique<UnavailableAudioPlayer>();
    return std::make_unique<PlaybackAudioPlayer>(playback->createChannel());
}

std::unique_ptr<AudioPlayer> makeLoopingAudioPlayer(AudioPlayback* playback) {
    if (!playback) return std::make_unique<UnavailableAudioPlayer>();
    return std::make_unique<LoopingAudioPlayer>(playback->createLoopChannel());
}

}  // namespace pestrel
