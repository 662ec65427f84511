#pragma once

// The controller the screens talk to.
//
// `SessionController` is the one object behind the home screen and the pages it opens. It holds three parts and
// keeps them in step: the running session (`SessionRunner`: engine, tracker, ticker, escalator, monitor sync,
// completion record), the saved timers and streams (`SavedTimers`), and the pages, sheets and dialogs
// (`SessionNavigation`). Every change of the saved selection is redrawn, persisted and loaded here.
// `TimerScreen` shows the controller's fields and calls its operations; it holds no state of its own.

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/models.h"
#include "engine/scoring.h"
#include "engine/timer_engine.h"
#include "session/saved_timers.h"
#include "session/session_runner.h"
#include "store/session_record.h"
#include "store/timer_prefs.h"

namespace pestrel {

class AudioService;
class BinaryMessenger;
class LocalMessengerPair;
class LocalStore;
class Clock;
class ClockTimer;
class DataBus;
class IdleSource;
class MonitorService;
class SoundLevels;
class SessionNavigation;

// What start-up hands the home screen, read once when the controller starts.
struct SessionControllerArgs {
    AudioService* audio = nullptr;
    LocalStore* store = nullptr;
    std::vector<SavedTimerEntry> savedTimers;
    SessionStreamRef savedStream;  // null: no saved stream
    std::optional<std::int64_t> readyFocusSeconds;
    std::optional<std::int64_t> readyRestSeconds;
    std::optional<std::int64_t> readyWindows;
    bool thumbnailAccessRequested = false;
    // The desktop keys as the settings document gave them (absent: their defaults).
    std::optional<bool> notifications;
    std::optional<std::int64_t> awayAfterSeconds;
    std::optional<bool> keepInPanel;
    std::optional<bool> offerExtend;
    std::optional<bool> musicFollowsSegments;
    std::optional<bool> doNotDisturb;
    std::optional<bool> pauseOnSuspend;
    // Words that make a window off task when its title holds them.
    std::vector<std::string> distractions;
};

// Where the controller gets time, the host's channels and the data-bus endpoint; tests replace them.
struct SessionControllerEnvironment {
    Clock* clock = nullptr;                // null: the system clock
    BinaryMessenger* messenger = nullptr;  // null: no host, nothing is monitored
    std::optional<QUrl> dataBusEndpoint;   // absent: the fixed loopback endpoint
    IdleSource* idleSource = nullptr;      // null: the desktop cannot tell, nobody is ever away
};

// The countdown text: mm:ss under an hour, hh:mm:ss from one hour; negative durations count as zero.
QString formatDuration(Duration d);
// The home screen's note while a session is paused because the user was away:
// "Paused — you were away for 7 min" ("for under a minute", "for 1 h 5 min").
QString formatAwayNotice(Duration away);
// The home screen's note while a session is paused because the computer slept: "Paused — the computer slept".
QString sleepPauseNotice();
// What the home screen and the desktop say while a finished session could not be stored and is being tried again.
QString unsavedSessionNotice();

class SessionController final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kPersistDebounce{500};

    SessionController(SessionControllerArgs args, SessionControllerEnvironment environment = {});
    ~SessionController() override;

    // Registers the listeners and loads the active selection.
    void activate();
    // Cancels timers and listeners and releases what the controller owns. Plays no sound and stops none.
    void shutDown();

    // The widget dialogs and pages are shown over; dialogs and asynchronous steps check it still exists.
    void attach(QWidget* screen) { screen_ = screen; }
    bool hasScreen() const { return !screen_.isNull(); }
    QWidget* screen() const { return screen_; }

    // The parts.
    SessionRunner& session() { return *session_; }
    const SessionRunner& session() const { return *session_; }
    const SavedTimers& selection() const { return selection_; }

    // Session operations.
    void loadSession(SessionStreamRef stream);
    SessionStreamRef currentSavedSelection() const;
    void startSession();
    void restart(SessionStreamRef stream);
    void togglePause();
    void skip();
    QFuture<void> confirmAbort();
    void onMonitorTaskChanged(bool onTask);
    void showSessionCompleteDialog(const SessionRecord& record, std::optional<int> rank);
    QFuture<void> persistSettings();
    void showQuickEdit();
    // Runs the "1-min test": a 60 s taunt window, loaded and started at once.
    void startOneMinuteTest();
    // The window carousel's callbacks.
    void onThumbnailAccessRequested();
    void onSelectionChanged();

    // Saved timers and selection: value dialogs, picking, saving, deleting and the quick stream's values.
    // The duration picker over the screen; `done` gets the chosen duration, or nothing when cancelled.
    void pickDurationDialog(Duration initial, int maxMinutes, int minMinutes, const QString& title,
                            std::function<void(std::optional<Duration>)> done);
    // The count picker over the screen; `done` gets the chosen count (1..20), or nothing when cancelled.
    void pickIntDialog(int current, std::function<void(std::optional<int>)> done);
    // Makes timer i the active selection (drops a saved stream), persists and loads it.
    void pickSavedTimer(int i);
    // Appends `window` as a never-used timer, makes it active, persists, loads and closes the editor.
    void saveNewTimer(FocusWindowRef window);
    // Replaces timer i's window (keeping its last use), makes it active, persists, loads and closes the editor.
    void saveEditedTimerAt(int i, FocusWindowRef window);
    // Removes timer i (never the last one); the active index follows the same timer or its successor.
    void deleteTimerAt(int i);
    // The ready row's dialogs: focus length (also the active timer's length), rest length, window count.
    void editFocusDuration();
    void editRestDuration();
    void editWindowCount();
    // After a change of the quick stream: redraw, persist, load the new active selection.
    void applyReadyEdit();
    // Pops the editor page shown over the screen.
    void closeEditor();

    // Stream builder, edit timer screen and timer list: the pages and the sheet the screen opens.
    // Pushes the stream builder on the current saved stream; saving stores and loads the new stream.
    void openStreamBuilder();
    // Stores `stream` as the active selection, persists, loads it and closes the builder.
    void saveStream(SessionStreamRef stream);
    // Pushes the edit timer screen for a new timer.
    void openNewTimer();
    // Pushes the edit timer screen for timer i; deleting is offered only while two or more timers exist.
    void openEditTimerAt(int i);
    // The stream builder when a saved stream is active, otherwise the active timer's editor.
    void openActiveTimerOrStream();
    // Shows "Your timers": the saved stream (when active) and the timers, most recently used first.
    void openTimers();
    // Indexes of the saved timers in display order: latest use first, never-used last, stable otherwise.
    std::vector<int> timerDisplayOrder() const;

    // History page, mode picker and sound settings.
    // Pushes the history page over the store; when it is closed the screen redraws.
    void openHistory();
    // Opens the mode picker; a different mode shows at once and, while focus runs, restarts the escalator in it.
    void pickMode();
    // Opens the sound sheet on the audio service's current levels.
    void openSoundSettings();
    // Applies `levels` to the audio service, starts or stops the tick as its level leaves or reaches zero, and
    // saves the settings 500 ms after the last of a run of changes.
    void onSoundLevelsChanged(const SoundLevels& levels);
    // Plays the preview of "tick", "alarm", "voice" or "sfx"; any other kind does nothing.
    void onSoundPreview(const QString& kind);

    // The desktop settings: notifications, the away threshold (0: off) and staying in the panel. Each change is
    // applied at once and saved.
    bool notificationsOn() const { return notifications_.value_or(kDefaultNotifications); }
    std::int64_t awayAfterSeconds() const { return awayAfterSeconds_.value_or(kDefaultAwayAfterSeconds); }
    bool keepInPanel() const { return keepInPanel_.value_or(kDefaultKeepInPanel); }
    void setNotifications(bool on);
    void setAwayAfterSeconds(std::int64_t seconds);
    void setKeepInPanel(bool on);
    // Whether "+5 min" is offered while focus runs: on the home screen, in the panel menu and in the notification a
    // minute before the end. The command line and the bus may extend either way.
    bool offerExtend() const { return offerExtend_.value_or(kDefaultOfferExtend); }
    void setOfferExtend(bool on);

    // A few more minutes: what "+5 min" adds, and the most one request may add.
    static constexpr std::chrono::minutes kExtendStep{5};
    static constexpr std::chrono::minutes kMaxExtend{240};
    // Whether a focus segment runs or is paused, so extending lengthens it.
    bool canExtend() const;
    // Lengthens the current focus segment by `more` (held to kMaxExtend); false when there is none to lengthen.
    bool extendFocus(Duration more);
    // Whether music players pause during rests. A change emits `changed`, so the music follows it at once.
    bool musicFollowsSegments() const { return musicFollowsSegments_.value_or(kDefaultMusicFollowsSegments); }
    void setMusicFollowsSegments(bool on);
    // The desktop's own do-not-disturb while focus runs; the desktop presence follows it (a change emits changed)
    // and says whether this desktop has one it can reach.
    bool doNotDisturb() const { return doNotDisturb_.value_or(kDefaultDoNotDisturb); }
    void setDoNotDisturb(bool on);
    bool doNotDisturbReachable() const { return doNotDisturbReachable_; }
    void setDoNotDisturbReachable(bool reachable) { doNotDisturbReachable_ = reachable; }
    // Whether a sleep of the computer pauses running focus.
    bool pauseOnSuspend() const { return pauseOnSuspend_.value_or(kDefaultPauseOnSuspend); }
    void setPauseOnSuspend(bool on);
    // Whether the desktop can tell when the user is away (an idle source exists): else the threshold has no effect.
    bool awayDetectable() const { return idleSource_ != nullptr; }

    // Title rules: the distractions (for every session) and the active timer's or stream's task words. Each change
    // applies at once, to a running session too, and is saved.
    const std::vector<std::string>& distractions() const { return distractions_; }
    const std::vector<std::string>& taskWords() const { return selection_.taskWords(); }
    void setDistractions(std::vector<std::string> phrases);
    void setTaskWords(std::vector<std::string> words);

    // Derived state.
    bool isActive() const;
    bool isReady() const;
    EngineState engineState() const;
    EngineProgress progress() const;
    // On task as the state strip shows it: the monitor's value while monitoring is on, true while it is off.
    bool showsOnTask() const;
    bool hasSelectedWindows() const;
    // While windows are watched: why the user is on or off task ("Off task: YouTube in Chromium"); empty
    // otherwise. The window's title never appears in it.
    QString onTaskExplanation() const;
    // The reason as a key for scripts ("picked", "distraction", ...); "not-watching" while nothing is watched.
    QString onTaskReasonKey() const;
    bool watchingAvailable() const { return session_->watchingAvailable(); }
    bool canStart() const { return session_->canStart(); }
    // Whether a finished session of this run is not in the history yet (its write failed and is being retried).
    bool sessionUnsaved() const { return session_->sessionUnsaved(); }

    // Fields the screen reads.
    const std::string& sessionName() const { return session_->sessionName(); }
    FeedbackMode displayMode() const { return session_->displayMode(); }
    std::optional<FeedbackMode> activeMode() const { return session_->activeMode(); }
    SegmentKind segmentKind() const { return session_->segmentKind(); }
    Duration remaining() const { return session_->remaining(); }
    Duration segmentTotal() const { return session_->segmentTotal(); }
    const std::string& tickAsset() const { return session_->tickAsset(); }
    const std::string& alarmAsset() const { return session_->alarmAsset(); }
    Duration focusElapsed() const { return session_->focusElapsed(); }
    int loadCount() const { return session_->loadCount(); }
    const SessionScoreTracker& scoreTracker() const { return session_->scoreTracker(); }
    const std::vector<SavedTimerEntry>& savedTimers() const { return selection_.timers(); }
    int activeTimerIndex() const { return selection_.activeIndex(); }
    const SessionStreamRef& savedStream() const { return selection_.stream(); }
    Duration readyFocusLength() const { return selection_.focusLength(); }
    Duration readyRestLength() const { return selection_.restLength(); }
    int readyWindows() const { return selection_.windows(); }
    bool thumbnailAccessRequested() const { return thumbnailAccessRequested_; }
    bool tickerRunning() const { return session_->tickerRunning(); }
    TimerEngine* engine() const { return session_->engine(); }
    MonitorService& monitor() const { return session_->monitor(); }
    Escalator& escalator() { return session_->escalator(); }
    AudioService& audio() const { return *audio_; }
    LocalStore& store() const { return *store_; }
    Clock& clock() const { return *clock_; }
    DataBus& dataBus() const { return session_->dataBus(); }

signals:
    // A field the screen shows changed; the screen refreshes.
    void changed();
    // The completion dialog was shown (for screens and tests that follow the session's end).
    void sessionCompleteDialogShown(const QString& text);

private:
    // Records that the active timer was used now, and saves it.
    void markActiveTimerUsedNow();
    // Starts the loaded session.
    void startEngine();
    // Monitoring on while a focus segment runs with a window selected and the host watches, off otherwise.
    void syncMonitorEnabled();
    // After a change of the saved selection: redraw, persist and load it.
    void applySelection();

    Clock* clock_;
    QPointer<QWidget> screen_;
    AudioService* audio_;
    LocalStore* store_;
    std::unique_ptr<LocalMessengerPair> unconnected_;
    std::unique_ptr<SessionRunner> session_;
    SavedTimers selection_;
    std::unique_ptr<SessionNavigation> navigation_;
    bool thumbnailAccessRequested_ = false;
    std::optional<bool> notifications_;
    std::optional<std::int64_t> awayAfterSeconds_;
    std::optional<bool> keepInPanel_;
    std::optional<bool> offerExtend_;
    std::optional<bool> musicFollowsSegments_;
    std::optional<bool> doNotDisturb_;
    bool doNotDisturbReachable_ = true;  // until the desktop presence finds out
    std::optional<bool> pauseOnSuspend_;
    std::vector<std::string> distractions_;
    IdleSource* idleSource_ = nullptr;
    std::unique_ptr<ClockTimer> persistDebounce_;
    bool shutDown_ = false;
};

}  // namespace pestrel
