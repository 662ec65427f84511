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

QString _formatDuration(Duration d) {
    const std::int64_t s = std::max<std::int64_t>(0, wholeSeconds(d));
    const std::int64_t hours = s / 3600;
    const std::int64_t minutes = (s / 60) % 60;
    const std::int64_t seconds = s % 60;
    const auto two = [](std::int64_t v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    if (hours == 0) return two(minutes) + u':' + two(seconds);
    return two(hours) + u':' + two(minutes) + u':' + two(seconds);
}

QString _formatAwayNotice(Duration away) {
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
    : _clock(environment.clock ? environment.clock : &systemClock()),
      _audio(args.audio),
      _store(args.store),
      selection_(std::move(args.savedTimers), std::move(args.savedStream), args.idleFocusSeconds, args.idleRestSeconds,
                 args.idleWindows),
      navigation_(std::make_unique<TimerScreenNavigation>(*this)),
      _thumbnailAccessRequested(args.thumbnailAccessRequested),
      _notifications(args.notifications),
      _awayAfterSeconds(args.awayAfterSeconds),
      _keepInPanel(args.keepInPanel),
      _idleSource(environment.idleSource) {
    BinaryMessenger* messenger = environment.messenger;
    if (!messenger) {
        // Without a host nothing reports the frontmost window: every window counts as on task.
        unconnected_ = std::make_unique<LocalMessengerPair>();
        messenger = &unconnected_->app();
    }
    session_ = std::make_unique<SessionRunner>(
        *_clock, *_audio, *_store, std::make_unique<MonitorService>(*messenger),
        std::make_unique<DataBus>(environment.dataBusEndpoint.value_or(DataBus::defaultEndpoint())));
    connect(session_.get(), &SessionRunner::changed, this, &TimerScreenState::changed);
    connect(session_.get(), &SessionRunner::completed, this, &TimerScreenState::_showSessionCompleteDialog);
    session_->setAwayDetection(_idleSource, std::chrono::seconds(awayAfterSeconds()));
}

TimerScreenState::~TimerScreenState() {
    dispose();
}

void TimerScreenState::initState() {
    session_->init();
    _loadSession(_currentSavedSelection());
}

void TimerScreenState::dispose() {
    if (disposed_) return;
    disposed_ = true;
    session_->dispose();
    _persistDebounce.reset();
}

// ---------------------------------------------------------------------------------------------------------------
// Derived state

EngineState TimerScreenState::engineState() const {
    return session_->engineState();
}

bool TimerScreenState::_isActive() const {
    return session_->isActive();
}

bool TimerScreenState::_isIdle() const {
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

SessionStreamRef TimerScreenState::_currentSavedSelection() const {
    return selection_.currentSelection();
}

void TimerScreenState::_loadSession(SessionStreamRef stream) {
    session_->load(std::move(stream), defaultTimerWindow());
}

void TimerScreenState::_markActiveTimerUsedNow() {
    selection_.markActiveUsed(fromQDateTime(_clock->localNow()));
    _persistSettings();
}

void TimerScreenState::_startSession() {
    if (!selection_.stream()) _markActiveTimerUsedNow();
    _startEngine();
}

void TimerScreenState::_startEngine() {
    session_->start();
}

void TimerScreenState::_restart(SessionStreamRef stream) {
    _loadSession(std::move(stream));
    _startEngine();
}

void TimerScreenState::_startOneMinuteTest() {
    _restart(SessionStream::single(
        makeFocusWindow({"1-Minute Test", std::chrono::seconds(60), FeedbackMode::taunt, {}, {}})));
}

void TimerScreenState::_togglePause() {
    session_->togglePause();
}

void TimerScreenState::_skip() {
    session_->skip();
}

void TimerScreenState::_startTicker() {
    session_->startTicker();
}

void TimerScreenState::_maybeStartTick() {
    session_->maybeStartTick();
}

void TimerScreenState::_syncMonitorEnabled() {
    session_->syncMonitorEnabled();
}

void TimerScreenState::_onEngineEvent(const EngineEvent& event) {
    session_->onEngineEvent(event);
}

void TimerScreenState::_onEscalatorAction(const EscalatorAction& action) {
    session_->onEscalatorAction(action);
}

void TimerScreenState::_onMonitorTaskChanged(bool onTask) {
    session_->onMonitorTaskChanged(onTask);
}

void TimerScreenState::_completeSession() {
    session_->complete();
}

void TimerScreenState::_onThumbnailAccessRequested() {
    if (_thumbnailAccessRequested) return;
    _thumbnailAccessRequested = true;
    _persistSettings();
}

void TimerScreenState::_onSelectionChanged() {
    emit changed();
    _syncMonitorEnabled();
}

void TimerScreenState::_onSoundLevelsChanged(const SoundLevels& levels) {
    session_->applySoundLevels(levels);
    _persistDebounce = _clock->singleShot(kPersistDebounce, [this] { _persistSettings(); });
}

void TimerScreenState::_onSoundPreview(const QString& kind) {
    const FeedbackMode mode = activeMode().value_or(FeedbackMode::taunt);
    if (kind == QLatin1String("tick")) {
        _audio->previewSound(tickAsset());
    } else if (kind == QLatin1String("alarm")) {
        _audio->previewSound(alarmAsset());
    } else if (kind == QLatin1String("voice")) {
        _audio->playPhrase(mode);
    } else if (kind == QLatin1String("sfx")) {
        _audio->playAttentionSfx(mode);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Settings

QFuture<void> TimerScreenState::_persistSettings() {
    SettingsDocument document;
    selection_.writeTo(document);
    document.thumbnailAccessRequested = _thumbnailAccessRequested;
    document.volumes = _audio->levels();
    document.notifications = _notifications;
    document.awayAfterSeconds = _awayAfterSeconds;
    document.keepInPanel = _keepInPanel;
    return _store->saveSettings(settingsToJson(document));
}

void TimerScreenState::_setNotifications(bool on) {
    _notifications = on;
    _persistSettings();
}

void TimerScreenState::_setAwayAfterSeconds(std::int64_t seconds) {
    _awayAfterSeconds = std::clamp<std::int64_t>(seconds, 0, kMaxAwayAfterSeconds);
    session_->setAwayDetection(_idleSource, std::chrono::seconds(awayAfterSeconds()));
    _persistSettings();
}

void TimerScreenState::_setKeepInPanel(bool on) {
    _keepInPanel = on;
    _persistSettings();
}

// ---------------------------------------------------------------------------------------------------------------
// Saved timers and selection

void TimerScreenState::_applySelection() {
    emit changed();
    _persistSettings();
    _loadSession(_currentSavedSelection());
}

void TimerScreenState::_pickSavedTimer(int i) {
    if (selection_.pick(i)) _applySelection();
}

void TimerScreenState::_saveNewTimer(FocusWindowRef window) {
    selection_.add(std::move(window));
    _applySelection();
    _closeEditor();
}

void TimerScreenState::_saveEditedTimerAt(int i, FocusWindowRef window) {
    if (selection_.replace(i, std::move(window))) _applySelection();
    _closeEditor();
}

void TimerScreenState::_deleteTimerAt(int i) {
    if (const std::optional<bool> activeChanged = selection_.remove(i)) {
        emit changed();
        _persistSettings();
        if (*activeChanged) _loadSession(_currentSavedSelection());
    }
    _closeEditor();
}

void TimerScreenState::_saveStream(SessionStreamRef stream) {
    selection_.setStream(std::move(stream));
    _applySelection();
    _closeEditor();
}

void TimerScreenState::_applyIdleEdit() {
    _applySelection();
}

void TimerScreenState::_editFocusDuration() {
    QPointer<TimerScreenState> self(this);
    _pickDurationDialog(idleFocusLength(), 90, 1, QStringLiteral("Focus duration"), [self](std::optional<Duration> d) {
        if (!self || !d) return;
        self->selection_.setFocusLength(*d);
        self->_applyIdleEdit();
    });
}

void TimerScreenState::_editRestDuration() {
    QPointer<TimerScreenState> self(this);
    _pickDurationDialog(idleRestLength(), 60, 0, QStringLiteral("Rest between windows"),
                        [self](std::optional<Duration> d) {
                            if (!self || !d) return;
                            self->selection_.setRestLength(*d);
                            self->_applyIdleEdit();
                        });
}

void TimerScreenState::_editWindowCount() {
    QPointer<TimerScreenState> self(this);
    _pickIntDialog(idleWindows(), [self](std::optional<int> n) {
        if (!self || !n) return;
        self->selection_.setWindows(*n);
        self->_applyIdleEdit();
    });
}

std::vector<int> TimerScreenState::_timerDisplayOrder() const {
    return selection_.displayOrder();
}

void TimerScreenState::_openActiveTimerOrStream() {
    if (savedStream()) {
        _openStreamBuilder();
    } else {
        _openEditTimerAt(activeTimerIndex());
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Pages, sheets and dialogs

QFuture<void> TimerScreenState::_confirmAbort() {
    return navigation_->confirmAbort();
}

void TimerScreenState::_showQuickEdit() {
    navigation_->showQuickEdit();
}

void TimerScreenState::_showSessionCompleteDialog(const SessionRecord& record, std::optional<int> rank) {
    navigation_->showSessionComplete(record, rank);
}

void TimerScreenState::_pickDurationDialog(Duration initial, int maxMinutes, int minMinutes, const QString& title,
                                           std::function<void(std::optional<Duration>)> done) {
    navigation_->pickDuration(initial, maxMinutes, minMinutes, title, std::move(done));
}

void TimerScreenState::_pickIntDialog(int current, std::function<void(std::optional<int>)> done) {
    navigation_->pickCount(current, std::move(done));
}

void TimerScreenState::_closeEditor() {
    navigation_->closeEditor();
}

void TimerScreenState::_openStreamBuilder() {
    navigation_->openStreamBuilder();
}

void TimerScreenState::_openNewTimer() {
    navigation_->openNewTimer();
}

void TimerScreenState::_openEditTimerAt(int i) {
    navigation_->openEditTimer(i);
}

void TimerScreenState::_openTimers() {
    navigation_->openTimers();
}

void TimerScreenState::_openHistory() {
    navigation_->openHistory();
}

void TimerScreenState::_pickMode() {
    navigation_->pickMode();
}

void TimerScreenState::_openSoundSettings() {
    navigation_->openSoundSettings();
}

}  // namespace pestrel
