#pragma once

// The five volume levels (master, tick, alarm, voice, sfx), each 0.0..1.0 by convention: what the audio service
// plays at, what the sound sheet edits and what the settings document stores.

#include <optional>

namespace pestrel {

class SoundLevels final {
public:
    // The levels a new audio service starts with: all 1.0.
    SoundLevels() = default;
    SoundLevels(double master, double tick, double alarm, double voice, double sfx)
        : master_(master), tick_(tick), alarm_(alarm), voice_(voice), sfx_(sfx) {}

    double master() const { return master_; }
    double tick() const { return tick_; }
    double alarm() const { return alarm_; }
    double voice() const { return voice_; }
    double sfx() const { return sfx_; }

    // Levels to replace; absent ones are kept. Use as copyWith({.tick = 0.4}).
    struct Changes {
        std::optional<double> master = std::nullopt;
        std::optional<double> tick = std::nullopt;
        std::optional<double> alarm = std::nullopt;
        std::optional<double> voice = std::nullopt;
        std::optional<double> sfx = std::nullopt;
    };
    // A copy with the given levels replaced.
    SoundLevels copyWith(const Changes& changes) const {
        return {changes.master.value_or(master_), changes.tick.value_or(tick_), changes.alarm.value_or(alarm_),
                changes.voice.value_or(voice_), changes.sfx.value_or(sfx_)};
    }

    bool operator==(const SoundLevels&) const = default;

private:
    double master_ = 1.0;
    double tick_ = 1.0;
    double alarm_ = 1.0;
    double voice_ = 1.0;
    double sfx_ = 1.0;
};

}  // namespace pestrel
