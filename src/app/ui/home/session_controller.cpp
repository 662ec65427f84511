/*
 * Implements the controller behind the home screen, plus the text formatters the screen shows. The
 * constructor builds the SessionRunner over a monitor and a data bus, and forwards its signals.
 * activate() must then run to initialise the runner and load the saved selection. shutDown() runs
 * only once, whether it is called directly or from the destructor. Setters store the new value,
 * pass it on to the runner where it has an effect, and save the whole settings document. Changes
 * to the saved selection go through SavedTimers and then, when something changed, redraw, persist
 * and reload. Dialog callbacks hold a QPointer, so they do nothing once the controller is gone.
 */
#include "ui/home/session_controller.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "audio/audio_service.h"
#include "databus/databus.h"
#include "monitor/monitor_service.h"
#include "monitor/on_task_reason.h"
#include "store/local_store.h"
#include "toolkit/channels/binary_messenger.h"
#include "toolkit/core/clock.h"
#include "ui/home/session_navigation.h"

namespace pestrel {

namespace {

std::int64_t wholeSeconds(Duration d) {
    return std::chrono::duration_cast<std::chrono::seconds>(d).count();
}

}  // namespace

QString formatDuration(Duration d) {
    // Sub-second parts are cut off and negatives clamp to zero. For example, 3725 s gives hours 1,
    // minutes 2, seconds 5, so "01:02:05"; 3599 s gives "59:59".
    const std::int64_t s = std::max<std::int64_t>(0, wholeSeconds(d));
    const std::int64_t hours = s / 3600;
    const std::int64_t minutes = (s / 60) % 60;
    const std::int64_t seconds = s % 60;
    const auto two = [](std::int64_t v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    if (hours == 0) return two(minutes) + u':' + two(seconds);
    return two(hours) + u':' + two(minutes) + u':' + two(seconds);
}

QString formatAwayNotice(Duration away) {
    // The minutes are truncated, so 59 s counts as under a minute. 65 min falls past the %n plural
    // form and gives "1 h 5 min".
    const std::int64_t minutes = std::chrono::duration_cast<std::chrono::minutes>(away).count();
    if (minutes < 1) return SessionController::tr("Paused \u2014 you were away for under a minute");
    if (minutes < 60) return SessionController::tr("Paused \u2014 you were away for %n min", nullptr, int(minutes));
    //: %1 hours and %2 minutes away from the keyboard
    return SessionController::tr("Paused \u2014 you were away for %1 h %2 min").arg(minutes / 60).arg(minutes % 60);
}

QString sleepPauseNotice() {
    return SessionController::tr("Paused \u2014 the computer slept");
}

QString unsavedSessionNotice() {
    return SessionController::tr("Couldn't save this session \u2014 Pestrel will keep trying");
}

// ---------------------------------------------------------------------------------------------------------------
// Lifecycle

SessionController::SessionController(SessionControllerArgs args, SessionControllerEnvironment environment)
    : clock_(environment.clock ? environment.clock : &systemClock()),
      audio_(args.audio),
      store_(args.store),
      selection_(std::move(args.savedTimers), std::move(args.savedStream), args.readyFocusSeconds,
                 args.readyRestSeconds, args.readyWindows),
      navigation_(std::make_unique<SessionNavigation>(*this)),
      thumbnailAccessRequested_(args.thumbnailAccessRequested),
      notifications_(args.notifications),
      awayAfterSeconds_(args.awayAfterSeconds),
      keepInPanel_(args.keepInPanel),
      offerExtend_(args.offerExtend),
      musicFollowsSegments_(args.musicFollowsSegments),
      doNotDisturb_(args.doNotDisturb),
      pauseOnSuspend_(args.pauseOnSuspend),
      distractions_(std::move(args.distractions)),
      idleSource_(environment.idleSource) {
    BinaryMessenger* messenger = environment.messenger;
    if (!messenger) {
        // Without a host nothing reports the frontmost window: every window counts as on task.
        unconnected_ = std::make_unique<LocalMessengerPair>();
        messenger = &unconnected_->app();
    }
    session_ = std::make_unique<SessionRunner>(
        *clock_, *audio_, *store_, std::make_unique<MonitorService>(*messenger),
        std::make_unique<DataBus>(environment.dataBusEndpoint.value_or(DataBus::defaultEndpoint())));
    // The runner's changed is relayed as the controller's own signal, so screens only connect
    // here.
    connect(session_.get(), &SessionRunner::changed, this, &SessionController::changed);
    connect(session_.get(), &SessionRunner::completed, this, &SessionController::showSessionCompleteDialog);
    // The accessor resolves a missing setting to its default before it is turned into the away
    // threshold.
    session_->setAwayDetection(idleSource_, std::chrono::seconds(awayAfterSeconds()));
    session_->setDistractions(distractions_);
    session_->setPauseOnSuspend(pauseOnSuspend());
}

SessionController::~SessionController() {
    // The shutDown_ flag makes an explicit earlier shutDown plus this destructor call run the
    // teardown once.
    shutDown();
}

void SessionController::activate() {
    // The runner is initialised before the first load. The selection loaded is whatever
    // SavedTimers currently names.
    session_->init();
    loadSession(currentSavedSelection());
}

void SessionController::shutDown() {
    if (shutDown_) return;
    shutDown_ = true;
    session_->shutDown();
    // Drops the debounce timer that onSoundLevelsChanged may have armed.
    persistDebounce_.reset();
}

// ---------------------------------------------------------------------------------------------------------------
// Derived state

EngineState SessionController::engineState() const {
    return session_->engineState();
}

bool SessionController::isActive() const {
    return session_->isActive();
}

bool SessionController::isReady() const {
    return engineState() == EngineState::ready;
}

EngineProgress SessionController::progress() const {
    return session_->progress();
}

bool SessionController::showsOnTask() const {
    return session_->showsOnTask();
}

bool SessionController::hasSelectedWindows() const {
    return session_->hasSelectedWindows();
}

QString SessionController::onTaskExplanation() const {
    const MonitorService& m = session_->monitor();
    // With monitoring off, the explanation is empty and the verdict is not consulted.
    if (!m.enabled()) return {};
    return describeVerdict(m.verdict(), m.frontmostAppName());
}

QString SessionController::onTaskReasonKey() const {
    const MonitorService& m = session_->monitor();
    return QString::fromLatin1(m.enabled() ? reasonKey(m.verdict().reason) : "not-watching");
}

// ---------------------------------------------------------------------------------------------------------------
// The running session

SessionStreamRef SessionController::currentSavedSelection() const {
    return selection_.currentSelection();
}

void SessionController::loadSession(SessionStreamRef stream) {
    session_->load(std::move(stream), defaultTimerWindow());
}

void SessionController::markActiveTimerUsedNow() {
    selection_.markActiveUsed(fromQDateTime(clock_->localNow()));
    persistSettings();
}

void SessionController::startSession() {
    // A use time is recorded only when no saved stream is set. Starting a stream therefore leaves
    // the timers' most-recent-first order unchanged.
    if (!selection_.stream()) markActiveTimerUsedNow();
    startEngine();
}

void SessionController::startEngine() {
    session_->start();
}

void SessionController::restart(SessionStreamRef stream) {
    // Unlike startSession, this marks no timer as used, so the one-minute test leaves the saved
    // timers alone.
    loadSession(std::move(stream));
    startEngine();
}

void SessionController::startOneMinuteTest() {
    restart(SessionStream::single(
        makeFocusWindow({"1-Minute Test", std::chrono::seconds(60), FeedbackMode::taunt, {}, {}})));
}

void SessionController::togglePause() {
    session_->togglePause();
}

void SessionController::skip() {
    session_->skip();
}

bool SessionController::canExtend() const {
    // This holds while the session is active and in a focus segment, whether it is running or
    // paused.
    return session_->isActive() && session_->segmentKind() == SegmentKind::focus;
}

bool SessionController::extendFocus(Duration more) {
    // A zero or negative request is refused. A large one is capped: 300 min adds 240.
    if (!canExtend() || more <= Duration::zero()) return false;
    session_->extendFocus(std::min<Duration>(more, kMaxExtend));
    return true;
}

void SessionController::syncMonitorEnabled() {
    session_->syncMonitorEnabled();
}

void SessionController::onMonitorTaskChanged(bool onTask) {
    session_->onMonitorTaskChanged(onTask);
}

void SessionController::onThumbnailAccessRequested() {
    // Only the first request is saved; later calls return early and write nothing.
    if (thumbnailAccessRequested_) return;
    thumbnailAccessRequested_ = true;
    persistSettings();
}

void SessionController::onSelectionChanged() {
    emit changed();
    syncMonitorEnabled();
}

void SessionController::onSoundLevelsChanged(const SoundLevels& levels) {
    session_->applySoundLevels(levels);
    // Assigning a new timer replaces the pending one, so only the last change in a run is saved.
    // Changes at 0, 200 and 400 ms give one save at about 900 ms.
    persistDebounce_ = clock_->singleShot(kPersistDebounce, [this] { persistSettings(); });
}

void SessionController::onSoundPreview(const QString& kind) {
    // With no active mode, voice and sfx previews use taunt; tick and alarm ignore the mode.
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

QFuture<void> SessionController::persistSettings() {
    // Every save rebuilds the full document from the current fields, so each setter can save
    // without knowing the others.
    SettingsDocument document;
    selection_.writeTo(document);
    document.thumbnailAccessRequested = thumbnailAccessRequested_;
    document.volumes = audio_->levels();
    document.notifications = notifications_;
    document.awayAfterSeconds = awayAfterSeconds_;
    document.keepInPanel = keepInPanel_;
    document.offerExtend = offerExtend_;
    document.musicFollowsSegments = musicFollowsSegments_;
    document.doNotDisturb = doNotDisturb_;
    document.pauseOnSuspend = pauseOnSuspend_;
    document.distractions = distractions_;
    return store_->saveSettings(settingsToJson(document));
}

void SessionController::setDistractions(std::vector<std::string> phrases) {
    // An unchanged list returns early: no runner update and no write.
    if (phrases == distractions_) return;
    distractions_ = std::move(phrases);
    session_->setDistractions(distractions_);
    persistSettings();
}

void SessionController::setTaskWords(std::vector<std::string> words) {
    // The task words go to the saved selection and to the runner, so a running session applies
    // them at once.
    if (words == selection_.taskWords()) return;
    selection_.setTaskWords(words);
    session_->setTaskWords(words);
    emit changed();
    persistSettings();
}

void SessionController::setNotifications(bool on) {
    // Only stored and saved: the runner is not told and changed is not emitted.
    notifications_ = on;
    persistSettings();
}

void SessionController::setAwayAfterSeconds(std::int64_t seconds) {
    // The value is clamped to the range: -5 becomes 0 (off), and anything above
    // kMaxAwayAfterSeconds becomes that maximum.
    awayAfterSeconds_ = std::clamp<std::int64_t>(seconds, 0, kMaxAwayAfterSeconds);
    session_->setAwayDetection(idleSource_, std::chrono::seconds(awayAfterSeconds()));
    persistSettings();
}

void SessionController::setKeepInPanel(bool on) {
    // Like notifications, this is only stored and saved.
    keepInPanel_ = on;
    persistSettings();
}

void SessionController::setOfferExtend(bool on) {
    offerExtend_ = on;
    // changed is emitted so the screen redraws with the new setting.
    emit changed();
    persistSettings();
}

void SessionController::setMusicFollowsSegments(bool on) {
    musicFollowsSegments_ = on;
    emit changed();
    persistSettings();
}

void SessionController::setDoNotDisturb(bool on) {
    doNotDisturb_ = on;
    emit changed();  // taken or released at once while focus runs
    persistSettings();
}

void SessionController::setPauseOnSuspend(bool on) {
    pauseOnSuspend_ = on;
    // The runner gets the new value at once, so it applies to the current session.
    session_->setPauseOnSuspend(on);
    persistSettings();
}

// ---------------------------------------------------------------------------------------------------------------
// Saved timers and selection

void SessionController::applySelection() {
    emit changed();
    persistSettings();
    // The reload comes last, after the screen has redrawn and the selection is saved.
    loadSession(currentSavedSelection());
}

void SessionController::pickSavedTimer(int i) {
    // Nothing is redrawn or reloaded unless pick reports a change.
    if (selection_.pick(i)) applySelection();
}

void SessionController::saveNewTimer(FocusWindowRef window) {
    selection_.add(std::move(window));
    applySelection();
    closeEditor();
}

void SessionController::saveEditedTimerAt(int i, FocusWindowRef window) {
    // The editor closes even when replace reports no change.
    if (selection_.replace(i, std::move(window))) applySelection();
    closeEditor();
}

void SessionController::deleteTimerAt(int i) {
    // remove gives nothing when no timer was removed. It gives true when the active selection
    // moved, and only then is the session reloaded; otherwise the loaded session stays.
    if (const std::optional<bool> activeChanged = selection_.remove(i)) {
        emit changed();
        persistSettings();
        if (*activeChanged) loadSession(currentSavedSelection());
    }
    closeEditor();
}

void SessionController::saveStream(SessionStreamRef stream) {
    selection_.setStream(std::move(stream));
    applySelection();
    closeEditor();
}

void SessionController::applyReadyEdit() {
    applySelection();
}

void SessionController::editFocusDuration() {
    // The dialog answers later, so the callback checks the controller still exists. A cancelled
    // dialog gives no duration and changes nothing.
    QPointer<SessionController> self(this);
    // Focus may be picked from 1 to 90 minutes; the rest picker below allows 0 to 60, so rests can
    // be turned off.
    pickDurationDialog(readyFocusLength(), 90, 1, tr("Focus duration"), [self](std::optional<Duration> d) {
        if (!self || !d) return;
        self->selection_.setFocusLength(*d);
        self->applyReadyEdit();
    });
}

void SessionController::editRestDuration() {
    QPointer<SessionController> self(this);
    pickDurationDialog(readyRestLength(), 60, 0, tr("Rest between windows"), [self](std::optional<Duration> d) {
        if (!self || !d) return;
        self->selection_.setRestLength(*d);
        self->applyReadyEdit();
    });
}

void SessionController::editWindowCount() {
    QPointer<SessionController> self(this);
    // The same guard applies: a gone controller or a cancelled count leaves the selection as it
    // was.
    pickIntDialog(readyWindows(), [self](std::optional<int> n) {
        if (!self || !n) return;
        self->selection_.setWindows(*n);
        self->applyReadyEdit();
    });
}

std::vector<int> SessionController::timerDisplayOrder() const {
    return selection_.displayOrder();
}

void SessionController::openActiveTimerOrStream() {
    // A non-null saved stream means the stream is the active selection, so its builder opens
    // instead of a timer editor.
    if (savedStream()) {
        openStreamBuilder();
    } else {
        openEditTimerAt(activeTimerIndex());
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Pages, sheets and dialogs

QFuture<void> SessionController::confirmAbort() {
    // This and the methods below hand the request to SessionNavigation, which shows the pages,
    // sheets and dialogs over the attached screen.
    return navigation_->confirmAbort();
}

void SessionController::showQuickEdit() {
    navigation_->showQuickEdit();
}

void SessionController::showSessionCompleteDialog(const SessionRecord& record, std::optional<int> rank) {
    navigation_->showSessionComplete(record, rank);
}

void SessionController::pickDurationDialog(Duration initial, int maxMinutes, int minMinutes, const QString& title,
                                           std::function<void(std::optional<Duration>)> done) {
    navigation_->pickDuration(initial, maxMinutes, minMinutes, title, std::move(done));
}

void SessionController::pickIntDialog(int current, std::function<void(std::optional<int>)> done) {
    navigation_->pickCount(current, std::move(done));
}

void SessionController::closeEditor() {
    navigation_->closeEditor();
}

void SessionController::openStreamBuilder() {
    navigation_->openStreamBuilder();
}

void SessionController::openNewTimer() {
    navigation_->openNewTimer();
}

void SessionController::openEditTimerAt(int i) {
    navigation_->openEditTimer(i);
}

void SessionController::openTimers() {
    navigation_->openTimers();
}

void SessionController::openHistory() {
    navigation_->openHistory();
}

void SessionController::pickMode() {
    navigation_->pickMode();
}

void SessionController::openSoundSettings() {
    navigation_->openSoundSettings();
}

}  // namespace pestrel
