/*
 * Holds the home screen's controller: it owns the SessionRunner that drives the timer engine, the
 * saved-timer selection and the navigation helper for pages and dialogs, and turns user actions
 * into calls on them. Engine queries and actions are forwarded to the runner, whose changed signal
 * is relayed and whose completed signal opens the completion dialog. Every settings edit rebuilds
 * the whole settings document from the selection, audio levels and flags and hands it to the
 * store; selection edits also emit changed and load the current saved selection into the runner.
 * After construction, initState must run to initialise the runner and load that selection;
 * dispose, also run by the destructor, shuts the runner down once.
 */
#include "ui/timer_screen_state.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "audio/audio_service.h"
#include "bus/databus.h"
#include "monitor/monitor_service.h"
#include "store/local_store.h"
#include "toolkit/channels/binary_messenger.h"
#include "toolkit/core/clock.h"
#include "ui/timer_screen_navigation.h"

namespace pestrel {

namespace {

std::int64_t wholeSeconds(Duration d) {
    return std::chrono::duration_cast<std::chrono::seconds>(d).count();
}

}  // namespace

QString formatDuration(Duration d) {
    // Negative durations show as zero, and under an hour the hours field is dropped: 125 s gives
    // "02:05", 3725 s gives "01:02:05". Fields are padded to two digits but never cut, so 100
    // hours shows as "100:00:00".
    const std::int64_t s = std::max<std::int64_t>(0, wholeSeconds(d));
    const std::int64_t hours = s / 3600;
    const std::int64_t minutes = (s / 60) % 60;
    const std::int64_t seconds = s % 60;
    const auto two = [](std::int64_t v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    if (hours == 0) return two(minutes) + u':' + two(seconds);
    return two(hours) + u':' + two(minutes) + u':' + two(seconds);
}

QString formatAwayNotice(Duration away) {
    // Minutes are truncated: 59 s gives "under a minute", 125 min gives "2 h 5 min", and negative
    // durations also fall into the first case.
    const std::int64_t minutes = std::chrono::duration_cast<std::chrono::minutes>(away).count();
    QString length;
    if (minutes < 1) {
        length = QStringLiteral("under a minute");
    } else if (minutes < 60) {
        length = QStringLiteral("%1 min").arg(minutes);
    } else {
        length = QStringLiteral("%1 h %2 min").arg(minutes / 60).arg(minutes % 60);
    }
    return QStringLiteral("Paused \u2014 you were away for ") + length;
}

// ---------------------------------------------------------------------------------------------------------------
// Lifecycle

TimerScreenState::TimerScreenState(TimerScreenArgs args, TimerScreenEnvironment environment)
    : clock_(environment.clock ? environment.clock : &systemClock()),
      audio_(args.audio),
      store_(args.store),
      selection_(std::move(args.savedTimers), std::move(args.savedStream), args.idleFocusSeconds, args.idleRestSeconds,
                 args.idleWindows),
      navigation_(std::make_unique<TimerScreenNavigation>(*this)),
      thumbnailAccessRequested_(args.thumbnailAccessRequested),
      notifications_(args.notifications),
      awayAfterSeconds_(args.awayAfterSeconds),
      keepInPanel_(args.keepInPanel),
      idleSource_(environment.idleSource) {
    // When no messenger is supplied, a local pair stands in; unconnected_ owns it because the
    // monitor service is given a reference to its app side.
    BinaryMessenger* messenger = environment.messenger;
    if (!messenger) {
        // Without a host nothing reports the frontmost window: every window counts as on task.
        unconnected_ = std::make_unique<LocalMessengerPair>();
        messenger = &unconnected_->app();
    }
    // The runner takes the clock, audio and store by reference, plus its own monitor service and a
    // data bus on the supplied endpoint or DataBus::defaultEndpoint().
    session_ = std::make_unique<SessionRunner>(
        *clock_, *audio_, *store_, std::make_unique<MonitorService>(*messenger),
        std::make_unique<DataBus>(environment.dataBusEndpoint.value_or(DataBus::defaultEndpoint())));
    // The runner's changed signal is relayed as this object's changed, and its completed signal
    // opens the session-complete dialog.
    connect(session_.get(), &SessionRunner::changed, this, &TimerScreenState::changed);
    connect(session_.get(), &SessionRunner::completed, this, &TimerScreenState::showSessionCompleteDialog);
    // Away detection is configured here with the stored threshold, before initState runs.
    session_->setAwayDetection(idleSource_, std::chrono::seconds(awayAfterSeconds()));
}

TimerScreenState::~TimerScreenState() {
    dispose();
}

// Must run after construction: initialises the runner, then loads the currently saved timer or
// stream into it.
void TimerScreenState::initState() {
    session_->init();
    loadSession(currentSavedSelection());
}

void TimerScreenState::dispose() {
    // disposed_ makes this run once, so an explicit dispose followed by destruction does not
    // dispose the runner twice; resetting persistDebounce_ drops the handle of a pending
    // sound-level save.
    if (disposed_) return;
    disposed_ = true;
    session_->dispose();
    persistDebounce_.reset();
}

// ---------------------------------------------------------------------------------------------------------------
// Derived state

EngineState TimerScreenState::engineState() const {
    return session_->engineState();
}

bool TimerScreenState::isActive() const {
    return session_->isActive();
}

bool TimerScreenState::isIdle() const {
    return engineState() == EngineState::idle;
}

EngineProgress TimerScreenState::progress() const {
    return session_->progress();
}

bool TimerScreenState::showsOnTask() const {
    return session_->showsOnTask();
}

bool TimerScreenState::hasSelectedWindows() const {
    return session_->hasSelectedWindows();
}

// ---------------------------------------------------------------------------------------------------------------
// The running session

SessionStreamRef TimerScreenState::currentSavedSelection() const {
    return selection_.currentSelection();
}

void TimerScreenState::loadSession(SessionStreamRef stream) {
    session_->load(std::move(stream), defaultTimerWindow());
}

void TimerScreenState::markActiveTimerUsedNow() {
    // Stamps the active timer with the clock's local time, then saves the settings so the stamp is
    // kept.
    selection_.markActiveUsed(fromQDateTime(clock_->localNow()));
    persistSettings();
}

void TimerScreenState::startSession() {
    // A timer is stamped only when no stream is saved; starting a stream marks nothing used.
    if (!selection_.stream()) markActiveTimerUsedNow();
    startEngine();
}

void TimerScreenState::startEngine() {
    session_->start();
}

// Loads and starts without stamping any saved timer, unlike startSession.
void TimerScreenState::restart(SessionStreamRef stream) {
    loadSession(std::move(stream));
    startEngine();
}

void TimerScreenState::startOneMinuteTest() {
    // A one-off 60-second focus window in taunt mode, loaded directly and never added to the saved
    // timers.
    restart(SessionStream::single(
        makeFocusWindow({"1-Minute Test", std::chrono::seconds(60), FeedbackMode::taunt, {}, {}})));
}

void TimerScreenState::togglePause() {
    session_->togglePause();
}

void TimerScreenState::skip() {
    session_->skip();
}

void TimerScreenState::startTicker() {
    session_->startTicker();
}

void TimerScreenState::maybeStartTick() {
    session_->maybeStartTick();
}

void TimerScreenState::syncMonitorEnabled() {
    session_->syncMonitorEnabled();
}

void TimerScreenState::onEngineEvent(const EngineEvent& event) {
    session_->onEngineEvent(event);
}

void TimerScreenState::onEscalatorAction(const EscalatorAction& action) {
    session_->onEscalatorAction(action);
}

void TimerScreenState::onMonitorTaskChanged(bool onTask) {
    session_->onMonitorTaskChanged(onTask);
}

void TimerScreenState::completeSession() {
    session_->complete();
}

void TimerScreenState::onThumbnailAccessRequested() {
    // The flag only goes from false to true, and settings are saved only on that first request.
    if (thumbnailAccessRequested_) return;
    thumbnailAccessRequested_ = true;
    persistSettings();
}

void TimerScreenState::onSelectionChanged() {
    // Listeners hear of the change before the monitor is re-synced.
    emit changed();
    syncMonitorEnabled();
}

void TimerScreenState::onSoundLevelsChanged(const SoundLevels& levels) {
    session_->applySoundLevels(levels);
    // Levels take effect at once; saving is deferred by kPersistDebounce through a single-shot
    // from the clock, and each new handle replaces the earlier one in persistDebounce_.
    persistDebounce_ = clock_->singleShot(kPersistDebounce, [this] { persistSettings(); });
}

void TimerScreenState::onSoundPreview(const QString& kind) {
    // Voice and sfx previews use the active mode, or taunt when there is none; unrecognised kinds
    // play nothing.
    const FeedbackMode mode = activeMode().value_or(FeedbackMode::taunt);
    if (kind == QLatin1String("tick")) {
        audio_->previewSound(tickAsset());
    } else if (kind == QLatin1String("alarm")) {
        audio_->previewSound(alarmAsset());
    } else if (kind == QLatin1String("voice")) {
        audio_->playPhrase(mode);
    } else if (kind == QLatin1String("sfx")) {
        audio_->playAttentionSfx(mode);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Settings

QFuture<void> TimerScreenState::persistSettings() {
    // Builds the whole document afresh on each call, so every setter saves all settings, not only
    // the one it changed; the store's future is returned for callers that want to wait on it.
    SettingsDocument document;
    selection_.writeTo(document);
    document.thumbnailAccessRequested = thumbnailAccessRequested_;
    document.volumes = audio_->levels();
    document.notifications = notifications_;
    document.awayAfterSeconds = awayAfterSeconds_;
    document.keepInPanel = keepInPanel_;
    return store_->saveSettings(settingsToJson(document));
}

void TimerScreenState::setNotifications(bool on) {
    notifications_ = on;
    persistSettings();
}

void TimerScreenState::setAwayAfterSeconds(std::int64_t seconds) {
    // Clamped to 0..kMaxAwayAfterSeconds, so -5 becomes 0; the runner is reconfigured before the
    // value is saved.
    awayAfterSeconds_ = std::clamp<std::int64_t>(seconds, 0, kMaxAwayAfterSeconds);
    session_->setAwayDetection(idleSource_, std::chrono::seconds(awayAfterSeconds()));
    persistSettings();
}

void TimerScreenState::setKeepInPanel(bool on) {
    keepInPanel_ = on;
    persistSettings();
}

// ---------------------------------------------------------------------------------------------------------------
// Saved timers and selection

void TimerScreenState::applySelection() {
    // Listeners are told first and the settings saved, and only then is the runner loaded with the
    // new current selection.
    emit changed();
    persistSettings();
    loadSession(currentSavedSelection());
}

void TimerScreenState::pickSavedTimer(int i) {
    // Nothing is emitted, saved or reloaded when pick returns false.
    if (selection_.pick(i)) applySelection();
}

void TimerScreenState::saveNewTimer(FocusWindowRef window) {
    selection_.add(std::move(window));
    applySelection();
    closeEditor();
}

void TimerScreenState::saveEditedTimerAt(int i, FocusWindowRef window) {
    // The editor closes whether or not the replacement was accepted.
    if (selection_.replace(i, std::move(window))) applySelection();
    closeEditor();
}

void TimerScreenState::deleteTimerAt(int i) {
    // remove returns nothing when no timer was removed; otherwise true means the active timer
    // changed, and only then is the runner reloaded.
    if (const std::optional<bool> activeChanged = selection_.remove(i)) {
        emit changed();
        persistSettings();
        if (*activeChanged) loadSession(currentSavedSelection());
    }
    closeEditor();
}

void TimerScreenState::saveStream(SessionStreamRef stream) {
    selection_.setStream(std::move(stream));
    applySelection();
    closeEditor();
}

void TimerScreenState::applyIdleEdit() {
    applySelection();
}

void TimerScreenState::editFocusDuration() {
    // The dialog answers later, so the callback holds a QPointer and does nothing if this object
    // is gone or the dialog returned no value.
    QPointer<TimerScreenState> self(this);
    // Focus length is picked between 1 and 90 minutes.
    pickDurationDialog(idleFocusLength(), 90, 1, QStringLiteral("Focus duration"), [self](std::optional<Duration> d) {
        if (!self || !d) return;
        self->selection_.setFocusLength(*d);
        self->applyIdleEdit();
    });
}

void TimerScreenState::editRestDuration() {
    QPointer<TimerScreenState> self(this);
    // Rest length is picked between 0 and 60 minutes, so zero rest is allowed.
    pickDurationDialog(idleRestLength(), 60, 0, QStringLiteral("Rest between windows"),
                       [self](std::optional<Duration> d) {
                           if (!self || !d) return;
                           self->selection_.setRestLength(*d);
                           self->applyIdleEdit();
                       });
}

void TimerScreenState::editWindowCount() {
    QPointer<TimerScreenState> self(this);
    // A count dialog that returns no value leaves the selection unchanged.
    pickIntDialog(idleWindows(), [self](std::optional<int> n) {
        if (!self || !n) return;
        self->selection_.setWindows(*n);
        self->applyIdleEdit();
    });
}

std::vector<int> TimerScreenState::timerDisplayOrder() const {
    return selection_.displayOrder();
}

void TimerScreenState::openActiveTimerOrStream() {
    // A saved stream takes precedence: the stream builder opens instead of the active timer's
    // editor.
    if (savedStream()) {
        openStreamBuilder();
    } else {
        openEditTimerAt(activeTimerIndex());
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Pages, sheets and dialogs

QFuture<void> TimerScreenState::confirmAbort() {
    // Pages, sheets and dialogs are all delegated to navigation_, which was built with a reference
    // back to this object.
    return navigation_->confirmAbort();
}

void TimerScreenState::showQuickEdit() {
    navigation_->showQuickEdit();
}

void TimerScreenState::showSessionCompleteDialog(const SessionRecord& record, std::optional<int> rank) {
    navigation_->showSessionComplete(record, rank);
}

void TimerScreenState::pickDurationDialog(Duration initial, int maxMinutes, int minMinutes, const QString& title,
                                          std::function<void(std::optional<Duration>)> done) {
    navigation_->pickDuration(initial, maxMinutes, minMinutes, title, std::move(done));
}

void TimerScreenState::pickIntDialog(int current, std::function<void(std::optional<int>)> done) {
    navigation_->pickCount(current, std::move(done));
}

void TimerScreenState::closeEditor() {
    navigation_->closeEditor();
}

void TimerScreenState::openStreamBuilder() {
    navigation_->openStreamBuilder();
}

void TimerScreenState::openNewTimer() {
    navigation_->openNewTimer();
}

void TimerScreenState::openEditTimerAt(int i) {
    navigation_->openEditTimer(i);
}

void TimerScreenState::openTimers() {
    navigation_->openTimers();
}

void TimerScreenState::openHistory() {
    navigation_->openHistory();
}

void TimerScreenState::pickMode() {
    navigation_->pickMode();
}

void TimerScreenState::openSoundSettings() {
    navigation_->openSoundSettings();
}

}  // namespace pestrel
