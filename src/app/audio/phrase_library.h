#pragma once

// Names of every audio asset the app plays, and the random choice of the next phrase, voice and effect.
// Paths are relative to the asset folder, with forward slashes and no leading "assets/".

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "audio/shuffle_bag.h"
#include "engine/models.h"

namespace pestrel {

// The six voices, in their fixed order.
inline constexpr std::array<std::string_view, 6> kVoices = {"alloy", "ash", "coral", "fable", "onyx", "nova"};

// Phrase numbers run from 1 to this.
inline constexpr int kPhrasesPerMode = 30;

// The sound played when the user comes back on task.
inline constexpr std::string_view kReturnDingAsset = "audio/sfx/encourage_ding.mp3";

// A selectable tick or alarm sound: the name a focus window stores and the label screens show.
struct SoundChoice {
    std::string_view name;
    std::string_view label;
};
// Tick sounds, the default ("clocktick") first.
inline constexpr std::array<SoundChoice, 3> kTickSounds = {
    SoundChoice{"clocktick", "Clock tick"}, SoundChoice{"metronome", "Metronome"}, SoundChoice{"beep", "Soft beep"}};
// Alarm sounds, the default ("bell") first.
inline constexpr std::array<SoundChoice, 3> kAlarmSounds = {SoundChoice{"bell", "Bell"}, SoundChoice{"chime", "Chime"},
                                                            SoundChoice{"horn", "Horn"}};

// "audio/<mode>/phrase_<number, at least two digits>_<voice>.mp3". Range and voice are not checked.
std::string phraseAsset(FeedbackMode mode, int number, std::string_view voice);

// "audio/tick/<name>.ogg" for "metronome", else "audio/tick/<name>.mp3"; an absent name, or one not in
// kTickSounds, means "clocktick".
std::string tickAssetPath(const std::optional<std::string>& name);

// "audio/alarm/<name>.mp3"; an absent name, or one not in kAlarmSounds, means "bell".
std::string alarmAssetPath(const std::optional<std::string>& name);

// The attention effects of a mode, in the order its bag receives them. Explicit shares taunt's files.
const std::vector<std::string>& attentionEffects(FeedbackMode mode);

// One bag of phrase numbers and one bag of effects per mode, plus the voice choice; nine independent generators.
class PhraseRandomizers final {
public:
    // Every generator seeded differently on every run.
    PhraseRandomizers();
    // Deterministic: the generators are derived from `seed` (each still distinct from the others).
    explicit PhraseRandomizers(std::uint32_t seed);

    // One of the six voices, chosen uniformly and independently of every earlier choice.
    std::string_view randomVoice();
    // The next phrase number (1..30) of the mode; every number once per cycle.
    int nextPhraseIndex(FeedbackMode mode);
    // The next effect path of the mode; never the same path twice in a row.
    std::string nextSfx(FeedbackMode mode);

private:
    explicit PhraseRandomizers(const std::function<RandomEngine()>& makeEngine);

    RandomEngine voiceRandom_;
    std::vector<ShuffleBag<int>> phraseBags_;       // indexed by mode
    std::vector<ShuffleBag<std::string>> sfxBags_;  // indexed by mode
};

}  // namespace pestrel
