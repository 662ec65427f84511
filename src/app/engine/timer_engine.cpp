#include "engine/timer_engine.h"

namespace pestrel {

TimerEngine::TimerEngine(SessionStreamRef stream)
    : stream_(std::move(stream)), totalFocusWindows_(stream_->totalFocusWindows()) {}

bool TimerEngine::_currentIsFocus() const {
    return index_ >= 0 && segmentKind(stream_->segments[static_cast<std::size_t>(index_)]) == SegmentKind::focus;
}

void TimerEngine::_defer(std::function<void()> call) {
    deferred_.push_back(std::move(call));
}

void TimerEngine::_dispatch(const EngineEvent& event) {
    dispatching_ = true;
    events_.publish(event);
    dispatching_ = false;
    // A deferred call that emits drains the rest of this same queue in its own dispatch.
    while (!deferred_.empty()) {
        auto call = std::move(deferred_.front());
        deferred_.pop_front();
        call();
    }
}

void TimerEngine::start() {
    if (dispatching_) return _defer([this] { start(); });
    if (state_ != EngineState::idle) return;
    index_ = 0;
    _beginSegment();
}

void TimerEngine::pause() {
    if (dispatching_) return _defer([this] { pause(); });
    if (!_running()) return;
    state_ = EngineState::paused;
    _dispatch(EnginePaused{});
}

void TimerEngine::resume() {
    if (dispatching_) return _defer([this] { resume(); });
    if (state_ != EngineState::paused) return;
    state_ = _currentIsFocus() ? EngineState::runningFocus : EngineState::runningRest;
    _dispatch(EngineResumed{});
}

void TimerEngine::abort() {
    if (dispatching_) return _defer([this] { abort(); });
    if (!_live()) return;
    state_ = EngineState::aborted;
    _dispatch(EngineAborted{});
}

void TimerEngine::skipSegment() {
    if (dispatching_) return _defer([this] { skipSegment(); });
    if (!_live()) return;
    const bool wasPaused = state_ == EngineState::paused;
    const bool wasFocus = _currentIsFocus();
    _dispatch(SegmentSkipped{});
    if (!_live()) return;  // a listener aborted
    if (wasFocus) ++completedFocusWindows_;
    _advance(wasPaused || state_ == EngineState::paused);
}

void TimerEngine::tick(Duration elapsed) {
    if (dispatching_) return _defer([this, elapsed] { tick(elapsed); });
    while (elapsed > Duration::zero() && _running()) {
        if (elapsed < remaining_) {
            remaining_ -= elapsed;
            _dispatch(TickUpdate{remaining_});
            return;
        }
        const Duration leftover = elapsed - remaining_;
        remaining_ = Duration::zero();
        _dispatch(TickUpdate{Duration::zero()});
        // Paused or aborted while the segment hit zero: it stays current and the leftover is dropped.
        if (!_running()) return;
        _completeSegment();
        elapsed = leftover;
    }
}

void TimerEngine::dispose() {
    // From inside a delivery, the event still reaches every listener before the stream closes.
    if (dispatching_) return _defer([this] { dispose(); });
    events_.close();
}

void TimerEngine::_beginSegment() {
    const Segment& segment = stream_->segments[static_cast<std::size_t>(index_)];
    remaining_ = segmentDuration(segment);
    if (const FocusWindowRef* window = asFocusWindow(segment)) {
        state_ = EngineState::runningFocus;
        _dispatch(SegmentStarted{SegmentKind::focus, index_, (*window)->mode, remaining_});
    } else {
        state_ = EngineState::runningRest;
        _dispatch(SegmentStarted{SegmentKind::rest, index_, std::nullopt, remaining_});
    }
}

void TimerEngine::_advance(bool keepPaused) {
    if (static_cast<std::size_t>(index_) + 1 < stream_->segments.size()) {
        ++index_;
        _beginSegment();
        // Listeners saw the new segment as running; it turns paused only now, without an event of its own.
        if (keepPaused && _running()) state_ = EngineState::paused;
    } else {
        state_ = EngineState::completed;
        _dispatch(StreamCompleted{});
    }
}

void TimerEngine::_completeSegment() {
    if (_currentIsFocus()) ++completedFocusWindows_;
    _dispatch(SegmentCompleted{});
    if (_live()) _advance(state_ == EngineState::paused);
}

}  // namespace pestrel
