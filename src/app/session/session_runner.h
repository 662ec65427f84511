#pragma once

// The running session, without widgets.
//
// `SessionRunner` owns the working objects of one session at a time (engine, score tracker, escalator) and the
// services a session talks to (monitor, data bus), and wires them together: one 200 ms ticker feeds measured
// time to the engine, the tracker and, while focus runs, the escalator; engine events and escalator actions
// become audio calls; monitoring is on only while a focus segment runs with a window selected; a completed
// stream becomes a history record and a data-bus post, and then `completed` tells the screens.

#include <QObject>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "audio/escalator.h"
#include "engine/broadcast.h"
#include "engine/models.h"
#include "engine/scoring.h"
#include "engine/timer_engine.h"
#include "store/session_record.h"
#include "toolkit/core/clock.h"

namespace pestrel {

class AudioService;
class DataBus;
class LocalStore;
class MonitorService;
class SoundLevels;

class SessionRunner final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kTickerInterval{200};

    // `clock`, `audio` and `store` outlive the runner; it owns the monitor and the data bus.
    SessionRunner(Clock& clock, AudioService& audio, LocalStore& store, std::unique_ptr<MonitorService> monitor,
                  std::unique_ptr<DataBus> dataBus);
    ~SessionRunner() override;

    // Registers the monitor and escalator listeners. Call once before the first load.
    void init();
    // Cancels timers and listeners and disposes what the runner owns. Plays no sound and stops none.
    void dispose();

    // Replaces the loaded session by `stream`, idle. A stream that cannot run (no segments, or a rest first)
    // loads `fallback` instead, so there is always a session to show.
    void load(SessionStreamRef stream, const FocusWindowRef& fallback);
    // Starts the loaded session and the ticker.
    void start();
    // (Re)starts the ticker; time is measured from now.
    void startTicker();
    // Pauses a running session, resumes a paused one.
    void togglePause();
    void skip();
    void abort();
    // Gives the loaded session a new name.
    void rename(std::string name);
    // Shows `mode` at once; a running focus segment restarts its escalator in it.
    void changeMode(FeedbackMode mode);
    // Applies `levels` to the audio service, starting or stopping the tick as its level leaves or reaches zero.
    void applySoundLevels(const SoundLevels& levels);

    // Starts the tick when focus runs and the tick level is above zero, stops it otherwise.
    void maybeStartTick();
    // Turns monitoring on while a focus segment runs with a window selected and the host watches, off otherwise.
    void syncMonitorEnabled();
    void onEngineEvent(const EngineEvent& event);
    void onEscalatorAction(const EscalatorAction& action);
    void onMonitorTaskChanged(bool onTask);
    // Records the finished session, posts it and announces it with its all-time rank. A history write that fails
    // ends it there: nothing is posted and nothing is announced.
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

signals:
    // A field the screens show changed.
    void changed();
    // The finished session is in the history and was posted; `rank` is its place in the top ten, if any.
    void completed(const SessionRecord& record, std::optional<int> rank);

private:
    void _setAssetsFromWindow(const FocusWindow* window);
    void _tickerStep();
    // What pausing, aborting and finishing share: time, tick and escalation stop.
    void _halt();

    Clock& clock_;
    AudioService& audio_;
    LocalStore& store_;
    std::unique_ptr<MonitorService> monitor_;
    std::unique_ptr<DataBus> dataBus_;
    Escalator escalator_;
    std::unique_ptr<TimerEngine> engine_;
    Subscription engineListener_;
    Subscription taskListener_;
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
    bool watchingAvailable_ = true;
    bool inTickerStep_ = false;
    bool completeAfterStep_ = false;
    bool disposed_ = false;
};

}  // namespace pestrel
