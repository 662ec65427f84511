/*
 * Plays assets through one QMediaPlayer per PlaybackChannel and turns each play into a future that
 * settles once the player is audible. pendingPlay_ holds at most one promise. failPending settles
 * it with a PlaybackError; this happens on a later play, a stop, a player error, undecodable media
 * or destruction. onStatus completes it when the player is in the playing state with media loaded.
 * Looping restarts the player at the end of the media. AudioPlayback only holds the asset folder,
 * resolves paths against it and builds channels.
 */
#include "toolkit/playback/audio_playback.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QPromise>
#include <QUrl>

#include <algorithm>

#include "toolkit/playback/loop_channel.h"

namespace pestrel {

namespace {

QString resolveIn(const QString& assetDir, const QString& assetPath) {
    if (QDir::isAbsolutePath(assetPath)) return assetPath;
    return QDir(assetDir).filePath(assetPath);
}

QFuture<void> failed(const QString& why) {
    return QtFuture::makeExceptionalFuture<void>(std::make_exception_ptr(PlaybackError(why.toStdString())));
}

}  // namespace

QString assetDirectory() {
    QString fromEnv = qEnvironmentVariable("PESTREL_ASSET_DIR");
    if (!fromEnv.isEmpty()) return fromEnv;
    const QDir programDir(QCoreApplication::applicationDirPath());
    // A build tree keeps them beside the program; an installed program in share/pestrel beside its bin folder.
    if (programDir.exists(QStringLiteral("assets"))) return programDir.filePath(QStringLiteral("assets"));
    // cleanPath folds the "..": for example, /usr/bin/../share/pestrel/assets becomes
    // /usr/share/pestrel/assets.
    return QDir::cleanPath(programDir.filePath(QStringLiteral("../share/pestrel/assets")));
}

PlaybackChannel::PlaybackChannel(const QString& assetDir, QObject* parent)
    : QObject(parent), assetDir_(assetDir), player_(new QMediaPlayer(this)), output_(new QAudioOutput(this)) {
    player_->setAudioOutput(output_);
    connect(player_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia) {
            // Looping restarts at the end rather than through the player's loop count, which not every media
            // backend honours.
            if (looping_) {
                player_->setPosition(0);
                player_->play();
            } else {
                emit finished();
            }
        }
        // Runs after every status change: a play whose state is already Playing becomes audible
        // only when its media reaches a loaded status.
        onStatus();
    });
    connect(player_, &QMediaPlayer::playbackStateChanged, this, &PlaybackChannel::onStatus);
    connect(player_, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString& message) {
        // Only a play still waiting is failed; an error after the sound was heard leaves nothing
        // to settle.
        failPending(QStringLiteral("cannot play %1: %2").arg(player_->source().toLocalFile(), message));
    });
}

PlaybackChannel::~PlaybackChannel() {
    // A play still waiting gets a PlaybackError rather than staying open.
    failPending(QStringLiteral("playback channel closed"));
}

QFuture<void> PlaybackChannel::setVolume(double volume) {
    // For example, 1.5 becomes 1.0 and -0.2 becomes 0.0.
    output_->setVolume(static_cast<float>(std::clamp(volume, 0.0, 1.0)));
    return QtFuture::makeReadyFuture();
}

QFuture<void> PlaybackChannel::setLooping(bool looping) {
    // Read at each end of media, so it also decides whether the sound playing now restarts.
    looping_ = looping;
    return QtFuture::makeReadyFuture();
}

QFuture<void> PlaybackChannel::play(const QString& assetPath) {
    // The earlier promise is settled first, so at most one play is ever pending.
    failPending(QStringLiteral("replaced by a later sound"));
    player_->stop();
    const QString file = resolveIn(assetDir_, assetPath);
    if (!QFileInfo(file).isFile()) {
        // The old source is dropped, so nothing of the previous sound stays loaded.
        player_->setSource(QUrl());
        return failed(QStringLiteral("no such asset: %1").arg(assetPath));
    }
    // Set before the player starts, so onStatus can complete it.
    pendingPlay_ = std::make_unique<QPromise<void>>();
    pendingPlay_->start();
    QFuture<void> result = pendingPlay_->future();
    const QUrl url = QUrl::fromLocalFile(file);
    // For the same file, rewinding to the start is enough for the play to begin from its
    // beginning.
    if (player_->source() == url) {
        player_->setPosition(0);
    } else {
        player_->setSource(url);
    }
    player_->play();
    // Media already loaded may complete the future here, before it is returned.
    onStatus();
    return result;
}

QFuture<void> PlaybackChannel::stop() {
    failPending(QStringLiteral("stopped before it started"));
    player_->stop();
    return QtFuture::makeReadyFuture();
}

bool PlaybackChannel::isPlaying() const {
    return player_->playbackState() == QMediaPlayer::PlayingState;
}

double PlaybackChannel::volume() const {
    return output_->volume();
}

void PlaybackChannel::failPending(const QString& why) {
    if (!pendingPlay_) return;
    // Moved out before it is settled, so pendingPlay_ is already empty and a second call does
    // nothing.
    auto promise = std::move(pendingPlay_);
    promise->setException(std::make_exception_ptr(PlaybackError(why.toStdString())));
    promise->finish();
}

void PlaybackChannel::onStatus() {
    const auto status = player_->mediaStatus();
    if (status == QMediaPlayer::InvalidMedia) {
        failPending(QStringLiteral("cannot decode %1").arg(player_->source().toLocalFile()));
        return;
    }
    // Audible: the player runs and has media data in hand.
    const bool loaded = status == QMediaPlayer::BufferedMedia || status == QMediaPlayer::BufferingMedia ||
                        status == QMediaPlayer::LoadedMedia;
    // For example, a new source gives LoadingMedia while the state is already Playing; completion
    // waits for LoadedMedia or a buffering status.
    if (pendingPlay_ && loaded && player_->playbackState() == QMediaPlayer::PlayingState) {
        auto promise = std::move(pendingPlay_);
        promise->finish();
    }
}

AudioPlayback::AudioPlayback(QString assetDir, QObject* parent) : QObject(parent), assetDir_(std::move(assetDir)) {}

QString AudioPlayback::resolve(const QString& assetPath) const {
    return resolveIn(assetDir_, assetPath);
}

std::unique_ptr<PlaybackChannel> AudioPlayback::createChannel() const {
    // No parent: the unique_ptr alone owns the channel.
    return std::make_unique<PlaybackChannel>(assetDir_);
}

std::unique_ptr<LoopChannel> AudioPlayback::createLoopChannel() const {
    return std::make_unique<LoopChannel>(assetDir_);
}

}  // namespace pestrel
