#include "audio/escalator.h"

#include <algorithm>

namespace pestrel {

Escalator::Escalator() {
    _clearOffTaskState();
}

void Escalator::_defer(std::function<void()> call) {
    _deferred.push_back(std::move(call));
}

void Escalator::start(FeedbackMode mode) {
    if (_dispatching) return _defer([this, mode] { start(mode); });
    _running = true;
    _mode = mode;
}

void Escalator::stop() {
    if (_dispatching) return _defer([this] { stop(); });
    _running = false;
}

void Escalator::reset() {
    if (_dispatching) return _defer([this] { reset(); });
    _onTask = true;
    _clearOffTaskState();
}

void Escalator::setOnTask(bool onTask) {
    if (_dispatching) return _defer([this, onTask] { setOnTask(onTask); });
    if (!_running || onTask == _onTask) return;
    _onTask = onTask;
    if (onTask) {
        if (_firedCount > 0) {
            // Calls the listeners make here run before the grace is set and the stage is cleared.
            _dispatch(PlayReturnDing{});
            _graceRemaining = returnGrace;
        }
        _resetEscalationStage();
    } else {
        _offTaskTime = Duration::zero();
    }
}

void Escalator::tick(Duration elapsed) {
    if (_dispatching) return _defer([this, elapsed] { tick(elapsed); });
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
        _dispatch(PlayPhrase{mode});
    } else {
        _dispatch(PlayPhraseWithSfx{mode});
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

void Escalator::_dispatch(const EscalatorAction& action) {
    _dispatching = true;
    _actions.publish(action);
    _dispatching = false;
    while (!_deferred.empty()) {
        auto call = std::move(_deferred.front());
        _deferred.pop_front();
        call();
    }
}

}  // namespace pestrel
