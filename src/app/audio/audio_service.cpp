#include "audio/audio_service.h"

#include <QPointer>
#include <QPromise>

#include <algorithm>
#include <chrono>

#include "toolkit/core/clock.h"
#include "toolkit/playback/audio_playback.h"

namespace pestrel {

namespace {

double clamp01(double level) {
    return std::clamp(level, 0.0, 1.0);
}

QString qPath(std::string_view path) {
    return QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()));
}

}  // namespace

AudioService::AudioService(const PlayerFactory& makePlayer, Clock& clock, PhraseRandomizers randomizers)
    : makePlayer_(makePlayer), randomizers_(std::move(randomizers)), clock_(clock) {
    // The tick's player holds nothing until it plays, so it is built at once and set to loop for good.
    player(PlayerRole::tick).setReleaseMode(ReleaseMode::loop);
}

AudioService::~AudioService() = default;

AudioPlayer& AudioService::player(PlayerRole role) {
    Slot& slot = slots_[index(role)];
    if (!slot.player) slot.player = makePlayer_(role);
    if (role != PlayerRole::tick) armUnusedRelease(role);
    return *slot.player;
}

void AudioService::armUnusedRelease(PlayerRole role) {
    slots_[index(role)].unusedRelease = clock_.singleShot(kUnusedRelease, [this, role] {
        Slot& slot = slots_[index(role)];
        if (slot.player && slot.player->isPlaying()) {
            armUnusedRelease(role);
            return;
        }
        slot.player.reset();
    });
}

QFuture<void> AudioService::stopIfBuilt(PlayerRole role) {
    if (!hasPlayer(role)) return QtFuture::makeReadyFuture();
    return player(role).stop();
}

void AudioService::setMasterVolume(double level) {
    levels_ = levels_.copyWith({.master = clamp01(level)});
    applyTickVolume();
}

void AudioService::setTickVolume(double level) {
    levels_ = levels_.copyWith({.tick = clamp01(level)});
    applyTickVolume();
}

void AudioService::setAlarmVolume(double level) {
    levels_ = levels_.copyWith({.alarm = clamp01(level)});
}
void AudioService::setVoiceVolume(double level) {
    levels_ = levels_.copyWith({.voice = clamp01(level)});
}
void AudioService::setSfxVolume(double level) {
    levels_ = levels_.copyWith({.sfx = clamp01(level)});
}

void AudioService::setLevels(const SoundLevels& levels) {
    setMasterVolume(levels.master());
    setTickVolume(levels.tick());
    setAlarmVolume(levels.alarm());
    setVoiceVolume(levels.voice());
    setSfxVolume(levels.sfx());
}

double AudioService::effective(double level) const {
    return clamp01(level * levels_.master());
}

QFuture<void> AudioService::applyTickVolume() {
    return player(PlayerRole::tick).setVolume(effective(levels_.tick()));
}

QFuture<void> AudioService::then(QFuture<void> first, std::function<QFuture<void>()> next) {
    // The next command always waits for a turn of the event loop, even when the player answered at once: what the
    // caller does right after this call (such as stopping the alarm as the next segment starts) reaches the player
    // before the command that follows here. A player that answers later gives the same order. This composes
    // futures rather than continuing on the UI thread: the players answer there, a failure of the first command
    // fails the whole, and a service gone meanwhile cancels it.
    QPointer<AudioService> self(this);
    return first
        .then(QtFuture::Launch::Sync,
              [self, next = std::move(next)]() mutable {
                  auto promise = std::make_shared<QPromise<QFuture<void>>>();
                  promise->start();
                  QFuture<QFuture<void>> queued = promise->future();
                  if (self) {
                      QMetaObject::invokeMethod(
                          self.data(),
                          [promise, next = std::move(next)] {
                              promise->addResult(next());
                              promise->finish();
                          },
                          Qt::QueuedConnection);
                  }
                  return queued;
              })
        .unwrap();
}

// The steps name the player by its role, not by reference: an unused player may be released between two steps.
QFuture<void> AudioService::playAt(PlayerRole role, double volume, const std::string& path) {
    const QString asset = qPath(stripAssetsPrefix(path));
    return then(player(role).setVolume(volume), [this, role, asset] { return player(role).play(asset); });
}

QFuture<void> AudioService::startTick(const std::string& path, double level) {
    levels_ = levels_.copyWith({.tick = clamp01(level)});
    const QString asset = qPath(stripAssetsPrefix(path));
    return then(applyTickVolume(), [this, asset] { return player(PlayerRole::tick).play(asset); });
}

QFuture<void> AudioService::stopTick() {
    return player(PlayerRole::tick).stop();
}

QFuture<void> AudioService::playAlarm(const std::string& path) {
    return playAt(PlayerRole::alarm, effective(levels_.alarm()), path);
}

QFuture<void> AudioService::stopAlarm() {
    return stopIfBuilt(PlayerRole::alarm);
}

QFuture<void> AudioService::playPhrase(FeedbackMode mode) {
    const int number = randomizers_.nextPhraseIndex(mode);
    const std::string_view voice = randomizers_.randomVoice();
    return playAt(PlayerRole::voice, effective(levels_.voice()), phraseAsset(mode, number, voice));
}

QFuture<void> AudioService::previewPhrase(FeedbackMode mode) {
    return playPhrase(mode);
}

QFuture<void> AudioService::playAttentionSfx(FeedbackMode mode) {
    return playAt(PlayerRole::sfx, effective(levels_.sfx()), randomizers_.nextSfx(mode));
}

QFuture<void> AudioService::playReturnDing() {
    return playAt(PlayerRole::sfx, effective(levels_.sfx() * kReturnDingShare), std::string(kReturnDingAsset));
}

QFuture<void> AudioService::previewSound(const std::string& path) {
    if (previewStopTimer_) previewStopTimer_->cancel();
    const std::uint64_t generation = ++previewGeneration_;
    const bool tick = path.find("/tick/") != std::string::npos;
    const QString asset = qPath(stripAssetsPrefix(path));
    constexpr PlayerRole role = PlayerRole::preview;
    // Each later step first checks that no other preview has begun since: the later preview owns the player, and
    // none of this one's commands, nor its stop timer, may reach it.
    auto unlessReplaced = [this, generation](std::function<QFuture<void>()> next) {
        return [this, generation, next = std::move(next)]() -> QFuture<void> {
            if (generation != previewGeneration_) {
                return QtFuture::makeExceptionalFuture<void>(
                    std::make_exception_ptr(PlaybackError("replaced by a later preview")));
            }
            return next();
        };
    };
    QFuture<void> volumeSet =
        then(player(role).stop(), unlessReplaced([this, tick] {
                 return player(role).setVolume(effective(tick ? levels_.tick() : levels_.alarm()));
             }));
    QFuture<void> modeSet =
        then(volumeSet, unlessReplaced([this, tick] {
                 return player(role).setReleaseMode(tick ? ReleaseMode::loop : ReleaseMode::playOnce);
             }));
    QFuture<void> playing = then(modeSet, unlessReplaced([this, asset] { return player(role).play(asset); }));
    if (!tick) return playing;
    return then(playing, unlessReplaced([this] {
                    previewStopTimer_ = clock_.singleShot(std::chrono::milliseconds(kTickPreviewMs), [this] {
                        if (hasPlayer(role)) player(role).stop();
                    });
                    return QtFuture::makeReadyFuture();
                }));
}

std::string AudioService::stripAssetsPrefix(std::string_view path) {
    constexpr std::string_view prefix = "assets/";
    if (path.substr(0, prefix.size()) == prefix) path.remove_prefix(prefix.size());
    return std::string(path);
}

}  // namespace pestrel
