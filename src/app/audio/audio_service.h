#pragma once

// Every sound the app makes: five players, one per kind of sound, and five volume levels that turn requests such
// as "a drill phrase" or "start the tick" into player commands with the right asset and effective volume.

#include <QFuture>
#include <QObject>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "audio/audio_player.h"
#include "audio/phrase_library.h"
#include "engine/models.h"
#include "engine/sound_levels.h"

namespace pestrel {

class Clock;
class ClockTimer;

// The service's five players, one per kind of sound.
enum class PlayerRole { tick, alarm, voice, sfx, preview };

class AudioService final : public QObject {
public:
    using PlayerFactory = std::function<std::unique_ptr<AudioPlayer>(PlayerRole)>;

    // The return sound plays at this share of the effect level.
    static constexpr double kReturnDingShare = 0.3;
    // How long a tick preview sounds.
    static constexpr int kTickPreviewMs = 1500;
    // A player other than the tick's that has had no command for this long, and plays nothing, is released; the
    // next sound of its kind builds a new one.
    static constexpr std::chrono::seconds kUnusedRelease{60};

    // Builds the tick player with `makePlayer` and sets it to loop; the other players are built by `makePlayer`
    // when first needed. All levels start at 1.0. `clock` runs the tick preview's stop timer and the unused
    // release, and outlives the service.
    AudioService(const PlayerFactory& makePlayer, Clock& clock, PhraseRandomizers randomizers = PhraseRandomizers());
    ~AudioService() override;

    // Level setters store the value clamped to 0.0..1.0. Master and tick also change a sounding tick at once;
    // the others take effect with the next sound of their kind.
    void setMasterVolume(double level);
    void setTickVolume(double level);
    void setAlarmVolume(double level);
    void setVoiceVolume(double level);
    void setSfxVolume(double level);
    double masterVolume() const { return levels_.master(); }
    double tickVolume() const { return levels_.tick(); }
    double alarmVolume() const { return levels_.alarm(); }
    double voiceVolume() const { return levels_.voice(); }
    double sfxVolume() const { return levels_.sfx(); }
    // The five stored levels as one value; setting them is the five setters in the order above.
    SoundLevels levels() const { return levels_; }
    void setLevels(const SoundLevels& levels);

    // Stores `level` (clamped) as the tick level, applies it, then loops the asset on the tick player.
    QFuture<void> startTick(const std::string& path, double level);
    // Stops the tick.
    QFuture<void> stopTick();
    // Plays the alarm asset once at the alarm level.
    QFuture<void> playAlarm(const std::string& path);
    // Stops the alarm.
    QFuture<void> stopAlarm();
    // Draws the mode's next phrase number and a voice now, then plays that phrase once at the voice level.
    QFuture<void> playPhrase(FeedbackMode mode);
    // The same as playPhrase, drawing from the same bags; for screens that offer a phrase preview.
    QFuture<void> previewPhrase(FeedbackMode mode);
    // Draws the mode's next attention effect now, then plays it once at the effect level.
    QFuture<void> playAttentionSfx(FeedbackMode mode);
    // Plays the return sound once at 30 % of the effect level.
    QFuture<void> playReturnDing();
    // Previews a tick (path containing "/tick/": loops, stopped after 1.5 s) or an alarm (plays once) on the
    // preview player, cutting short any earlier preview. Never touches the session's players.
    QFuture<void> previewSound(const std::string& path);

    // Whether the player of `role` exists now.
    bool hasPlayer(PlayerRole role) const { return slots_[index(role)].player != nullptr; }

private:
    // The path without a leading "assets/".
    static std::string stripAssetsPrefix(std::string_view path);

    struct Slot {
        std::unique_ptr<AudioPlayer> player;
        std::unique_ptr<ClockTimer> unusedRelease;
    };
    static constexpr std::size_t index(PlayerRole role) { return static_cast<std::size_t>(role); }
    // The player of `role`, built now if it is not there; every use restarts its unused release.
    AudioPlayer& player(PlayerRole role);
    void armUnusedRelease(PlayerRole role);

    QFuture<void> applyTickVolume();
    double effective(double level) const;
    // Runs `next` once `first` has completed; a failure of either fails the result.
    QFuture<void> then(QFuture<void> first, std::function<QFuture<void>()> next);
    // Sets the player's volume, then plays the asset.
    QFuture<void> playAt(PlayerRole role, double volume, const std::string& path);
    // Stops the player of `role` if it exists (a player never built plays nothing).
    QFuture<void> stopIfBuilt(PlayerRole role);

    PlayerFactory makePlayer_;
    std::array<Slot, 5> slots_;
    std::unique_ptr<ClockTimer> previewStopTimer_;
    // Counts previews: a preview's late steps do nothing once a later preview has begun.
    std::uint64_t previewGeneration_ = 0;
    PhraseRandomizers randomizers_;
    Clock& clock_;
    SoundLevels levels_;
};

}  // namespace pestrel
