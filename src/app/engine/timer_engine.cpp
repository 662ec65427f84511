/*
 * Runs a stream one segment at a time. `start` begins segment 0, and `tick` counts `remaining_`
 * down; when a segment runs out, `completeSegment` counts a finished focus window and `advance`
 * either begins the next segment or ends the stream. Each public call first offers itself to
 * `events_.defer`, so a call made by a listener during a delivery is queued and replayed
 * afterwards instead of running nested. After every dispatch the code checks the state again,
 * because a listener may have paused or aborted the engine meanwhile. `extended_` is added to the
 * stored segment length and is reset by `beginSegment`.
 */
#include "engine/timer_engine.h"

#include <algorithm>

#include "engine/saturating.h"

namespace pestrel {

TimerEngine::TimerEngine(SessionStreamRef stream)
    : stream_(std::move(stream)), totalFocusWindows_(stream_->totalFocusWindows()) {}

bool TimerEngine::currentIsFocus() const {
    // False before `start`, where `index_` is -1 and indexing the segments would be out of range.
    return index_ >= 0 && segmentKind(stream_->segments[static_cast<std::size_t>(index_)]) == SegmentKind::focus;
}

void TimerEngine::start() {
    // True means a delivery is under way and this same call was queued; it checks the state again
    // when it finally runs.
    if (events_.defer([this] { start(); })) return;
    if (state_ != EngineState::ready) return;
    index_ = 0;
    beginSegment();
}

void TimerEngine::pause() {
    if (events_.defer([this] { pause(); })) return;
    if (!running()) return;
    state_ = EngineState::paused;
    events_.dispatch(EnginePaused{});
}

void TimerEngine::resume() {
    if (events_.defer([this] { resume(); })) return;
    if (state_ != EngineState::paused) return;
    state_ = currentIsFocus() ? EngineState::runningFocus : EngineState::runningRest;
    events_.dispatch(EngineResumed{});
}

void TimerEngine::abort() {
    if (events_.defer([this] { abort(); })) return;
    if (!live()) return;
    state_ = EngineState::aborted;
    events_.dispatch(EngineAborted{});
}

void TimerEngine::skipSegment() {
    if (events_.defer([this] { skipSegment(); })) return;
    if (!live()) return;
    // Both are taken before the dispatch, because a listener may pause the engine or move it on
    // while handling `SegmentSkipped`.
    const bool wasPaused = state_ == EngineState::paused;
    const bool wasFocus = currentIsFocus();
    events_.dispatch(SegmentSkipped{});
    if (!live()) return;  // a listener aborted
    // A skipped focus window counts as completed, just like one that ran out.
    if (wasFocus) ++completedFocusWindows_;
    // The next segment stays paused if the engine was paused before the skip or a listener paused
    // it during the event.
    advance(wasPaused || state_ == EngineState::paused);
}

void TimerEngine::tick(Duration elapsed) {
    if (events_.defer([this, elapsed] { tick(elapsed); })) return;
    // With 10 s remaining, `elapsed` of 25 s and a next segment of 60 s, the first pass completes
    // the segment with 15 s left over, and the second pass leaves 45 s and reports `TickUpdate{45
    // s}`.
    while (elapsed > Duration::zero() && running()) {
        // The comparison is strict, so elapsed time equal to what remains completes the segment
        // with zero left over, and the loop then ends.
        if (elapsed < remaining_) {
            remaining_ -= elapsed;
            events_.dispatch(TickUpdate{remaining_});
            return;
        }
        const Duration leftover = elapsed - remaining_;
        remaining_ = Duration::zero();
        events_.dispatch(TickUpdate{Duration::zero()});
        // Paused or aborted while the segment hit zero: it stays current and the leftover is dropped.
        if (!running()) return;
        completeSegment();
        elapsed = leftover;
    }
}

void TimerEngine::rewind(Duration time) {
    if (events_.defer([this, time] { rewind(time); })) return;
    if (!live() || time <= Duration::zero()) return;
    // The result is capped at the full length. For example, a 25 min segment with 3 min left,
    // rewound by 30 min, gets 25 min back.
    remaining_ = std::min(currentLength(), saturatingAdd(remaining_, time));
    events_.dispatch(TickUpdate{remaining_});
}

void TimerEngine::extendFocus(Duration more) {
    if (events_.defer([this, more] { extendFocus(more); })) return;
    if (!live() || !currentIsFocus() || more <= Duration::zero()) return;
    // Both values grow together, so `currentLength` still equals the used time plus the remaining
    // time. Huge values stop at the largest duration instead of wrapping.
    extended_ = saturatingAdd(extended_, more);
    remaining_ = saturatingAdd(remaining_, more);
    events_.dispatch(SegmentExtended{remaining_, currentLength()});
}

Duration TimerEngine::currentLength() const {
    if (index_ < 0) return Duration::zero();
    return saturatingAdd(segmentDuration(stream_->segments[static_cast<std::size_t>(index_)]), extended_);
}

void TimerEngine::shutDown() {
    // From inside a delivery, the event still reaches every listener before the stream closes.
    if (events_.defer([this] { shutDown(); })) return;
    events_.close();
}

void TimerEngine::beginSegment() {
    const Segment& segment = stream_->segments[static_cast<std::size_t>(index_)];
    remaining_ = segmentDuration(segment);
    // An extension belongs only to the segment it was made in; the next segment starts from its
    // stored length.
    extended_ = Duration::zero();
    if (const FocusWindowRef* window = asFocusWindow(segment)) {
        state_ = EngineState::runningFocus;
        events_.dispatch(SegmentStarted{SegmentKind::focus, index_, (*window)->mode, remaining_});
    } else {
        state_ = EngineState::runningRest;
        events_.dispatch(SegmentStarted{SegmentKind::rest, index_, std::nullopt, remaining_});
    }
}

void TimerEngine::advance(bool keepPaused) {
    // Only reached after `start`, so `index_` is at least 0 and the cast cannot wrap.
    if (static_cast<std::size_t>(index_) + 1 < stream_->segments.size()) {
        ++index_;
        beginSegment();
        // Listeners saw the new segment as running; it turns paused only now, without an event of its own.
        if (keepPaused && running()) state_ = EngineState::paused;
    } else {
        state_ = EngineState::completed;
        events_.dispatch(StreamCompleted{});
    }
}

void TimerEngine::completeSegment() {
    if (currentIsFocus()) ++completedFocusWindows_;
    events_.dispatch(SegmentCompleted{});
    // A listener may have aborted the engine during `SegmentCompleted`. If a listener paused it,
    // the next segment begins paused, and `tick`'s loop then stops and drops the leftover time.
    if (live()) advance(state_ == EngineState::paused);
}

}  // namespace pestrel
