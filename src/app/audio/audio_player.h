#pragma once

// The audio player the audio service drives: one sound at a time, by asset path, looping or once, at a volume.

#include <QFuture>
#include <QString>

#include <memory>

namespace pestrel {

class AudioPlayback;

// Whether a started sound repeats until stopped or plays once.
enum class ReleaseMode { playOnce, loop };

class AudioPlayer {
public:
    AudioPlayer() = default;
    virtual ~AudioPlayer() = default;
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    // Loudness of the current and later sounds, 0.0..1.0.
    virtual QFuture<void> setVolume(double volume) = 0;
    // Loop or play once for later sounds; a new player plays once.
    virtual QFuture<void> setReleaseMode(ReleaseMode mode) = 0;
    // Starts the asset at `path` (relative to the asset folder), replacing what this player was playing.
    // Completes once it sounds; fails when the asset is missing or cannot be played.
    virtual QFuture<void> play(const QString& path) = 0;
    // Stops the current sound.
    virtual QFuture<void> stop() = 0;
    // Whether a sound is playing now (a player that cannot tell says no).
    virtual bool isPlaying() const { return false; }
};

// A player on its own channel of the host's playback service. Without a service (none registered) every
// command of the player fails.
std::unique_ptr<AudioPlayer> makeAudioPlayer(AudioPlayback* playback);
// A player for a sound that loops for a long time (the tick): it decodes the asset once per play and loops it
// from memory, with no decoder running while it sounds. It always loops; a play-once mode is ignored.
std::unique_ptr<AudioPlayer> makeLoopingAudioPlayer(AudioPlayback* playback);

}  // namespace pestrel
