/*
 * Counts off-task time while running and, at each threshold crossed, dispatches a phrase action,
 * which carries an attention effect after the first one. Each public command first offers itself
 * to actions_.defer; when defer takes it, the command returns and its lambda reruns it later with
 * the same arguments. Coming back on task after a fire dispatches the return ding, starts a grace
 * period that tick spends first, and restarts the threshold schedule.
 */
#include "audio/escalator.h"

#include <algorithm>

namespace pestrel {

Escalator::Escalator() {
    clearOffTaskState();
}

void Escalator::start(FeedbackMode mode) {
    if (actions_.defer([this, mode] { start(mode); })) return;
    running_ = true;
    mode_ = mode;
}

void Escalator::stop() {
    if (actions_.defer([this] { stop(); })) return;
    running_ = false;
}

void Escalator::reset() {
    if (actions_.defer([this] { reset(); })) return;
    onTask_ = true;
    clearOffTaskState();
}

void Escalator::setOnTask(bool onTask) {
    if (actions_.defer([this, onTask] { setOnTask(onTask); })) return;
    // Ignored while stopped or when the state is unchanged, so a repeated report brings no second
    // ding.
    if (!running_ || onTask == onTask_) return;
    onTask_ = onTask;
    if (onTask) {
        if (firedCount_ > 0) {
            // Calls the listeners make here run before the grace is set and the stage is cleared.
            actions_.dispatch(PlayReturnDing{});
            graceRemaining_ = returnGrace;
        }
        resetEscalationStage();
    } else {
        // Only the off-task time restarts here. The fired count and thresholds were already reset
        // when the user last came back.
        offTaskTime_ = Duration::zero();
    }
}

void Escalator::tick(Duration elapsed) {
    if (actions_.defer([this, elapsed] { tick(elapsed); })) return;
    if (!running_ || elapsed <= Duration::zero()) return;
    // Grace is spent whether on or off task: with 2 s of grace and 5 s elapsed, 3 s remain to
    // count.
    if (graceRemaining_ > Duration::zero()) {
        const Duration paid = std::min(elapsed, graceRemaining_);
        graceRemaining_ -= paid;
        elapsed -= paid;
    }
    if (elapsed > Duration::zero() && !onTask_) {
        offTaskTime_ += elapsed;
        maybeFire();
    }
}

void Escalator::shutDown() {
    actions_.close();
}

void Escalator::resetEscalationStage() {
    offTaskTime_ = Duration::zero();
    firedCount_ = 0;
    rampIndex_ = 0;
    tailIndex_ = 0;
    nextTriggerAt_ = initialDelay;
}

void Escalator::clearOffTaskState() {
    resetEscalationStage();
    graceRemaining_ = Duration::zero();
}

void Escalator::maybeFire() {
    if (offTaskTime_ < nextTriggerAt_) return;
    // One action however many thresholds this step crossed; each crossed threshold still counts.
    while (offTaskTime_ >= nextTriggerAt_) {
        ++firedCount_;
        advanceThreshold();
    }
    // Falls back to taunt when no mode has been set by start.
    const FeedbackMode mode = mode_.value_or(FeedbackMode::taunt);
    if (firedCount_ == 1) {
        actions_.dispatch(PlayPhrase{mode});
    } else {
        actions_.dispatch(PlayPhraseWithSfx{mode});
    }
}

void Escalator::advanceThreshold() {
    if (rampIndex_ < static_cast<int>(rampOffsets.size())) {
        nextTriggerAt_ = initialDelay + rampOffsets[static_cast<std::size_t>(rampIndex_)];
        ++rampIndex_;
    } else {
        // Past the ramp, the last tail step repeats: with two tail steps, the third and every
        // later tail threshold each add the second step.
        const auto last = static_cast<int>(tailSteps.size()) - 1;
        nextTriggerAt_ += tailSteps[static_cast<std::size_t>(std::min(tailIndex_, last))];
        ++tailIndex_;
    }
}

}  // namespace pestrel
