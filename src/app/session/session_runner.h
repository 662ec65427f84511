#pragma once

// The running session, without widgets.
//
// `SessionRunner` owns the working objects of one session at a time (engine, score tracker, escalator) and the
// services a session talks to (monitor, data bus), and wires them together: one ticker feeds measured time to the
// engine, the tracker and, while focus runs, the escalator; engine events and escalator actions
// become audio calls; monitoring is on only while a focus segment runs with a window selected; a completed
// stream becomes a history record (through `SessionSaver`, which keeps trying until the history takes it) and a
// data-bus post, and then `completed` tells the screens.

#include <QObject>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/escalator.h"
#include "engine/broadcast.h"
#include "engine/models.h"
#include "engine/scoring.h"
#include "engine/timer_engine.h"
#include "session/session_saver.h"
#include "store/session_record.h"
#include "toolkit/core/clock.h"

namespace pestrel {

class AudioService;
class DataBus;
class IdleSource;
class LocalStore;
class MonitorService;
class SoundLevels;

class SessionRunner final : public QObject {
    Q_OBJECT
public:
    // How often the idle time is read while away, until the user is back. While focus runs it is read when the
    // user could first have been idle for the threshold, given the last reading, and never more often than this.
    static constexpr std::chrono::milliseconds kAwayPollInterval{1000};

    // `clock`, `audio` and `store` outlive the runner; it owns the monitor and the data bus.
    SessionRunner(Clock& clock, AudioService& audio, LocalStore& store, std::unique_ptr<MonitorService> monitor,
                  std::unique_ptr<DataBus> dataBus);
    ~SessionRunner() override;

    // Takes in the sessions an earlier run could not store, then registers the monitor and escalator listeners.
    // Call once before the first load, and before anything else uses the history.
    void init();
    // Cancels timers and listeners and releases what the runner owns. Plays no sound and stops none.
    void shutDown();

    // Replaces the loaded session by `stream`, ready to start. A stream that cannot run (no segments, or a rest first)
    // loads `fallback` instead, so there is always a session to show.
    void load(SessionStreamRef stream, const FocusWindowRef& fallback);
    // Starts the loaded session and the ticker.
    void start();
    // (Re)starts the ticker; time is measured from now. The ticker does not step at a fixed rate: it wakes when
    // something the user sees or hears is due (the countdown's next whole second, the end of the segment, the
    // escalator's next threshold), and the time up to a pause, a skip or an on-task change is counted at that
    // moment, so a session that nothing happens in costs one wake-up a second.
    void startTicker();
    // How long after the last step the ticker wakes, given the state it left: when the countdown's text changes,
    // the segment ends or, off task in focus, the escalator's next threshold is reached. At least 1 ms.
    std::chrono::milliseconds untilNextStep() const;
    // Pauses a running session, resumes a paused one.
    void togglePause();
    void skip();
    void abort();
    // Lengthens the running or paused focus segment by `more`; the countdown, the score and the record follow,
    // the segments after it are unchanged. Nothing during a rest or outside a session.
    void extendFocus(Duration more);
    // Gives the loaded session a new name.
    void rename(std::string name);
    // Shows `mode` at once; a running focus segment restarts its escalator in it.
    void changeMode(FeedbackMode mode);
    // Applies `levels` to the audio service, starting or stopping the tick as its level leaves or reaches zero.
    void applySoundLevels(const SoundLevels& levels);

    // Away detection: after `threshold` without input while focus runs, the session pauses itself as of the last
    // input; the idle stretch counts neither as focus nor as off task. A null source or a zero threshold turns
    // it off. `source` outlives the runner.
    void setAwayDetection(IdleSource* source, Duration threshold);
    // Whether the session is paused because the user was away (until it resumes or another session loads).
    bool pausedForAway() const { return awayStart_.has_value(); }
    // How long the user was away: up to their first input after the pause, or up to now while none came yet.
    Duration awayDuration() const;

    // A sleep of the computer (suspend to RAM or disk) during focus pauses the session as of the moment it began:
    // the sleeping stretch counts neither as focus nor as off task, and the user resumes by hand. It is seen either
    // from the login manager's word that the computer is about to sleep (`suspendStarting`) or, without it, when
    // the boot-time clock got ahead of the monotonic one by more than kSleepTolerance since the time was last
    // counted: then the pause is as of that last count, at most a ticker step before the sleep.
    static constexpr std::chrono::milliseconds kSleepTolerance{2000};
    void setPauseOnSuspend(bool on) { pauseOnSuspend_ = on; }
    bool pauseOnSuspend() const { return pauseOnSuspend_; }
    // The computer is about to sleep. Nothing holds the sleep back for this call, so it may come only after the
    // wake; the clocks then show the sleep and the pause is as of the last count before it.
    void suspendStarting();
    // Whether the session is paused because the computer slept (until it resumes or another session loads).
    bool pausedForSleep() const { return pausedForSleep_; }

    // The title rules: the user's distractions (kept across loads) and the loaded session's task words (each load
    // takes the stream's own). A change judges the frontmost window again at once.
    void setDistractions(const std::vector<std::string>& phrases);
    void setTaskWords(const std::vector<std::string>& words);

    // Starts the tick when focus runs and the tick level is above zero, stops it otherwise.
    void maybeStartTick();
    // Turns monitoring on while a focus segment runs with a window selected (or a distraction to look for) and the
    // host watches, off otherwise.
    void syncMonitorEnabled();
    void onEngineEvent(const EngineEvent& event);
    void onEscalatorAction(const EscalatorAction& action);
    void onMonitorTaskChanged(bool onTask);
    // Records the finished session, posts it and announces it with its all-time rank. A history write that fails
    // is tried again until it works (see SessionSaver); meanwhile `sessionUnsaved` is true, and the post and the
    // announcement wait for the record to be stored, as long as no other session was loaded.
    void complete();

    // Derived state.
    EngineState engineState() const;
    EngineProgress progress() const;
    bool isActive() const;
    // On task as the state strip shows it: the monitor's value while monitoring is on, true while it is off.
    bool showsOnTask() const;
    bool hasSelectedWindows() const;
    // Whether the host sees this session's windows (true until it says otherwise). Without it Start runs a plain
    // timer with no window picked, and the state strip never claims on task or off task.
    bool watchingAvailable() const { return watchingAvailable_; }
    // Whether Start may be pressed: windows are picked, or nothing could be watched anyway.
    bool canStart() const { return hasSelectedWindows() || !watchingAvailable_; }
    bool tickerRunning() const;
    // Whether a finished session of this run is not in the history yet because writing it failed; it is being
    // tried again.
    bool sessionUnsaved() const { return saver_.failing(); }

    const std::string& sessionName() const { return sessionName_; }
    FeedbackMode displayMode() const { return displayMode_; }
    std::optional<FeedbackMode> activeMode() const { return activeMode_; }
    SegmentKind segmentKind() const { return segmentKind_; }
    Duration remaining() const { return remaining_; }
    Duration segmentTotal() const { return segmentTotal_; }
    const std::string& tickAsset() const { return tickAsset_; }
    const std::string& alarmAsset() const { return alarmAsset_; }
    Duration focusElapsed() const { return focusElapsed_; }
    // How many sessions were loaded so far; a screen rebuilds what belongs to one session when it changes.
    int loadCount() const { return loadCount_; }
    const SessionScoreTracker& scoreTracker() const { return scoreTracker_; }
    TimerEngine* engine() const { return engine_.get(); }
    Escalator& escalator() { return escalator_; }
    MonitorService& monitor() const { return *monitor_; }
    DataBus& dataBus() const { return *dataBus_; }
    SessionSaver& saver() { return saver_; }

signals:
    // A field the screens show changed.
    void changed();
    // Segment `index` of the loaded stream began, either at the start or after the previous one ended.
    // `ranOut` is true when the previous segment ended by running out (not by a skip).
    void segmentBegan(int index, bool ranOut);
    // The finished session is in the history and was posted; `rank` is its place in the top ten, if any.
    void completed(const SessionRecord& record, std::optional<int> rank);
    // A failed history write left a finished session unsaved (true), or the record was stored after all (false).
    void sessionUnsavedChanged(bool unsaved);

private:
    void setAssetsFromWindow(const FocusWindow* window);
    // Hands the distractions and task words to the monitor.
    void applyTitleRules();
    void tickerStep();
    // Counts the time since the last step: engine, tracker, focus time and escalator. Nothing while the ticker
    // is off, and nothing from inside a step (a change made by a step's own events is already counted).
    void catchUp();
    // Counts `part` of a step, ending at `endMicros` on the monotonic clock, for the segment current now: score,
    // focus time, the spans away detection gives back, and the escalator while focus runs.
    void countStepPart(Duration part, std::int64_t endMicros);
    // Arms the ticker's next wake-up from the current state, while the ticker is on.
    void armTicker();
    // What pausing, aborting and finishing share: time, tick and escalation stop.
    void halt();
    // Polls the idle source while focus runs (and while away until the user is back), stops otherwise.
    void syncAwayWatch();
    void pollIdle();
    // Reads the idle time once, `delay` from now (at least the away poll interval).
    void readIdleIn(Duration delay);
    // Pauses as of `idle` ago, giving the idle stretch back to the segment and taking it out of the score.
    void goAway(Duration idle);
    // How far the boot-time clock is ahead of the monotonic one: it grows by each sleep.
    std::int64_t sleepGap() const;
    // Whether a sleep during running focus should pause the session and the clocks show one since the last count.
    bool sleptSinceCounted() const;
    // Pauses as of the last count; whatever came after it, asleep or awake, counts for nothing.
    void pauseForSleep();
    // Posts and announces the finished sessions among `records` that wait for it.
    void announceStored(const std::vector<SessionRecord>& records);

    Clock& clock_;
    AudioService& audio_;
    LocalStore& store_;
    std::unique_ptr<MonitorService> monitor_;
    std::unique_ptr<DataBus> dataBus_;
    std::vector<std::string> distractions_;
    std::vector<std::string> taskWords_;
    SessionSaver saver_;
    // The finished sessions whose post and announcement wait for their record to be stored, with what the summary
    // says of each as it was at completion.
    struct Finished {
        SessionRecord record;
        Duration focus;
        int session;  // loadCount_ at completion
    };
    std::vector<Finished> unannounced_;
    Escalator escalator_;
    std::unique_ptr<TimerEngine> engine_;
    Subscription engineListener_;
    Subscription taskListener_;
    Subscription explanationListener_;
    Subscription watchingListener_;
    Subscription actionListener_;
    std::unique_ptr<ClockTimer> ticker_;
    Stopwatch stopwatch_;
    std::string sessionName_ = "Focus Session";
    std::optional<FeedbackMode> activeMode_;
    FeedbackMode displayMode_ = FeedbackMode::taunt;
    SegmentKind segmentKind_ = SegmentKind::focus;
    Duration remaining_ = std::chrono::seconds(1200);
    Duration segmentTotal_ = std::chrono::seconds(1200);
    std::string tickAsset_;
    std::string alarmAsset_;
    SessionScoreTracker scoreTracker_;
    Duration focusElapsed_{0};
    int loadCount_ = 0;
    // The counted time of the current focus segment as spans of monotonic time, one per stretch on or off task,
    // so away detection can take back what followed the last input however long ago that was.
    struct Span {
        std::int64_t startMicros;
        std::int64_t endMicros;
        bool offTask;
    };
    std::vector<Span> focusSpans_;
    IdleSource* idleSource_ = nullptr;
    Duration awayThreshold_{0};
    std::unique_ptr<ClockTimer> awayPoll_;
    bool awayPollForReturn_ = false;         // awayPoll_ is the periodic one that waits for the user's return
    std::optional<std::int64_t> awayStart_;  // monotonic micros of the last input before the pause
    std::optional<std::int64_t> awayEnd_;    // monotonic micros of the first input after it
    bool pauseOnSuspend_ = true;
    bool pausedForSleep_ = false;
    std::int64_t countedGap_ = 0;  // sleepGap() when the time was last counted
    // Starting or resuming counts as input: it may come from the panel or a notification without touching
    // the keyboard or the pointer, and must not be followed at once by another pause.
    std::int64_t presentSince_ = 0;
    bool segmentRanOut_ = false;
    bool watchingAvailable_ = true;
    bool tickerOn_ = false;
    bool catchingUp_ = false;
    bool inTickerStep_ = false;
    bool completeAfterStep_ = false;
    bool shutDown_ = false;
};

}  // namespace pestrel
