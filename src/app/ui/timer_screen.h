#pragma once

// The home screen and its session controller.
//
// `TimerScreenState` owns the working objects of a session (engine, score tracker, escalator, monitor, data bus)
// and wires them together: one 200 ms ticker feeds measured time to the engine, the tracker and, while focus
// runs, the escalator; engine events and escalator actions become audio calls; monitoring is on only while a
// focus segment runs with a window selected; a completed stream becomes a history record, a data-bus post and
// the "Session complete" dialog. `TimerScreen` shows the controller's fields and calls its operations; it holds
// no state of its own.

#include <QFuture>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/escalator.h"
#include "engine/broadcast.h"
#include "engine/models.h"
#include "engine/scoring.h"
#include "engine/timer_engine.h"
#include "store/local_store.h"

namespace pestrel {

class AudioService;
class BinaryMessenger;
class LocalMessengerPair;
class Clock;
class ClockTimer;
class DataBus;
class MonitorService;
class HistoryScreen;
class SoundLevels;

// What start-up hands the home screen, read once when the controller starts.
struct TimerScreenArgs {
    AudioService* audio = nullptr;
    LocalStore* store = nullptr;
    std::vector<SavedTimerEntry> savedTimers;
    SessionStreamRef savedStream;  // null: no saved stream
    std::optional<std::int64_t> idleFocusSeconds;
    std::optional<std::int64_t> idleRestSeconds;
    std::optional<std::int64_t> idleWindows;
    bool thumbnailAccessRequested = false;
};

// Where the controller gets time, the host's channels and the data-bus endpoint; tests replace them.
struct TimerScreenEnvironment {
    Clock* clock = nullptr;                // null: the system clock
    BinaryMessenger* messenger = nullptr;  // null: no host, nothing is monitored
    std::optional<QUrl> dataBusEndpoint;   // absent: the fixed loopback endpoint
};

// "Focus Session", 1200 s, taunt, default sounds: the timer used when none is saved.
FocusWindowRef defaultTimerWindow();

// The countdown text: mm:ss under an hour, hh:mm:ss from one hour; negative durations count as zero.
QString _formatDuration(Duration d);

// The history page with its store work: loads the records when shown and again after each rename, relabel or
// delete. It reads the file afresh for every operation and never watches it.
class HistoryScreenLoader final : public QWidget {
    Q_OBJECT
public:
    explicit HistoryScreenLoader(LocalStore& store, QWidget* parent = nullptr);

    HistoryScreen* screen() const { return screen_; }
    // The records as last loaded, in file order.
    const std::vector<SessionRecord>& records() const { return records_; }

    // Loads the records and shows them.
    void _reload();
    // Deletes the record, then reloads.
    void _delete(const std::string& id);
    // Renames the record when it is still there, then reloads; a failed write ends without a reload.
    void _rename(const std::string& id, const std::string& name);
    // Relabels the record in the same way.
    void _relabel(const std::string& id, const std::string& label);

signals:
    // A load finished and its records are shown.
    void reloaded();

private:
    void _update(const std::string& id, std::function<SessionRecord(const SessionRecord&)> change);

    LocalStore& store_;
    HistoryScreen* screen_;
    std::vector<SessionRecord> records_;
};

class TimerScreenState final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kTickerInterval{200};
    static constexpr std::chrono::milliseconds kPersistDebounce{500};

    TimerScreenState(TimerScreenArgs args, TimerScreenEnvironment environment = {});
    ~TimerScreenState() override;

    // Builds the monitor, takes the arguments, registers the listeners and loads the active selection.
    void initState();
    // Cancels timers and listeners and disposes what the controller owns. Plays no sound and stops none.
    void dispose();

    // The widget dialogs and pages are shown over; dialogs and asynchronous steps check it still exists.
    void attach(QWidget* screen) { screen_ = screen; }
    bool mounted() const { return !screen_.isNull(); }

    // Session operations.
    void _loadSession(SessionStreamRef stream);
    SessionStreamRef _currentSavedSelection() const;
    void _markActiveTimerUsedNow();
    void _startSession();
    void _startEngine();
    void _restart(SessionStreamRef stream);
    void _togglePause();
    void _skip();
    QFuture<void> _confirmAbort();
    void _startTicker();
    void _maybeStartTick();
    void _syncMonitorEnabled();
    void _onEngineEvent(const EngineEvent& event);
    void _onEscalatorAction(const EscalatorAction& action);
    void _onMonitorTaskChanged(bool onTask);
    void _completeSession();
    void _showSessionCompleteDialog(const SessionRecord& record, std::optional<int> rank);
    QFuture<void> _persistSettings();
    void _showQuickEdit();
    // Runs the "1-min test": a 60 s taunt window, loaded and started at once.
    void _startOneMinuteTest();
    // The window carousel's callbacks.
    void _onThumbnailAccessRequested();
    void _onSelectionChanged();

    // Saved timers and selection: value dialogs, picking, saving, deleting and the quick stream's values.
    // The duration picker over the screen; `done` gets the chosen duration, or nothing when cancelled.
    void _pickDurationDialog(Duration initial, int maxMinutes, int minMinutes, const QString& title,
                             std::function<void(std::optional<Duration>)> done);
    // The count picker over the screen; `done` gets the chosen count (1..20), or nothing when cancelled.
    void _pickIntDialog(int current, std::function<void(std::optional<int>)> done);
    // Makes timer i the active selection (drops a saved stream), persists and loads it.
    void _pickSavedTimer(int i);
    // Appends `window` as a never-used timer, makes it active, persists, loads and closes the editor.
    void _saveNewTimer(FocusWindowRef window);
    // Replaces timer i's window (keeping its last use), makes it active, persists, loads and closes the editor.
    void _saveEditedTimerAt(int i, FocusWindowRef window);
    // Removes timer i (never the last one); the active index follows the same timer or its successor.
    void _deleteTimerAt(int i);
    // The idle row's dialogs: focus length (also the active timer's length), rest length, window count.
    void _editFocusDuration();
    void _editRestDuration();
    void _editWindowCount();
    // After a change of the quick stream: redraw, persist, load the new active selection.
    void _applyIdleEdit();
    // Pops the editor page shown over the screen.
    void _closeEditor();

    // Stream builder, edit timer screen and timer list: the pages and the sheet the screen opens.
    // Pushes the stream builder on the current saved stream; saving stores and loads the new stream.
    void _openStreamBuilder();
    // Stores `stream` as the active selection, persists, loads it and closes the builder.
    void _saveStream(SessionStreamRef stream);
    // Pushes the edit timer screen for a new timer.
    void _openNewTimer();
    // Pushes the edit timer screen for timer i; deleting is offered only while two or more timers exist.
    void _openEditTimerAt(int i);
    // The stream builder when a saved stream is active, otherwise the active timer's editor.
    void _openActiveTimerOrStream();
    // Shows "Your timers": the saved stream (when active) and the timers, most recently used first.
    void _openTimers();
    // Indexes of the saved timers in display order: latest use first, never-used last, stable otherwise.
    std::vector<int> _timerDisplayOrder() const;

    // History page, mode picker and sound settings.
    // Pushes the history page over the store; when it is closed the screen redraws.
    void _openHistory();
    // Opens the mode picker; a different mode shows at once and, while focus runs, restarts the escalator in it.
    void _pickMode();
    // Opens the sound sheet on the audio service's current levels.
    void _openSoundSettings();
    // Applies `levels` to the audio service, starts or stops the tick as its level leaves or reaches zero, and
    // saves the settings 500 ms after the last of a run of changes.
    void _onSoundLevelsChanged(const SoundLevels& levels);
    // Plays the preview of "tick", "alarm", "voice" or "sfx"; any other kind does nothing.
    void _onSoundPreview(const QString& kind);

    // Derived state.
    bool _isActive() const;
    bool _isIdle() const;
    EngineState engineState() const;
    EngineProgress progress() const;
    // On task as the state strip shows it: the monitor's value while monitoring is on, true while it is off.
    bool showsOnTask() const;
    bool hasSelectedWindows() const;
    // Whether the host sees this session's windows. Without it Start runs a plain timer with no window picked,
    // and the state strip never claims on task or off task.
    bool watchingAvailable() const { return _watchingAvailable; }
    // Whether Start may be pressed: windows are picked, or nothing could be watched anyway.
    bool canStart() const { return hasSelectedWindows() || !_watchingAvailable; }

    // Fields the screen reads.
    const std::string& sessionName() const { return _sessionName; }
    FeedbackMode displayMode() const { return _displayMode; }
    std::optional<FeedbackMode> activeMode() const { return _activeMode; }
    SegmentKind segmentKind() const { return _segmentKind; }
    Duration remaining() const { return _remaining; }
    Duration segmentTotal() const { return _segmentTotal; }
    const std::string& tickAsset() const { return _tickAsset; }
    const std::string& alarmAsset() const { return _alarmAsset; }
    Duration focusElapsed() const { return _focusElapsed; }
    int loadCount() const { return _loadCount; }
    const SessionScoreTracker& scoreTracker() const { return _scoreTracker; }
    const std::vector<SavedTimerEntry>& savedTimers() const { return _savedTimers; }
    int activeTimerIndex() const { return _activeTimerIndex; }
    const SessionStreamRef& savedStream() const { return _savedStream; }
    Duration idleFocusLength() const { return _idleFocusLength; }
    Duration idleRestLength() const { return _idleRestLength; }
    int idleWindows() const { return _idleWindows; }
    bool thumbnailAccessRequested() const { return _thumbnailAccessRequested; }
    bool tickerRunning() const;
    TimerEngine* engine() const { return _engine.get(); }
    MonitorService& monitor() const { return *_monitor; }
    Escalator& escalator() { return _escalator; }
    AudioService& audio() const { return *_audio; }
    LocalStore& store() const { return *_store; }
    Clock& clock() const { return *_clock; }
    DataBus& dataBus() const { return *_dataBus; }

signals:
    // A field the screen shows changed; the screen refreshes.
    void changed();
    // The completion dialog was shown (for screens and tests that follow the session's end).
    void sessionCompleteDialogShown(const QString& text);

private:
    void _setStateFromWindow(const FocusWindow* window);
    void _cancelTicker();
    void _tickerStep();

    TimerScreenArgs args_;
    Clock* _clock;
    QPointer<QWidget> screen_;

    AudioService* _audio;
    Escalator _escalator;
    std::unique_ptr<DataBus> _dataBus;
    std::int64_t _stopwatchStart = 0;
    std::unique_ptr<MonitorService> _monitor;
    BinaryMessenger* messenger_;
    std::unique_ptr<LocalMessengerPair> unconnected_;
    bool _watchingAvailable = true;
    LocalStore* _store;
    bool _thumbnailAccessRequested = false;
    std::unique_ptr<TimerEngine> _engine;
    Subscription _engineListener;
    Subscription _taskListener;
    Subscription _actionListener;
    std::unique_ptr<ClockTimer> _ticker;
    std::string _sessionName = "Focus Session";
    std::optional<FeedbackMode> _activeMode;
    FeedbackMode _displayMode = FeedbackMode::taunt;
    SegmentKind _segmentKind = SegmentKind::focus;
    Duration _remaining = std::chrono::seconds(1200);
    Duration _segmentTotal = std::chrono::seconds(1200);
    std::unique_ptr<ClockTimer> _persistDebounce;
    std::string _tickAsset;
    std::string _alarmAsset;
    SessionScoreTracker _scoreTracker;
    Duration _focusElapsed{0};
    std::vector<SavedTimerEntry> _savedTimers;
    int _activeTimerIndex = 0;
    SessionStreamRef _savedStream;
    Duration _idleFocusLength{0};
    Duration _idleRestLength{0};
    int _idleWindows = 1;
    int _loadCount = 0;
    bool disposed_ = false;
};

}  // namespace pestrel
