#pragma once

// The host's audio playback service: independent playback channels on Qt Multimedia that play assets given by
// paths relative to the asset folder. The host builds one service and registers it with the app view; the app's
// audio players each own one channel.

#include <QFuture>
#include <QObject>
#include <QString>

#include <memory>
#include <stdexcept>
#include <string>

class QAudioOutput;
class QMediaPlayer;
template <typename T>
class QPromise;

namespace pestrel {

class LoopChannel;

// The asset folder: $PESTREL_ASSET_DIR when set and not empty, otherwise "assets" beside the program (a build
// tree), otherwise ../share/pestrel/assets from the program's folder (an installed program).
QString assetDirectory();

// Why a playback command failed (missing or undecodable file, sound replaced or stopped before it started).
class PlaybackError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One channel: plays one sound at a time; starting a sound replaces whatever the channel was playing. Channels
// of one service sound together. Every command completes or fails on its own; failures carry a PlaybackError.
class PlaybackChannel final : public QObject {
    Q_OBJECT
public:
    PlaybackChannel(const QString& assetDir, QObject* parent = nullptr);
    ~PlaybackChannel() override;

    // Loudness of the current and later sounds, 0.0..1.0 (out-of-range values are clamped).
    QFuture<void> setVolume(double volume);
    // Whether later sounds repeat until stopped (true) or play once (false, the default).
    QFuture<void> setLooping(bool looping);
    // Starts the asset from its beginning. Completes once the sound is playing; fails when the file is missing
    // or cannot be decoded, or when a later play or stop on this channel comes first.
    QFuture<void> play(const QString& assetPath);
    // Stops the current sound; completes at once.
    QFuture<void> stop();

    // Whether a sound is playing now.
    bool isPlaying() const;
    double volume() const;
    bool looping() const { return looping_; }

signals:
    // A play-once sound reached its end.
    void finished();

private:
    void failPending(const QString& why);
    void onStatus();

    QString assetDir_;
    QMediaPlayer* player_;
    QAudioOutput* output_;
    bool looping_ = false;
    std::unique_ptr<QPromise<void>> pendingPlay_;
};

// Creates playback channels that resolve asset paths against one asset folder.
class AudioPlayback final : public QObject {
    Q_OBJECT
public:
    explicit AudioPlayback(QString assetDir = assetDirectory(), QObject* parent = nullptr);

    // The folder relative asset paths are resolved against.
    const QString& assetDir() const { return assetDir_; }
    // The file an asset path names: absolute paths unchanged, others below the asset folder.
    QString resolve(const QString& assetPath) const;
    // A new independent channel; the caller owns it.
    std::unique_ptr<PlaybackChannel> createChannel() const;
    // A new channel for a sound that loops for a long time, played from memory; the caller owns it.
    std::unique_ptr<LoopChannel> createLoopChannel() const;

private:
    QString assetDir_;
};

}  // namespace pestrel
