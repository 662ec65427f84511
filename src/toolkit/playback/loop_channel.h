#pragma once

// A channel for sounds that repeat for a long time (the tick): the asset is decoded once when it starts and
// looped from memory into a PulseAudio stream with a long buffer, so a running loop costs one wake-up of the
// client every second or so and no decoder at all. Loudness is the stream's own volume in the sound server, so
// a change is heard at once, and stopping drops what is buffered. Stopping also frees the decoded sound, the
// stream and the connection.

#include <QFuture>
#include <QObject>
#include <QString>

#include <memory>

namespace pestrel {

class LoopStream;

class LoopChannel final : public QObject {
    Q_OBJECT
public:
    explicit LoopChannel(QString assetDir, QObject* parent = nullptr);
    ~LoopChannel() override;

    // Loudness, 0.0..1.0 (clamped); applies to a sounding loop at once.
    QFuture<void> setVolume(double volume);
    // Decodes the asset and starts looping it from its beginning, replacing what was playing. Completes once the
    // sound server plays the stream; fails (PlaybackError) when the file is missing or cannot be decoded, when no
    // sound server answers, or when a later play or stop comes first.
    QFuture<void> play(const QString& assetPath);
    // Stops at once and frees the sound and the stream.
    QFuture<void> stop();

    bool isPlaying() const;
    double volume() const { return volume_; }
    // Bytes of decoded sound held now (0 while stopped).
    qsizetype bufferBytes() const;

private:
    friend class LoopStream;
    void onStreamReport(quint64 streamId, bool ok, const QString& why);

    QString assetDir_;
    quint64 lastStreamId_ = 0;
    double volume_ = 1.0;
    std::unique_ptr<LoopStream> stream_;
};

}  // namespace pestrel
