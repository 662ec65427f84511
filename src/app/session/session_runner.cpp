#include "session/session_runner.h"

#include <algorithm>
#include <utility>

#include "audio/audio_service.h"
#include "audio/phrase_library.h"
#include "databus/databus.h"
#include "monitor/monitor_service.h"
#include "session/idle_source.h"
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
      saver_(clock, store),
      stopwatch_(clock),
      tickAsset_(tickAssetPath(std::nullopt)),
      alarmAsset_("audio/alarm/bell.mp3") {}

SessionRunner::~SessionRunner() {
    shutDown();
}

void SessionRunner::init() {
    connect(&saver_, &SessionSaver::stored, this, &SessionRunner::announceStored);
    connect(&saver_, &SessionSaver::failingChanged, this, [this](bool failing) {
        emit sessionUnsavedChanged(failing);
        emit changed();
    });
    // The first operation on the history: every later one sees what an earlier run left pending in it.
    saver_.takeInPending();
    taskListener_ = monitor_->onTask().listen([this](bool onTask) { onMonitorTaskChanged(onTask); });
    // Another reason for the same answer (a distraction in place of another window) is shown, nothing more.
    explanationListener_ = monitor_->explanationChanged().listen([this](bool) { emit changed(); });
    // A failed answer keeps watching on: only a host that knows it cannot see the windows turns it off.
    const auto askWatching = [this] {
        onFinished(this, monitor_->watchingAvailable(), [this](bool available) {
            if (available == watchingAvailable_) return;
            catchUp();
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

void SessionRunner::shutDown() {
    if (shutDown_) return;
    shutDown_ = true;
    tickerOn_ = false;
    ticker_.reset();
    awayPoll_.reset();
    engineListener_.cancel();
    taskListener_.cancel();
    explanationListener_.cancel();
    watchingListener_.cancel();
    actionListener_.cancel();
    saver_.shutDown();
    if (engine_) engine_->shutDown();
    escalator_.shutDown();
    monitor_->shutDown();
}

// ---------------------------------------------------------------------------------------------------------------
// Derived state

EngineState SessionRunner::engineState() const {
    return engine_ ? engine_->state() : EngineState::ready;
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
    return tickerOn_;
}

// ---------------------------------------------------------------------------------------------------------------
// Loading and running

void SessionRunner::setAssetsFromWindow(const FocusWindow* window) {
    tickAsset_ = tickAssetPath(window ? window->tickSound : std::nullopt);
    alarmAsset_ = alarmAssetPath(window ? window->alarmSound : std::nullopt);
}

void SessionRunner::load(SessionStreamRef stream, const FocusWindowRef& fallback) {
    if (!stream || stream->segments.empty() || !asFocusWindow(stream->segments.front())) {
        stream = SessionStream::single(fallback);
    }
    tickerOn_ = false;
    ticker_.reset();
    engineListener_.cancel();
    if (engine_) engine_->shutDown();
    audio_.stopTick();
    escalator_.reset();
    scoreTracker_ = SessionScoreTracker();
    focusElapsed_ = Duration::zero();
    focusSpans_.clear();
    awayStart_.reset();
    awayEnd_.reset();
    pausedForSleep_ = false;
    segmentRanOut_ = false;
    loadCount_ += 1;
    if (stream->taskWords != taskWords_) {
        taskWords_ = stream->taskWords;
        applyTitleRules();
    }
    engine_ = std::make_unique<TimerEngine>(stream);
    engineListener_ = engine_->events().listen([this](const EngineEvent& e) { onEngineEvent(e); });

    const FocusWindow& first = **asFocusWindow(stream->segments.front());
    sessionName_ = stream->name;
    segmentKind_ = SegmentKind::focus;
    activeMode_.reset();
    displayMode_ = first.mode;
    remaining_ = first.duration;
    segmentTotal_ = first.duration;
    setAssetsFromWindow(&first);
    emit changed();
    syncMonitorEnabled();
    syncAwayWatch();
}

void SessionRunner::start() {
    presentSince_ = clock_.monotonicMicros();
    engine_->start();
    startTicker();
}

void SessionRunner::togglePause() {
    if (engineState() == EngineState::paused) {
        engine_->resume();
    } else {
        catchUp();
        engine_->pause();
    }
}

void SessionRunner::skip() {
    catchUp();
    engine_->skipSegment();
    armTicker();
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
        armTicker();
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
    countedGap_ = sleepGap();
    tickerOn_ = true;
    armTicker();
}

std::chrono::milliseconds SessionRunner::untilNextStep() const {
    using std::chrono::ceil;
    using std::chrono::milliseconds;
    const Duration remaining = engine_ ? engine_->remaining() : remaining_;
    // The countdown shows whole seconds rounded down, so its text changes just after the time left passes the
    // whole second below it; the segment's end comes first when less than that is left.
    const Duration toNextSecond = remaining % std::chrono::seconds(1);
    milliseconds next = std::chrono::floor<milliseconds>(toNextSecond) + milliseconds(1);
    next = std::min(next, ceil<milliseconds>(remaining));
    if (escalator_.running() && !escalator_.onTask() && engineState() == EngineState::runningFocus) {
        const Duration toThreshold =
            escalator_.graceRemaining() + escalator_.nextTriggerAt() - escalator_.offTaskTime();
        next = std::min(next, ceil<milliseconds>(toThreshold));
    }
    return std::max(next, milliseconds(1));
}

void SessionRunner::armTicker() {
    if (!tickerOn_ || catchingUp_) return;
    // What is due was worked out at the last step; part of the wait may have passed since.
    const auto sinceStep = std::chrono::floor<std::chrono::milliseconds>(Duration(stopwatch_.elapsedMicros()));
    const std::chrono::milliseconds wait = std::max(untilNextStep() - sinceStep, std::chrono::milliseconds(1));
    ticker_ = clock_.singleShot(wait, [this] { tickerStep(); });
}

void SessionRunner::tickerStep() {
    catchUp();
    armTicker();
}

void SessionRunner::catchUp() {
    if (!tickerOn_ || catchingUp_ || !engine_) return;
    // Every wake-up counts the time first, so the first one after a sleep finds it here, before the sleep is
    // counted as the little monotonic time it took.
    if (sleptSinceCounted()) {
        pauseForSleep();
        return;
    }
    countedGap_ = sleepGap();
    const Duration elapsed{stopwatch_.lap()};
    if (elapsed <= Duration::zero()) return;
    catchingUp_ = true;
    const std::int64_t now = clock_.monotonicMicros();
    // A step that crosses the end of a segment is two parts: the time up to that end belongs to the segment that
    // ends (a focus window's last moments are focus), the rest to the segments after it.
    const Duration ownPart = engineState() == EngineState::runningFocus || engineState() == EngineState::runningRest
                                 ? std::clamp(engine_->remaining(), Duration::zero(), elapsed)
                                 : elapsed;
    countStepPart(ownPart, now - (elapsed - ownPart).count());
    inTickerStep_ = true;
    engine_->tick(elapsed);
    inTickerStep_ = false;
    countStepPart(elapsed - ownPart, now);
    catchingUp_ = false;
    // The step that ends the stream counts as the session's last time before it is recorded.
    if (std::exchange(completeAfterStep_, false)) complete();
}

void SessionRunner::countStepPart(Duration part, std::int64_t endMicros) {
    if (part <= Duration::zero()) return;
    scoreTracker_.tick(part);
    if (segmentKind_ == SegmentKind::focus) focusElapsed_ += part;
    if (scoreTracker_.focusActive && awayThreshold_ > Duration::zero()) {
        const std::int64_t start = endMicros - part.count();
        const bool offTask = !scoreTracker_.onTask;
        if (!focusSpans_.empty() && focusSpans_.back().offTask == offTask && focusSpans_.back().endMicros == start) {
            focusSpans_.back().endMicros = endMicros;
        } else {
            focusSpans_.push_back({start, endMicros, offTask});
        }
    }
    if (engineState() == EngineState::runningFocus) escalator_.tick(part);
}

void SessionRunner::maybeStartTick() {
    if (engineState() == EngineState::runningFocus && audio_.tickVolume() > 0) {
        audio_.startTick(tickAsset_, audio_.tickVolume());
    } else {
        audio_.stopTick();
    }
}

void SessionRunner::extendFocus(Duration more) {
    if (!engine_ || segmentKind_ != SegmentKind::focus || !isActive()) return;
    // The time up to now belongs to the segment as it was; the ticker's next wake-up follows the new end.
    catchUp();
    engine_->extendFocus(more);
    armTicker();
}

void SessionRunner::setDistractions(const std::vector<std::string>& phrases) {
    if (phrases == distractions_) return;
    distractions_ = phrases;
    applyTitleRules();
    // Distractions alone are something to watch: monitoring may start or stop with them.
    if (engine_) syncMonitorEnabled();
    emit changed();
}

void SessionRunner::setTaskWords(const std::vector<std::string>& words) {
    if (words == taskWords_) return;
    taskWords_ = words;
    applyTitleRules();
    emit changed();
}

void SessionRunner::applyTitleRules() {
    // An answer that changes here reaches onMonitorTaskChanged, which counts the time up to now first.
    monitor_->setTitleRules({PhraseList(distractions_), PhraseList(taskWords_)});
}

void SessionRunner::syncMonitorEnabled() {
    // Where the host cannot see the session's windows, whatever it reports is a guess: nothing is watched.
    monitor_->setEnabled(watchingAvailable_ && engineState() == EngineState::runningFocus &&
                         monitor_->hasSomethingToWatch());
    if (monitor_->enabled()) {
        escalator_.setOnTask(monitor_->isOnTask());
        scoreTracker_.onTask = monitor_->isOnTask();
    }
    armTicker();
}

void SessionRunner::halt() {
    tickerOn_ = false;
    ticker_.reset();
    audio_.stopTick();
    escalator_.stop();
    syncMonitorEnabled();
    syncAwayWatch();
    emit changed();
}

// ---------------------------------------------------------------------------------------------------------------
// Away detection

void SessionRunner::setAwayDetection(IdleSource* source, Duration threshold) {
    idleSource_ = source;
    awayThreshold_ = std::max(Duration::zero(), threshold);
    if (idleSource_) idleSource_->setThreshold(awayThreshold_);
    if (awayThreshold_ == Duration::zero()) focusSpans_.clear();
    awayPoll_.reset();  // the next reading was timed for the old threshold
    syncAwayWatch();
}

Duration SessionRunner::awayDuration() const {
    if (!awayStart_) return Duration::zero();
    return Duration(awayEnd_.value_or(clock_.monotonicMicros()) - *awayStart_);
}

void SessionRunner::syncAwayWatch() {
    const bool on = idleSource_ && awayThreshold_ > Duration::zero();
    const bool waitingForReturn = awayStart_ && !awayEnd_ && engineState() == EngineState::paused;
    if (!on || !(engineState() == EngineState::runningFocus || waitingForReturn)) {
        awayPoll_.reset();
    } else if (!awayPoll_ || !awayPoll_->isActive() || awayPollForReturn_ != waitingForReturn) {
        awayPollForReturn_ = waitingForReturn;
        if (waitingForReturn) {
            awayPoll_ = clock_.periodic(kAwayPollInterval, [this] { pollIdle(); });
        } else {
            readIdleIn(kAwayPollInterval);
        }
    }
}

void SessionRunner::readIdleIn(Duration delay) {
    const auto ms = std::max(kAwayPollInterval, std::chrono::ceil<std::chrono::milliseconds>(delay));
    awayPoll_ = clock_.singleShot(ms, [this] { pollIdle(); });
}

void SessionRunner::pollIdle() {
    // After a sleep the idle time may say the user was away since before it: the sleep decides the moment.
    if (sleptSinceCounted()) {
        pauseForSleep();
        return;
    }
    const std::optional<Duration> idle = idleSource_ ? idleSource_->idleTime() : std::nullopt;
    if (engineState() == EngineState::runningFocus) {
        if (!idle || *idle < Duration::zero()) {
            readIdleIn(kAwayPollInterval);
            return;
        }
        const Duration sinceStart(clock_.monotonicMicros() - presentSince_);
        const Duration away = std::min(*idle, sinceStart);
        if (away >= awayThreshold_) {
            goAway(away);  // the pause switches to waiting for the return
        } else {
            // Idle time grows no faster than the clock: nothing can change before the threshold is reachable.
            readIdleIn(awayThreshold_ - away);
        }
        return;
    }
    if (!idle || *idle < Duration::zero()) return;
    if (!awayStart_ || awayEnd_) return;
    // Input after the pause began: the user is back. Idle counters have millisecond grain, so a last input less
    // than a poll after the start is the same input read again.
    const std::int64_t lastInput = clock_.monotonicMicros() - idle->count();
    if (lastInput > *awayStart_ + Duration(kAwayPollInterval).count() / 2) {
        awayEnd_ = lastInput;
        awayPoll_.reset();
    }
    emit changed();
}

void SessionRunner::goAway(Duration idle) {
    const std::int64_t lastInput = clock_.monotonicMicros() - idle.count();
    Duration back{0};
    Duration backOffTask{0};
    for (auto it = focusSpans_.rbegin(); it != focusSpans_.rend() && it->endMicros > lastInput; ++it) {
        const Duration part(it->endMicros - std::max(it->startMicros, lastInput));
        back += part;
        if (it->offTask) backOffTask += part;
    }
    focusSpans_.clear();
    scoreTracker_.focusTime -= back;
    scoreTracker_.offTaskTime -= backOffTask;
    focusElapsed_ -= back;
    // The stretch off task ends here: coming back starts a fresh one rather than a taunt at once.
    escalator_.reset();
    awayStart_ = lastInput;
    awayEnd_.reset();
    engine_->rewind(back);
    engine_->pause();
}

// ---------------------------------------------------------------------------------------------------------------
// Sleep
//
// Only focus pauses. A rest goes on in monotonic time, which stands still while the computer sleeps, so after
// the wake it carries on where it was: a rest is not scored and its end only calls the user back, so it is left
// as it is rather than guessed at.

std::int64_t SessionRunner::sleepGap() const {
    return clock_.bootMicros() - clock_.monotonicMicros();
}

bool SessionRunner::sleptSinceCounted() const {
    return pauseOnSuspend_ && tickerOn_ && engine_ && engineState() == EngineState::runningFocus &&
           sleepGap() - countedGap_ > Duration(kSleepTolerance).count();
}

void SessionRunner::pauseForSleep() {
    // The stopwatch still runs from the last count; the resume starts it afresh, so what followed is dropped.
    pausedForSleep_ = true;
    // As after being away, coming back starts a fresh stretch off task rather than a taunt at once.
    escalator_.reset();
    engine_->pause();
}

void SessionRunner::suspendStarting() {
    if (!pauseOnSuspend_ || engineState() != EngineState::runningFocus) return;
    // The time up to now is focus, unless the clocks show the sleep has already happened: then this count pauses
    // as of the one before it.
    catchUp();
    if (engineState() == EngineState::runningFocus) pauseForSleep();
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
                       setAssetsFromWindow(w ? w->get() : nullptr);
                       emit changed();
                       audio_.stopAlarm();
                       maybeStartTick();
                       scoreTracker_.focusActive = e.kind == SegmentKind::focus;
                       if (e.kind == SegmentKind::focus) {
                           escalator_.start(e.mode.value_or(FeedbackMode::taunt));
                       } else {
                           escalator_.stop();
                       }
                       focusSpans_.clear();
                       syncMonitorEnabled();
                       syncAwayWatch();
                       emit segmentBegan(e.index, std::exchange(segmentRanOut_, false));
                   },
                   [this](const TickUpdate& e) {
                       remaining_ = e.remaining;
                       emit changed();
                   },
                   [this](const SegmentExtended& e) {
                       remaining_ = e.remaining;
                       segmentTotal_ = e.duration;
                       emit changed();
                   },
                   [this](const SegmentCompleted&) {
                       segmentRanOut_ = true;
                       audio_.stopAlarm();
                       audio_.playAlarm(alarmAsset_);
                   },
                   [this](const EnginePaused&) { halt(); },
                   [this](const EngineAborted&) {
                       awayStart_.reset();
                       pausedForSleep_ = false;
                       halt();
                   },
                   [this](const EngineResumed&) {
                       awayStart_.reset();
                       awayEnd_.reset();
                       pausedForSleep_ = false;
                       presentSince_ = clock_.monotonicMicros();
                       startTicker();
                       maybeStartTick();
                       if (segmentKind_ == SegmentKind::focus) escalator_.start(activeMode_.value_or(displayMode_));
                       syncMonitorEnabled();
                       syncAwayWatch();
                       emit changed();
                   },
                   [this](const StreamCompleted&) {
                       awayStart_.reset();
                       pausedForSleep_ = false;
                       halt();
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
    // The time up to now belongs to the state that ends here.
    catchUp();
    escalator_.setOnTask(onTask);
    scoreTracker_.onTask = onTask;
    armTicker();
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
    unannounced_.push_back({record, focusElapsed_, loadCount_});
    saver_.save(std::move(record));
}

void SessionRunner::announceStored(const std::vector<SessionRecord>& records) {
    for (const SessionRecord& record : records) {
        const auto it = std::find_if(unannounced_.begin(), unannounced_.end(),
                                     [&](const Finished& f) { return f.record.id == record.id; });
        if (it == unannounced_.end()) continue;
        const Finished finished = *it;
        unannounced_.erase(it);
        // Another session was loaded meanwhile: this one is in the history, but its moment has passed.
        if (finished.session != loadCount_) continue;
        onFinished(this, store_.loadSessions(), [this, finished](const std::vector<SessionRecord>& all) {
            if (finished.session != loadCount_) return;
            std::optional<int> rank;
            const auto top = LocalStore::top10(all);
            for (std::size_t i = 0; i < top.size(); ++i) {
                if (top[i].id == finished.record.id) {
                    rank = static_cast<int>(i) + 1;
                    break;
                }
            }
            const SessionRecord& r = finished.record;
            dataBus_->sendSessionComplete(r.name, r.scorePercent, r.focusWindows, finished.focus);
            emit completed(r, rank);
        });
    }
}

}  // namespace pestrel
