#include "session/session_runner.h"

#include <utility>

#include "audio/audio_service.h"
#include "audio/phrase_library.h"
#include "bus/databus.h"
#include "monitor/monitor_service.h"
#include "store/local_store.h"
#include "store/timer_prefs.h"
#include "toolkit/core/continuation.h"

namespace pestrel {

namespace {

template <class... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};
template <class... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

}  // namespace

SessionRunner::SessionRunner(Clock& clock, AudioService& audio, LocalStore& store,
                             std::unique_ptr<MonitorService> monitor, std::unique_ptr<DataBus> dataBus)
    : clock_(clock),
      audio_(audio),
      store_(store),
      monitor_(std::move(monitor)),
      dataBus_(std::move(dataBus)),
      stopwatch_(clock),
      tickAsset_(_tickAssetPath(std::nullopt)),
      alarmAsset_("audio/alarm/bell.mp3") {}

SessionRunner::~SessionRunner() {
    dispose();
}

void SessionRunner::init() {
    taskListener_ = monitor_->onTask().listen([this](bool onTask) { onMonitorTaskChanged(onTask); });
    // A failed answer keeps watching on: only a host that knows it cannot see the windows turns it off.
    const auto askWatching = [this] {
        onFinished(this, monitor_->watchingAvailable(), [this](bool available) {
            if (available == watchingAvailable_) return;
            watchingAvailable_ = available;
            syncMonitorEnabled();
            emit changed();
        });
    };
    askWatching();
    // The user turned watching on (the window strip offers it where the desktop needs it).
    watchingListener_ = monitor_->watchingTurnedOn().listen([askWatching](bool) { askWatching(); });
    actionListener_ = escalator_.actions().listen([this](const EscalatorAction& a) { onEscalatorAction(a); });
}

void SessionRunner::dispose() {
    if (disposed_) return;
    disposed_ = true;
    ticker_.reset();
    engineListener_.cancel();
    taskListener_.cancel();
    watchingListener_.cancel();
    actionListener_.cancel();
    if (engine_) engine_->dispose();
    escalator_.dispose();
    monitor_->dispose();
}

// ---------------------------------------------------------------------------------------------------------------
// Derived state

EngineState SessionRunner::engineState() const {
    return engine_ ? engine_->state() : EngineState::idle;
}

EngineProgress SessionRunner::progress() const {
    return engine_ ? engine_->progress() : EngineProgress{};
}

bool SessionRunner::isActive() const {
    const EngineState s = engineState();
    return s == EngineState::runningFocus || s == EngineState::runningRest || s == EngineState::paused;
}

bool SessionRunner::showsOnTask() const {
    return !monitor_->enabled() || monitor_->isOnTask();
}

bool SessionRunner::hasSelectedWindows() const {
    return !monitor_->selectedWindows().empty();
}

bool SessionRunner::tickerRunning() const {
    return ticker_ && ticker_->isActive();
}

// ---------------------------------------------------------------------------------------------------------------
// Loading and running

void SessionRunner::_setAssetsFromWindow(const FocusWindow* window) {
    tickAsset_ = _tickAssetPath(window ? window->tickSound : std::nullopt);
    alarmAsset_ = _alarmAssetPath(window ? window->alarmSound : std::nullopt);
}

void SessionRunner::load(SessionStreamRef stream, const FocusWindowRef& fallback) {
    if (!stream || stream->segments.empty() || !asFocusWindow(stream->segments.front())) {
        stream = SessionStream::single(fallback);
    }
    ticker_.reset();
    engineListener_.cancel();
    if (engine_) engine_->dispose();
    audio_.stopTick();
    escalator_.reset();
    scoreTracker_ = SessionScoreTracker();
    focusElapsed_ = Duration::zero();
    loadCount_ += 1;
    engine_ = std::make_unique<TimerEngine>(stream);
    engineListener_ = engine_->events().listen([this](const EngineEvent& e) { onEngineEvent(e); });

    const FocusWindow& first = **asFocusWindow(stream->segments.front());
    sessionName_ = stream->name;
    segmentKind_ = SegmentKind::focus;
    activeMode_.reset();
    displayMode_ = first.mode;
    remaining_ = first.duration;
    segmentTotal_ = first.duration;
    _setAssetsFromWindow(&first);
    emit changed();
    syncMonitorEnabled();
}

void SessionRunner::start() {
    engine_->start();
    startTicker();
}

void SessionRunner::togglePause() {
    if (engineState() == EngineState::paused) {
        engine_->resume();
    } else {
        engine_->pause();
    }
}

void SessionRunner::skip() {
    engine_->skipSegment();
}

void SessionRunner::abort() {
    if (engine_) engine_->abort();
}

void SessionRunner::rename(std::string name) {
    sessionName_ = std::move(name);
    emit changed();
}

void SessionRunner::changeMode(FeedbackMode mode) {
    displayMode_ = mode;
    activeMode_ = mode;
    emit changed();
    // A paused focus segment takes the new mode when it resumes; restarting the escalator here would set it
    // running while the session is paused.
    if (segmentKind_ == SegmentKind::focus && engineState() == EngineState::runningFocus) {
        escalator_.stop();
        escalator_.start(mode);
    }
}

void SessionRunner::applySoundLevels(const SoundLevels& levels) {
    // A level that is not a number counts as not silent.
    const bool wasSilent = audio_.tickVolume() <= 0;
    audio_.setLevels(levels);
    emit changed();
    const bool nowSilent = levels.tick() <= 0;
    if (nowSilent && !wasSilent) {
        audio_.stopTick();
    } else if (wasSilent && !nowSilent && engineState() == EngineState::runningFocus) {
        audio_.startTick(tickAsset_, levels.tick());
    }
}

void SessionRunner::startTicker() {
    ticker_.reset();
    stopwatch_.reset();
    ticker_ = clock_.periodic(kTickerInterval, [this] { _tickerStep(); });
}

void SessionRunner::_tickerStep() {
    const Duration elapsed{stopwatch_.lap()};
    inTickerStep_ = true;
    engine_->tick(elapsed);
    inTickerStep_ = false;
    scoreTracker_.tick(elapsed);
    if (segmentKind_ == SegmentKind::focus) focusElapsed_ += elapsed;
    if (engineState() == EngineState::runningFocus) escalator_.tick(elapsed);
    // The step that ends the stream counts as the session's last time before it is recorded.
    if (std::exchange(completeAfterStep_, false)) complete();
}

void SessionRunner::maybeStartTick() {
    if (engineState() == EngineState::runningFocus && audio_.tickVolume() > 0) {
        audio_.startTick(tickAsset_, audio_.tickVolume());
    } else {
        audio_.stopTick();
    }
}

void SessionRunner::syncMonitorEnabled() {
    // Where the host cannot see the session's windows, whatever it reports is a guess: nothing is watched.
    monitor_->setEnabled(watchingAvailable_ && engineState() == EngineState::runningFocus &&
                         !monitor_->selectedWindows().empty());
    if (monitor_->enabled()) {
        escalator_.setOnTask(monitor_->isOnTask());
        scoreTracker_.onTask = monitor_->isOnTask();
    }
}

void SessionRunner::_halt() {
    ticker_.reset();
    audio_.stopTick();
    escalator_.stop();
    syncMonitorEnabled();
    emit changed();
}

void SessionRunner::onEngineEvent(const EngineEvent& event) {
    std::visit(Overloaded{
                   [this](const SegmentStarted& e) {
                       const FocusWindowRef* w =
                           asFocusWindow(engine_->stream().segments[static_cast<std::size_t>(e.index)]);
                       segmentKind_ = e.kind;
                       activeMode_ = e.mode;
                       if (e.mode) displayMode_ = *e.mode;
                       remaining_ = e.duration;
                       segmentTotal_ = e.duration;
                       _setAssetsFromWindow(w ? w->get() : nullptr);
                       emit changed();
                       audio_.stopAlarm();
                       maybeStartTick();
                       scoreTracker_.focusActive = e.kind == SegmentKind::focus;
                       if (e.kind == SegmentKind::focus) {
                           escalator_.start(e.mode.value_or(FeedbackMode::taunt));
                       } else {
                           escalator_.stop();
                       }
                       syncMonitorEnabled();
                   },
                   [this](const TickUpdate& e) {
                       remaining_ = e.remaining;
                       emit changed();
                   },
                   [this](const SegmentCompleted&) {
                       audio_.stopAlarm();
                       audio_.playAlarm(alarmAsset_);
                   },
                   [this](const EnginePaused&) { _halt(); },
                   [this](const EngineAborted&) { _halt(); },
                   [this](const EngineResumed&) {
                       startTicker();
                       maybeStartTick();
                       if (segmentKind_ == SegmentKind::focus) escalator_.start(activeMode_.value_or(displayMode_));
                       syncMonitorEnabled();
                       emit changed();
                   },
                   [this](const StreamCompleted&) {
                       _halt();
                       if (inTickerStep_) {
                           completeAfterStep_ = true;
                       } else {
                           complete();
                       }
                   },
                   [](const SegmentSkipped&) {},
               },
               event);
}

void SessionRunner::onEscalatorAction(const EscalatorAction& action) {
    std::visit(Overloaded{
                   [this](const PlayPhrase& a) { audio_.playPhrase(a.mode); },
                   [this](const PlayPhraseWithSfx& a) {
                       audio_.playPhrase(a.mode);
                       audio_.playAttentionSfx(a.mode);
                   },
                   [this](const PlayReturnDing&) { audio_.playReturnDing(); },
               },
               action);
}

void SessionRunner::onMonitorTaskChanged(bool onTask) {
    escalator_.setOnTask(onTask);
    scoreTracker_.onTask = onTask;
    emit changed();
}

// ---------------------------------------------------------------------------------------------------------------
// Completion

void SessionRunner::complete() {
    // One reading of the wall clock, at microsecond resolution, gives the record both its id and its time.
    const std::int64_t micros = clock_.epochMicros();
    const std::int64_t subMilli = ((micros % 1000) + 1000) % 1000;
    LocalDateTime completedAt = fromQDateTime(QDateTime::fromMSecsSinceEpoch((micros - subMilli) / 1000));
    completedAt.microsecondsSinceEpoch += subMilli;
    SessionRecord record;
    record.id = std::to_string(micros);
    record.name = sessionName_;
    record.label = "";
    record.scorePercent = scoreTracker_.scorePercent();
    record.focusWindows = engine_->stream().totalFocusWindows();
    record.totalFocusDuration = focusElapsed_.count() / 1000;
    record.completedAt = formatIsoLocal(completedAt);

    // Everything the summary says is taken now: the waits below may see another session loaded or renamed.
    const Duration focus = focusElapsed_;
    const int session = loadCount_;
    onFinished(this, store_.addSession(record), [this, record, focus, session] {
        onFinished(this, store_.loadSessions(),
                   [this, record, focus, session](const std::vector<SessionRecord>& records) {
                       // Another session was loaded meanwhile: this one stays in the history, but its moment has
                       // passed.
                       if (session != loadCount_) return;
                       std::optional<int> rank;
                       const auto top = LocalStore::top10(records);
                       for (std::size_t i = 0; i < top.size(); ++i) {
                           if (top[i].id == record.id) {
                               rank = static_cast<int>(i) + 1;
                               break;
                           }
                       }
                       dataBus_->sendSessionComplete(record.name, record.scorePercent, record.focusWindows, focus);
                       emit completed(record, rank);
                   });
    });
}

}  // namespace pestrel
