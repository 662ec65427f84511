#pragma once

// Decides when a user who is off task during a focus segment hears something, and how insistent it is.
//
// Off-task time is fed in through `tick`; each time it crosses the next threshold of the schedule
// 10, 20, 30, 45, 60, 75, 85, 90, 95, 100 ... s, one action is emitted: a phrase the first time, a phrase with an
// attention effect after that. Coming back after at least one action emits the return sound and starts a quiet
// grace period. Actions are delivered synchronously; calls made by a listener during a delivery are queued and
// run in order right after it, before the interrupted operation goes on. A listener must not destroy the
// escalator from inside a delivery.

#include <array>
#include <chrono>
#include <optional>
#include <variant>

#include "engine/deferred_dispatch.h"
#include "engine/models.h"

namespace pestrel {

// First action of an off-task stretch.
struct PlayPhrase {
    FeedbackMode mode = FeedbackMode::taunt;
    friend bool operator==(const PlayPhrase&, const PlayPhrase&) = default;
};
// Every later action of the stretch: a phrase and an attention effect together.
struct PlayPhraseWithSfx {
    FeedbackMode mode = FeedbackMode::taunt;
    friend bool operator==(const PlayPhraseWithSfx&, const PlayPhraseWithSfx&) = default;
};
// The user came back after at least one action.
struct PlayReturnDing {
    friend bool operator==(const PlayReturnDing&, const PlayReturnDing&) = default;
};

using EscalatorAction = std::variant<PlayPhrase, PlayPhraseWithSfx, PlayReturnDing>;

class Escalator final {
public:
    // Off-task time of the first action.
    static constexpr Duration initialDelay = std::chrono::seconds(10);
    // After each of the first actions the next threshold lies at initialDelay plus the next entry.
    static constexpr std::array<Duration, 4> rampOffsets = {std::chrono::seconds(10), std::chrono::seconds(20),
                                                            std::chrono::seconds(35), std::chrono::seconds(50)};
    // After the ramp each threshold lies one step beyond the previous; the last step repeats.
    static constexpr std::array<Duration, 3> tailSteps = {std::chrono::seconds(15), std::chrono::seconds(10),
                                                          std::chrono::seconds(5)};
    // Quiet time after the return sound.
    static constexpr Duration returnGrace = std::chrono::seconds(20);

    // Stopped, on task, no grace, first threshold at initialDelay.
    Escalator();
    Escalator(const Escalator&) = delete;
    Escalator& operator=(const Escalator&) = delete;

    // Runs in `mode`; a restart after `stop` continues the current stretch.
    void start(FeedbackMode mode);
    // Stops time and on-task changes from counting; keeps the stretch.
    void stop();
    // Marks the user on task and clears the stretch and the grace; running and mode stay.
    void reset();
    // Reports an on-task change; ignored while stopped or when nothing changes.
    void setOnTask(bool onTask);
    // Feeds elapsed time: it pays off grace first, then counts as off-task time while off task.
    void tick(Duration elapsed);
    // The actions, delivered inside the call that causes them.
    EventStream<EscalatorAction>& actions() { return actions_.events(); }
    // Closes the action stream.
    void shutDown();

    // Whether started and not stopped.
    bool running() const { return running_; }
    // The mode of the last `start`.
    std::optional<FeedbackMode> mode() const { return mode_; }
    // The on-task state as last reported while running.
    bool onTask() const { return onTask_; }
    // Off-task time of the current stretch.
    Duration offTaskTime() const { return offTaskTime_; }
    // Grace still to run down.
    Duration graceRemaining() const { return graceRemaining_; }
    // Thresholds crossed in the current stretch.
    int firedCount() const { return firedCount_; }
    // Off-task time at which the next action fires.
    Duration nextTriggerAt() const { return nextTriggerAt_; }

private:
    void resetEscalationStage();
    void clearOffTaskState();
    void maybeFire();
    void advanceThreshold();

    DeferredDispatch<EscalatorAction> actions_;
    bool running_ = false;
    std::optional<FeedbackMode> mode_;
    bool onTask_ = true;
    Duration offTaskTime_{0};
    Duration graceRemaining_{0};
    int firedCount_ = 0;
    int rampIndex_ = 0;
    int tailIndex_ = 0;
    Duration nextTriggerAt_ = initialDelay;
};

}  // namespace pestrel
