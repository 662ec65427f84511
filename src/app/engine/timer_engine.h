#pragma once

// Runs one session stream segment by segment. Time enters only through `tick`; every change is reported as an
// `EngineEvent`, delivered synchronously inside the call that causes it.
//
// Listeners may call the engine back while an event is delivered. Such calls are queued and run, in the order
// they were made, right after the event has reached every listener and before the engine goes on with what it
// was doing. A listener must not destroy the engine from inside a delivery.

#include <optional>
#include <utility>
#include <variant>

#include "engine/deferred_dispatch.h"
#include "engine/models.h"

namespace pestrel {

enum class EngineState { ready, runningFocus, runningRest, paused, completed, aborted };

// A segment became current.
struct SegmentStarted {
    SegmentKind kind = SegmentKind::focus;
    int index = 0;                     // position in the stream's segments
    std::optional<FeedbackMode> mode;  // absent for a rest
    Duration duration{0};              // the segment's full length
    friend bool operator==(const SegmentStarted&, const SegmentStarted&) = default;
};
// A tick used time of the current segment; `remaining` is zero when the segment has just run out.
struct TickUpdate {
    Duration remaining{0};
    friend bool operator==(const TickUpdate&, const TickUpdate&) = default;
};
// The current focus segment was lengthened: what is left of it now, and its whole new length.
struct SegmentExtended {
    Duration remaining{0};
    Duration duration{0};
    friend bool operator==(const SegmentExtended&, const SegmentExtended&) = default;
};
// The current segment ran out.
struct SegmentCompleted {
    friend bool operator==(const SegmentCompleted&, const SegmentCompleted&) = default;
};
// The current segment was skipped.
struct SegmentSkipped {
    friend bool operator==(const SegmentSkipped&, const SegmentSkipped&) = default;
};
// The last segment ended.
struct StreamCompleted {
    friend bool operator==(const StreamCompleted&, const StreamCompleted&) = default;
};
struct EnginePaused {
    friend bool operator==(const EnginePaused&, const EnginePaused&) = default;
};
struct EngineResumed {
    friend bool operator==(const EngineResumed&, const EngineResumed&) = default;
};
struct EngineAborted {
    friend bool operator==(const EngineAborted&, const EngineAborted&) = default;
};

using EngineEvent = std::variant<SegmentStarted, TickUpdate, SegmentExtended, SegmentCompleted, SegmentSkipped,
                                 StreamCompleted, EnginePaused, EngineResumed, EngineAborted>;

// Focus windows ended so far, and focus windows in the stream.
struct EngineProgress {
    int completed = 0;
    int total = 0;
    friend bool operator==(const EngineProgress&, const EngineProgress&) = default;
};

class TimerEngine final {
public:
    // `stream` must hold at least one segment and begin with a focus window.
    explicit TimerEngine(SessionStreamRef stream);
    TimerEngine(const TimerEngine&) = delete;
    TimerEngine& operator=(const TimerEngine&) = delete;

    // The stream being run.
    const SessionStream& stream() const { return *stream_; }
    // Events emitted from now on; events emitted while nobody listens are lost.
    EventStream<EngineEvent>& events() { return events_.events(); }

    // Begins the first segment (ready only).
    void start();
    // Stops the countdown of a running segment.
    void pause();
    // Continues a paused segment from where it stopped.
    void resume();
    // Ends the current segment at once; the next one begins, paused if the engine was paused.
    void skipSegment();
    // Abandons the session for good.
    void abort();
    // Advances time of a running segment; crosses into following segments, carrying what is left over.
    void tick(Duration elapsed);
    // Gives `time` back to the current segment of a running or paused engine, at most what the segment has used,
    // and reports the new remaining time. For time that turned out not to count (the user was away).
    void rewind(Duration time);
    // Lengthens the current focus segment of a running or paused engine by `more` ("a few more minutes") and
    // reports its new remaining time and length. The segments after it are untouched. Nothing during a rest,
    // before the start, after the end, or for a length that is not positive.
    void extendFocus(Duration more);
    // Closes the event stream; listeners get their end-of-stream callback. No other call may follow.
    void shutDown();

    // Current state.
    EngineState state() const { return state_; }
    // Index of the current segment, -1 before `start`.
    int index() const { return index_; }
    // Time left in the current segment.
    Duration remaining() const { return remaining_; }
    // The current segment's whole length, with what extendFocus added to it; zero before the start.
    Duration currentLength() const;
    // Focus windows that ran out or were skipped.
    int completedFocusWindows() const { return completedFocusWindows_; }
    // (completed focus windows, focus windows in the stream).
    EngineProgress progress() const { return {completedFocusWindows_, totalFocusWindows_}; }

private:
    bool running() const { return state_ == EngineState::runningFocus || state_ == EngineState::runningRest; }
    bool live() const { return running() || state_ == EngineState::paused; }
    bool currentIsFocus() const;
    void beginSegment();
    void advance(bool keepPaused);
    void completeSegment();

    SessionStreamRef stream_;
    int totalFocusWindows_;
    DeferredDispatch<EngineEvent> events_;
    EngineState state_ = EngineState::ready;
    int index_ = -1;
    Duration remaining_{0};
    Duration extended_{0};  // added to the current segment's stored length
    int completedFocusWindows_ = 0;
};

}  // namespace pestrel
