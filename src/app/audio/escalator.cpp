#include "audio/escalator.h"

#include <algorithm>

namespace pestrel {

Escalator::Escalator() {
    _clearOffTaskState();
}

void Escalator::start(FeedbackMode mode) {
    if (_actions.defer([this, mode] { start(mode); })) return;
    _running = true;
    _mode = mode;
}

void Escalator::stop() {
    if (_actions.defer([this] { stop(); })) return;
    _running = false;
}

void Escalator::reset() {
    if (_actions.defer([this] { reset(); })) return;
    _onTask = true;
    _clearOffTaskState();
}

void Escalator::setOnTask(bool onTask) {
    if (_actions.defer([this, onTask] { setOnTask(onTask); })) return;
    if (!_running || onTask == _onTask) return;
    _onTask = onTask;
    if (onTask) {
        if (_firedCount > 0) {
            // Calls the listeners make here run before the grace is set and the stage is cleared.
            _actions.dispatch(PlayReturnDing{});
            _graceRemaining = returnGrace;
        }
        _resetEscalationStage();
    } else {
        _offTaskTime = Duration::zero();
    }
}

void Escalator::tick(Duration elapsed) {
    if (_actions.defer([this, elapsed] { tick(elapsed); })) return;
    if (!_running || elapsed <= Duration::zero()) return;
    if (_graceRemaining > Duration::zero()) {
        const Duration paid = std::min(elapsed, _graceRemaining);
        _graceRemaining -= paid;
        elapsed -= paid;
    }
    if (elapsed > Duration::zero() && !_onTask) {
        _offTaskTime += elapsed;
        _maybeFire();
    }
}

void Escalator::dispose() {
    _actions.close();
}

void Escalator::_resetEscalationStage() {
    _offTaskTime = Duration::zero();
    _firedCount = 0;
    _rampIndex = 0;
    _tailIndex = 0;
    _nextTriggerAt = initialDelay;
}

void Escalator::_clearOffTaskState() {
    _resetEscalationStage();
    _graceRemaining = Duration::zero();
}

void Escalator::_maybeFire() {
    if (_offTaskTime < _nextTriggerAt) return;
    // One action however many thresholds this step crossed; each crossed threshold still counts.
    while (_offTaskTime >= _nextTriggerAt) {
        ++_firedCount;
        _advanceThreshold();
    }
    const FeedbackMode mode = _mode.value_or(FeedbackMode::taunt);
    if (_firedCount == 1) {
        _actions.dispatch(PlayPhrase{mode});
    } else {
        _actions.dispatch(PlayPhraseWithSfx{mode});
    }
}

void Escalator::_advanceThreshold() {
    if (_rampIndex < static_cast<int>(rampOffsets.size())) {
        _nextTriggerAt = initialDelay + rampOffsets[static_cast<std::size_t>(_rampIndex)];
        ++_rampIndex;
    } else {
        const auto last = static_cast<int>(tailSteps.size()) - 1;
        _nextTriggerAt += tailSteps[static_cast<std::size_t>(std::min(_tailIndex, last))];
        ++_tailIndex;
    }
}

}  // namespace pestrel
