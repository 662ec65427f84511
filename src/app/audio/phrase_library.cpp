/*
 * Builds every asset path from fixed templates and hands out random phrase numbers, voices and
 * effects. Tick and alarm names from settings pass through knownSound, so an unknown name falls
 * back to the first choice. PhraseRandomizers owns one ShuffleBag per mode for phrase numbers, one
 * per mode for effects, and a separate generator for voices; all generators come from a single
 * factory called in a fixed order, so a seed reproduces every sequence.
 */
#include "audio/phrase_library.h"

#include <numeric>

namespace pestrel {

namespace {

// The enum's underlying value is the index into the per-mode bag vectors.
std::size_t modeIndex(FeedbackMode mode) {
    return static_cast<std::size_t>(mode);
}

std::vector<std::string> sfxPaths(std::string_view prefix, std::initializer_list<std::string_view> names) {
    std::vector<std::string> paths;
    paths.reserve(names.size());
    // Prefix "taunt" and name "airhorn.mp3" give "audio/sfx/taunt_airhorn.mp3"; each name carries
    // its own extension.
    for (std::string_view name : names) paths.push_back("audio/sfx/" + std::string(prefix) + "_" + std::string(name));
    return paths;
}

// `name` if it is one of `choices`, else the first (the default). Names come from settings files: only the
// listed ones ever become part of a path.
template <std::size_t N>
std::string knownSound(const std::optional<std::string>& name, const std::array<SoundChoice, N>& choices) {
    for (const SoundChoice& choice : choices) {
        if (name && *name == choice.name) return *name;
    }
    return std::string(choices[0].name);
}

}  // namespace

std::string phraseAsset(FeedbackMode mode, int number, std::string_view voice) {
    std::string digits = std::to_string(number);
    // Pads to two digits: 7 becomes "07", while 12 and 123 stay as they are.
    if (digits.size() < 2) digits.insert(0, 2 - digits.size(), '0');
    std::string path = "audio/";
    path += feedbackModeName(mode);
    path += "/phrase_";
    path += digits;
    path += '_';
    path += voice;
    path += ".mp3";
    return path;
}

std::string tickAssetPath(const std::optional<std::string>& name) {
    const std::string n = knownSound(name, kTickSounds);
    // Only "metronome" maps to .ogg; "beep" gives "audio/tick/beep.mp3".
    return "audio/tick/" + n + (n == "metronome" ? ".ogg" : ".mp3");
}

std::string alarmAssetPath(const std::optional<std::string>& name) {
    return "audio/alarm/" + knownSound(name, kAlarmSounds) + ".mp3";
}

const std::vector<std::string>& attentionEffects(FeedbackMode mode) {
    // Function-local statics: each list is built once, on the first call, and the returned
    // references stay valid for the rest of the program.
    static const std::vector<std::string> taunt =
        sfxPaths("taunt", {"airhorn.mp3", "bikehorn.mp3", "brakes.mp3", "buzzer.mp3", "dogbark.mp3", "fart.mp3",
                           "glassbreak.mp3", "glassclink.mp3", "kazoo.mp3", "recordscratch.mp3", "rubberchicken.mp3",
                           "splat.mp3", "whistle.mp3"});
    static const std::vector<std::string> encourage =
        sfxPaths("encourage", {"airhorn.mp3", "applause.mp3", "chaching.mp3", "crowdcheer.mp3", "ding.mp3",
                               "fanfare.mp3", "fireworks.mp3", "orchestralsting.mp3", "ping.mp3", "schoolbell.mp3",
                               "sparkle.mp3", "windchime.mp3"});
    static const std::vector<std::string> drill = sfxPaths(
        "drill", {"bassdrum.mp3", "bugle.ogg", "gong.mp3", "helicopter.mp3", "klaxon.ogg", "marching.mp3", "siren.mp3",
                  "snareroll.mp3", "startpistol.ogg", "thunder.mp3", "warhorn.mp3", "whistleblast.mp3"});
    switch (mode) {
    case FeedbackMode::encourage: return encourage;
    case FeedbackMode::drill: return drill;
    case FeedbackMode::taunt:
    case FeedbackMode::explicit_: break;
    }
    return taunt;
}

PhraseRandomizers::PhraseRandomizers(const std::function<RandomEngine()>& makeEngine) : voiceRandom_(makeEngine()) {
    // Phrase numbers run from 1 to kPhrasesPerMode. Phrase bags have no seam guard, so a cycle may
    // start with the number that ended the previous one.
    std::vector<int> numbers(kPhrasesPerMode);
    std::iota(numbers.begin(), numbers.end(), 1);
    phraseBags_.reserve(kFeedbackModes.size());
    sfxBags_.reserve(kFeedbackModes.size());
    for (std::size_t i = 0; i < kFeedbackModes.size(); ++i) {
        phraseBags_.emplace_back(numbers, false, makeEngine());
    }
    // Effect bags keep the seam guard. The factory is called for the voice, then for every phrase
    // bag, then for every effect bag; reordering these steps changes which engine each bag gets
    // under a seed.
    for (FeedbackMode mode : kFeedbackModes) {
        sfxBags_.emplace_back(attentionEffects(mode), true, makeEngine());
    }
}

PhraseRandomizers::PhraseRandomizers() : PhraseRandomizers(std::function<RandomEngine()>(freshRandomEngine)) {}

PhraseRandomizers::PhraseRandomizers(std::uint32_t seed)
    : PhraseRandomizers(std::function<RandomEngine()>([seed, stream = std::uint32_t{0}]() mutable {
          std::seed_seq seq{seed, stream++};
          return RandomEngine(seq);
      })) {}

std::string_view PhraseRandomizers::randomVoice() {
    return kVoices[std::uniform_int_distribution<std::size_t>(0, kVoices.size() - 1)(voiceRandom_)];
}

int PhraseRandomizers::nextPhraseIndex(FeedbackMode mode) {
    return phraseBags_[modeIndex(mode)].draw();
}

std::string PhraseRandomizers::nextSfx(FeedbackMode mode) {
    return sfxBags_[modeIndex(mode)].draw();
}

}  // namespace pestrel
