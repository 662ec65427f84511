/*
 * Runs the timer screen's state. It owns a TimerEngine for the loaded session, drives it with a
 * periodic clock ticker, and turns the engine's events into display fields, tick and alarm audio,
 * escalator starts and stops, and monitor enabling. Saved timers, an optional saved stream and the
 * idle settings (focus length, rest length, window count) decide which session is loaded, and each
 * edit persists them through the store and reloads the session. initState must run before use
 * because it creates the monitor and listeners and loads the first session; dispose tears
 * everything down once. On completion it writes a history record, ranks it, then posts the result
 * and shows a dialog.
 */
#include "ui/timer_screen.h"

#include <QFutureWatcher>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cmath>

#include "audio/audio_service.h"
#include "audio/phrase_library.h"
#include "bus/databus.h"
#include "monitor/monitor_service.h"
#include "store/timer_prefs.h"
#include "toolkit/binary_messenger.h"
#include "toolkit/clock.h"
#include "toolkit/modal_dialog.h"
#include "toolkit/navigator.h"
#include "toolkit/when_finished.h"
#include "ui/edit_timer_screen.h"
#include "ui/history_screen.h"
#include "ui/mode_picker.h"
#include "ui/sound_settings_sheet.h"
#include "ui/stream_builder_screen.h"
#include "ui/timer_list_sheet.h"
#include "ui/value_dialogs.h"

namespace pestrel {

namespace {

// Merges several lambdas into one callable so std::visit can pick a handler by variant
// alternative.
template <class... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};
template <class... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

// duration_cast truncates toward zero, so 59.9 s gives 59.
std::int64_t wholeSeconds(Duration d) {
    return std::chrono::duration_cast<std::chrono::seconds>(d).count();
}

}  // namespace

// Built once and shared by every caller: a 1200-second taunt window with default sounds. Used when
// the saved list is empty and when a stream cannot run.
FocusWindowRef defaultTimerWindow() {
    static const FocusWindowRef window =
        makeFocusWindow({"Focus Session", std::chrono::seconds(1200), FeedbackMode::taunt, {}, {}});
    return window;
}

// Example: 3725 s gives "01:02:05", and 125 s gives "02:05" with no hour field. A negative
// duration is clamped to "00:00".
QString _formatDuration(Duration d) {
    const std::int64_t s = std::max<std::int64_t>(0, wholeSeconds(d));
    const std::int64_t hours = s / 3600;
    const std::int64_t minutes = (s / 60) % 60;
    const std::int64_t seconds = s % 60;
    const auto two = [](std::int64_t v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    if (hours == 0) return two(minutes) + u':' + two(seconds);
    return two(hours) + u':' + two(minutes) + u':' + two(seconds);
}

// ---------------------------------------------------------------------------------------------------------------
// Lifecycle

TimerScreenState::TimerScreenState(TimerScreenArgs args, TimerScreenEnvironment environment)
    : args_(std::move(args)),
      _clock(environment.clock ? environment.clock : &systemClock()),
      _audio(args_.audio),
      _dataBus(std::make_unique<DataBus>(environment.dataBusEndpoint.value_or(DataBus::defaultEndpoint()))),
      messenger_(environment.messenger),
      _store(args_.store),
      _thumbnailAccessRequested(args_.thumbnailAccessRequested),
      _tickAsset(_tickAssetPath(std::nullopt)),
      _alarmAsset("audio/alarm/bell.mp3") {}

// dispose is guarded, so destroying after an explicit dispose does nothing twice.
TimerScreenState::~TimerScreenState() {
    dispose();
}

void TimerScreenState::initState() {
    if (!messenger_) {
        // Without a host nothing reports the frontmost window: every window counts as on task.
        unconnected_ = std::make_unique<LocalMessengerPair>();
        messenger_ = &unconnected_->app();
    }
    // The monitor is created here and not in the constructor, because the messenger may be the
    // local pair made just above.
    _monitor = std::make_unique<MonitorService>(*messenger_);
    _store = args_.store;
    _thumbnailAccessRequested = args_.thumbnailAccessRequested;
    _savedTimers = args_.savedTimers;
    // The saved-timer list is never empty after this. _deleteTimerAt keeps that rule, and index
    // lookups rely on it.
    if (_savedTimers.empty()) _savedTimers.push_back(SavedTimerEntry{defaultTimerWindow(), std::nullopt});
    _savedStream = args_.savedStream;
    // Without a stored focus length, the active saved timer's own duration is used. Rest defaults
    // to 300 seconds and the window count to 1.
    _idleFocusLength = args_.idleFocusSeconds
                           ? Duration(std::chrono::seconds(*args_.idleFocusSeconds))
                           : _savedTimers[static_cast<std::size_t>(_activeTimerIndex)].window->duration;
    _idleRestLength = std::chrono::seconds(args_.idleRestSeconds.value_or(300));
    _idleWindows = static_cast<int>(args_.idleWindows.value_or(1));
    _taskListener = _monitor->onTask().listen([this](bool onTask) { _onMonitorTaskChanged(onTask); });
    // A failed answer keeps watching on: only a host that knows it cannot see the windows turns it off.
    whenFinished(_monitor->watchingAvailable(), this, [this](const QFuture<bool>& answer) {
        // The state changes and listeners are notified only when the answer differs from the
        // current value.
        if (failed(answer) || answer.result() == _watchingAvailable) return;
        _watchingAvailable = answer.result();
        emit changed();
    });
    _actionListener = _escalator.actions().listen([this](const EscalatorAction& a) { _onEscalatorAction(a); });
    // Loading last, after every listener is in place, means the first session's setup can reach
    // the monitor and escalator.
    _loadSession(_currentSavedSelection());
}

void TimerScreenState::dispose() {
    // The flag makes dispose run only once. The ticker goes first, so no tick reaches an engine
    // being disposed.
    if (disposed_) return;
    disposed_ = true;
    _ticker.reset();
    _engineListener.cancel();
    _taskListener.cancel();
    _actionListener.cancel();
    if (_engine) _engine->dispose();
    _escalator.dispose();
    if (_monitor) _monitor->dispose();
    _persistDebounce.reset();
}

// ---------------------------------------------------------------------------------------------------------------
// Derived state

EngineState TimerScreenState::engineState() const {
    // With no engine loaded, the state reads idle and the progress reads empty.
    return _engine ? _engine->state() : EngineState::idle;
}

bool TimerScreenState::_isActive() const {
    const EngineState s = engineState();
    return s == EngineState::runningFocus || s == EngineState::runningRest || s == EngineState::paused;
}

bool TimerScreenState::_isIdle() const {
    return engineState() == EngineState::idle;
}

EngineProgress TimerScreenState::progress() const {
    return _engine ? _engine->progress() : EngineProgress{};
}

bool TimerScreenState::showsOnTask() const {
    // When monitoring is off or missing, the screen shows on task instead of a stale off-task
    // state.
    return !_monitor || !_monitor->enabled() || _monitor->isOnTask();
}

bool TimerScreenState::hasSelectedWindows() const {
    return _monitor && !_monitor->selectedWindows().empty();
}

bool TimerScreenState::tickerRunning() const {
    return _ticker && _ticker->isActive();
}

// ---------------------------------------------------------------------------------------------------------------
// Selection and loading

SessionStreamRef TimerScreenState::_currentSavedSelection() const {
    // A saved stream takes priority over the saved timers and idle settings.
    if (_savedStream) return _savedStream;
    const FocusWindow& t = *_savedTimers[static_cast<std::size_t>(_activeTimerIndex)].window;
    const auto w = makeFocusWindow({t.name, _idleFocusLength, t.mode, t.tickSound, t.alarmSound});
    // Example: three windows with a 5-minute rest give focus, rest, focus, rest, focus. A zero
    // rest gives three focus windows back to back.
    if (_idleWindows <= 1) return SessionStream::single(w);
    SessionStream stream{t.name, {}};
    for (int i = 0; i < _idleWindows; ++i) {
        if (i > 0 && _idleRestLength > Duration::zero())
            stream.segments.emplace_back(makeRestInterval(_idleRestLength));
        stream.segments.emplace_back(w);
    }
    return std::make_shared<const SessionStream>(std::move(stream));
}

void TimerScreenState::_setStateFromWindow(const FocusWindow* window) {
    _tickAsset = _tickAssetPath(window ? window->tickSound : std::nullopt);
    _alarmAsset = _alarmAssetPath(window ? window->alarmSound : std::nullopt);
}

void TimerScreenState::_loadSession(SessionStreamRef stream) {
    // A stream that cannot run (no segments, or a rest first) falls back to the default timer, so the screen
    // always has a session to show.
    if (!stream || stream->segments.empty() || !asFocusWindow(stream->segments.front())) {
        stream = SessionStream::single(defaultTimerWindow());
    }
    // The ticker and listener are dropped before the old engine is disposed, so no late tick or
    // event from it reaches this state.
    _cancelTicker();
    _engineListener.cancel();
    if (_engine) _engine->dispose();
    _audio->stopTick();
    _escalator.reset();
    // Score, escalation and focus time all restart with each load, so a reload also discards the
    // progress of a running session.
    _scoreTracker = SessionScoreTracker();
    _focusElapsed = Duration::zero();
    _loadCount += 1;
    _engine = std::make_unique<TimerEngine>(stream);
    _engineListener = _engine->events().listen([this](const EngineEvent& e) { _onEngineEvent(e); });

    const FocusWindow& first = **asFocusWindow(stream->segments.front());
    _sessionName = stream->name;
    _segmentKind = SegmentKind::focus;
    // Clearing the active mode means sound previews fall back to taunt until a segment starts.
    _activeMode.reset();
    _displayMode = first.mode;
    _remaining = first.duration;
    _segmentTotal = first.duration;
    _setStateFromWindow(&first);
    emit changed();
    _syncMonitorEnabled();
}

void TimerScreenState::_markActiveTimerUsedNow() {
    auto& entry = _savedTimers[static_cast<std::size_t>(_activeTimerIndex)];
    // Only the use time changes. The window reference is kept and the settings are saved at once.
    entry = SavedTimerEntry{entry.window, fromQDateTime(_clock->localNow())};
    _persistSettings();
}

// ---------------------------------------------------------------------------------------------------------------
// Running

void TimerScreenState::_startSession() {
    // Only a saved timer's use time is recorded; a stream has no entry for it.
    if (!_savedStream) _markActiveTimerUsedNow();
    _startEngine();
}

void TimerScreenState::_startEngine() {
    _engine->start();
    _startTicker();
}

void TimerScreenState::_restart(SessionStreamRef stream) {
    _loadSession(std::move(stream));
    _startEngine();
}

void TimerScreenState::_startOneMinuteTest() {
    // A one-off session. The saved timers and idle settings are not touched, so the next reload
    // returns to the saved selection.
    _restart(SessionStream::single(
        makeFocusWindow({"1-Minute Test", std::chrono::seconds(60), FeedbackMode::taunt, {}, {}})));
}

void TimerScreenState::_togglePause() {
    if (engineState() == EngineState::paused) {
        _engine->resume();
    } else {
        _engine->pause();
    }
}

void TimerScreenState::_skip() {
    _engine->skipSegment();
}

void TimerScreenState::_cancelTicker() {
    _ticker.reset();
}

void TimerScreenState::_startTicker() {
    _cancelTicker();
    // The stopwatch restarts with the ticker, so time spent paused is never counted as elapsed.
    _stopwatchStart = _clock->monotonicMicros();
    _ticker = _clock->periodic(kTickerInterval, [this] { _tickerStep(); });
}

void TimerScreenState::_tickerStep() {
    // Elapsed time is measured on the monotonic clock instead of assumed from kTickerInterval, so
    // a late timer fire still counts the real time.
    const std::int64_t now = _clock->monotonicMicros();
    const Duration elapsed{now - _stopwatchStart};
    _stopwatchStart = now;
    _engine->tick(elapsed);
    _scoreTracker.tick(elapsed);
    // Focus time grows only in focus segments, and the escalator advances only while focus is
    // actually running.
    if (_segmentKind == SegmentKind::focus) _focusElapsed += elapsed;
    if (engineState() == EngineState::runningFocus) _escalator.tick(elapsed);
}

void TimerScreenState::_maybeStartTick() {
    // A zero tick volume stops the tick instead of playing it silently.
    if (engineState() == EngineState::runningFocus && _audio->tickVolume() > 0) {
        _audio->startTick(_tickAsset, _audio->tickVolume());
    } else {
        _audio->stopTick();
    }
}

void TimerScreenState::_syncMonitorEnabled() {
    // Monitoring runs only during running focus with at least one selected window. When it
    // switches on, the current on-task answer is pushed at once, because the task listener reports
    // only changes.
    _monitor->setEnabled(engineState() == EngineState::runningFocus && !_monitor->selectedWindows().empty());
    if (_monitor->enabled()) {
        _escalator.setOnTask(_monitor->isOnTask());
        _scoreTracker.onTask = _monitor->isOnTask();
    }
}

void TimerScreenState::_onEngineEvent(const EngineEvent& event) {
    std::visit(Overloaded{
                   [this](const SegmentStarted& e) {
                       // asFocusWindow gives null for a rest segment, so a rest uses the default
                       // tick and alarm sounds.
                       const FocusWindowRef* w =
                           asFocusWindow(_engine->stream().segments[static_cast<std::size_t>(e.index)]);
                       _segmentKind = e.kind;
                       _activeMode = e.mode;
                       if (e.mode) _displayMode = *e.mode;
                       _remaining = e.duration;
                       _segmentTotal = e.duration;
                       _setStateFromWindow(w ? w->get() : nullptr);
                       emit changed();
                       _audio->stopAlarm();
                       _maybeStartTick();
                       _scoreTracker.focusActive = e.kind == SegmentKind::focus;
                       if (e.kind == SegmentKind::focus) {
                           // A focus segment without its own mode escalates in taunt, and any
                           // other segment stops escalation.
                           _escalator.start(e.mode.value_or(FeedbackMode::taunt));
                       } else {
                           _escalator.stop();
                       }
                       _syncMonitorEnabled();
                   },
                   [this](const TickUpdate& e) {
                       _remaining = e.remaining;
                       emit changed();
                   },
                   [this](const SegmentCompleted&) {
                       _audio->stopAlarm();
                       // The alarm is stopped first so that back-to-back completions restart it
                       // instead of overlapping.
                       _audio->playAlarm(_alarmAsset);
                   },
                   [this](const EnginePaused&) {
                       _cancelTicker();
                       _audio->stopTick();
                       _escalator.stop();
                       _syncMonitorEnabled();
                       emit changed();
                   },
                   [this](const EngineAborted&) {
                       _cancelTicker();
                       _audio->stopTick();
                       _escalator.stop();
                       _syncMonitorEnabled();
                       emit changed();
                   },
                   [this](const EngineResumed&) {
                       // Resuming restarts the stopwatch, so the pause is not counted. A paused
                       // focus segment resumes escalation in its own mode, or in the display mode
                       // if it has none.
                       _startTicker();
                       _maybeStartTick();
                       if (_segmentKind == SegmentKind::focus) _escalator.start(_activeMode.value_or(_displayMode));
                       _syncMonitorEnabled();
                       emit changed();
                   },
                   [this](const StreamCompleted&) {
                       _cancelTicker();
                       _audio->stopTick();
                       _escalator.stop();
                       _syncMonitorEnabled();
                       emit changed();
                       // Completion runs after the ticker, tick and escalator have stopped and
                       // listeners have seen the final state.
                       _completeSession();
                   },
                   [](const SegmentSkipped&) {},
               },
               event);
}

void TimerScreenState::_onEscalatorAction(const EscalatorAction& action) {
    std::visit(Overloaded{
                   [this](const PlayPhrase& a) { _audio->playPhrase(a.mode); },
                   [this](const PlayPhraseWithSfx& a) {
                       _audio->playPhrase(a.mode);
                       _audio->playAttentionSfx(a.mode);
                   },
                   [this](const PlayReturnDing&) { _audio->playReturnDing(); },
               },
               action);
}

void TimerScreenState::_onMonitorTaskChanged(bool onTask) {
    _escalator.setOnTask(onTask);
    _scoreTracker.onTask = onTask;
    // The escalator and score tracker update even when the screen is unmounted; only the repaint
    // notice is skipped.
    if (mounted()) emit changed();
}

void TimerScreenState::_onThumbnailAccessRequested() {
    // The flag only ever goes from false to true, and the settings are written once.
    if (_thumbnailAccessRequested) return;
    _thumbnailAccessRequested = true;
    _persistSettings();
}

void TimerScreenState::_onSelectionChanged() {
    emit changed();
    _syncMonitorEnabled();
}

// ---------------------------------------------------------------------------------------------------------------
// Dialogs

QFuture<void> TimerScreenState::_confirmAbort() {
    QPromise<void> promise;
    QFuture<void> done = promise.future();
    // The future is started now, so callers can wait on it even when it is finished at once.
    promise.start();
    if (!mounted()) {
        // With no screen, no dialog can be shown; the future finishes and nothing is aborted.
        promise.finish();
        return done;
    }
    auto* dialog = new ModalDialog(QStringLiteral("Abort session?"), screen_);
    dialog->setMessage(QStringLiteral("This ends the current session and cannot be undone."));
    dialog->addButton(QStringLiteral("Cancel"), false);
    dialog->addButton(QStringLiteral("Abort"), true, ModalDialog::ButtonRole::destructive);
    // The promise moves into a shared pointer because the callback must be copyable. It finishes
    // whatever the answer is, and only a true result aborts the engine.
    auto shared = std::make_shared<QPromise<void>>(std::move(promise));
    QPointer<TimerScreenState> self(this);
    dialog->present([self, shared](std::optional<QVariant> result) {
        if (self && result && result->toBool() && self->_engine) self->_engine->abort();
        shared->finish();
    });
    return done;
}

void TimerScreenState::_showQuickEdit() {
    if (!mounted()) return;
    auto* dialog = new ModalDialog(QStringLiteral("Edit session"), screen_);
    auto* field = new QLineEdit(QString::fromStdString(_sessionName));
    field->setObjectName(QStringLiteral("sessionNameField"));
    field->setPlaceholderText(QStringLiteral("Session name"));
    field->setAccessibleName(QStringLiteral("Session name"));
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* caption = new QLabel(QStringLiteral("Session name"));
    caption->setObjectName(QStringLiteral("fieldLabel"));
    layout->addWidget(caption);
    layout->addWidget(field);
    dialog->setContent(content);
    QPointer<TimerScreenState> self(this);
    QPointer<QLineEdit> fieldRef(field);
    const auto close = [self, fieldRef, dialog] {
        if (self && fieldRef) {
            const QString name = fieldRef->text().trimmed();
            // An empty or blank name keeps the old name; the dialog still closes.
            if (!name.isEmpty()) {
                self->_sessionName = name.toStdString();
                emit self->changed();
            }
        }
        dialog->finishWith(true);
    };
    dialog->addActionButton(QStringLiteral("Close"), close, ModalDialog::ButtonRole::primary);
    // The Return key runs the same close action. The connection is tied to the dialog, so it ends
    // with the dialog.
    QObject::connect(field, &QLineEdit::returnPressed, dialog, close);
    dialog->present({});
    field->setFocus();
    field->selectAll();
}

// ---------------------------------------------------------------------------------------------------------------
// Completion

void TimerScreenState::_completeSession() {
    const int focusWindows = _engine->stream().totalFocusWindows();
    const QDateTime now = _clock->localNow();
    SessionRecord record;
    // The id is the completion time in epoch milliseconds times 1000. Example: 1,000 ms gives
    // "1000000". The same id is used below to find the record's rank.
    record.id = std::to_string(now.toMSecsSinceEpoch() * 1000);
    record.name = _sessionName;
    record.label = "";
    record.scorePercent = _scoreTracker.scorePercent();
    record.focusWindows = focusWindows;
    // The focus time is divided by 1000 before it is stored.
    record.totalFocusDuration = _focusElapsed.count() / 1000;
    record.completedAt = formatIsoLocal(fromQDateTime(now));

    // A history write that fails ends the completion here: nothing is posted and no dialog is shown; the
    // completed session stays on screen.
    whenFinished(_store->addSession(record), this, [this, record](const QFuture<void>& added) {
        if (failed(added)) return;
        whenFinished(_store->loadSessions(), this, [this, record](const QFuture<std::vector<SessionRecord>>& loaded) {
            if (failed(loaded)) return;
            std::optional<int> rank;
            const auto top = LocalStore::top10(loaded.result());
            // The rank is the one-based position in the top ten; a record outside the top ten has
            // no rank.
            for (std::size_t i = 0; i < top.size(); ++i) {
                if (top[i].id == record.id) {
                    rank = static_cast<int>(i) + 1;
                    break;
                }
            }
            // The session is posted to the data bus only after both the write and the reload have
            // succeeded.
            _dataBus->sendSessionComplete(_sessionName, record.scorePercent, record.focusWindows, _focusElapsed);
            _showSessionCompleteDialog(record, rank);
        });
    });
}

void TimerScreenState::_showSessionCompleteDialog(const SessionRecord& record, std::optional<int> rank) {
    if (!mounted()) return;
    QString text = QString::number(record.scorePercent) + QStringLiteral("% on task");
    // Example: score 85, rank 3 gives "85% on task — #3 all time". Without a rank, the text stops
    // after "on task".
    if (rank) text += QStringLiteral(" \u2014 #") + QString::number(*rank) + QStringLiteral(" all time");
    auto* dialog = new ModalDialog(QStringLiteral("Session complete"), screen_);
    dialog->setObjectName(QStringLiteral("sessionCompleteDialog"));
    dialog->setMessage(text);
    QPointer<TimerScreenState> self(this);
    dialog->addActionButton(
        QStringLiteral("Close"),
        [self, dialog] {
            // The dialog finishes before the state check, so it closes even if the state is gone.
            // The reload then resets the screen to the saved selection.
            dialog->finishWith(QStringLiteral("close"));
            if (!self) return;
            self->_audio->stopAlarm();
            self->_loadSession(self->_currentSavedSelection());
        },
        ModalDialog::ButtonRole::primary);
    dialog->addActionButton(QStringLiteral("View History"), [self, dialog] {
        if (self) self->_audio->stopAlarm();
        dialog->finishWith(QStringLiteral("history"));
        if (!self) return;
        self->_loadSession(self->_currentSavedSelection());
        self->_openHistory();
    });
    dialog->present({});
    // The signal carries the exact message text shown.
    emit sessionCompleteDialogShown(text);
}

// ---------------------------------------------------------------------------------------------------------------
// History page, mode picker and sound settings

namespace {

// Runs `then` on `context`'s thread once `future` has finished without failing; nothing runs after a failure or
// once `context` is gone. A watcher sees a future that finished before it was attached as well.
template <typename T, typename F>
void whenStored(QObject* context, QFuture<T> future, F then) {
    // The watcher is parented to the context, and its connection uses the context as receiver, so
    // nothing runs once the context is deleted.
    auto* watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context, [watcher, then = std::move(then)]() mutable {
        watcher->deleteLater();
        QFuture<T> done = watcher->future();
        try {
            // waitForFinished does not block here because the future has already finished. Its
            // rethrow is used to tell a failure apart from a result.
            done.waitForFinished();  // rethrows the operation's failure
        } catch (...) {
            return;
        }
        if constexpr (std::is_void_v<T>) {
            then();
        } else {
            then(done.result());
        }
    });
    // The future is set after connecting, so an already-finished future still signals the
    // connection.
    watcher->setFuture(future);
}

}  // namespace

HistoryScreenLoader::HistoryScreenLoader(LocalStore& store, QWidget* parent)
    : QWidget(parent),
      store_(store),
      screen_(new HistoryScreen({[this](const std::string& id, const std::string& name) { _rename(id, name); },
                                 [this](const std::string& id, const std::string& label) { _relabel(id, label); },
                                 [this](const std::string& id) { _delete(id); }},
                                this)) {
    setObjectName(QStringLiteral("historyPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(screen_);
    // The first load starts at construction. The screen shows no entries until it finishes.
    _reload();
}

void HistoryScreenLoader::_reload() {
    whenStored(this, store_.loadSessions(), [this](const std::vector<SessionRecord>& records) {
        // records_ keeps every loaded record, including ones left out of the displayed entries.
        records_ = records;
        std::vector<SessionEntry> entries;
        entries.reserve(records_.size());
        for (const SessionRecord& record : records_) {
            // A record whose completion time cannot be read is left out; the others still show.
            if (auto entry = _toEntry(record)) entries.push_back(std::move(*entry));
        }
        screen_->setEntries(std::move(entries));
        emit reloaded();
    });
}

void HistoryScreenLoader::_delete(const std::string& id) {
    // After a deletion the list is reloaded from the store instead of edited in place.
    whenStored(this, store_.deleteSession(id), [this] { _reload(); });
}

void HistoryScreenLoader::_update(const std::string& id, std::function<SessionRecord(const SessionRecord&)> change) {
    whenStored(
        this, store_.loadSessions(), [this, id, change = std::move(change)](const std::vector<SessionRecord>& records) {
            // The record is read fresh from the store, so a change applies to its current
            // contents. An id that is no longer there just reloads the list.
            auto it = std::find_if(records.begin(), records.end(), [&](const SessionRecord& r) { return r.id == id; });
            if (it == records.end()) return _reload();
            whenStored(this, store_.updateSession(change(*it)), [this] { _reload(); });
        });
}

void HistoryScreenLoader::_rename(const std::string& id, const std::string& name) {
    // copyWith gets the new name and changes nothing else. _relabel passes nullopt for the name
    // and changes only the label.
    _update(id, [name](const SessionRecord& r) { return r.copyWith(name); });
}

void HistoryScreenLoader::_relabel(const std::string& id, const std::string& label) {
    _update(id, [label](const SessionRecord& r) { return r.copyWith(std::nullopt, label); });
}

void TimerScreenState::_openHistory() {
    if (!mounted()) return;
    Navigator* navigator = Navigator::of(screen_);
    if (!navigator) return;
    QPointer<TimerScreenState> self(this);
    // The history page gets its own loader on the same store. Coming back only repaints; the
    // session is not reloaded.
    navigator->push(new HistoryScreenLoader(*_store), [self](const QVariant&) {
        if (self && self->mounted()) emit self->changed();
    });
}

void TimerScreenState::_pickMode() {
    if (!mounted()) return;
    QPointer<TimerScreenState> self(this);
    showModePicker(screen_, *_audio, _displayMode, [self](std::optional<FeedbackMode> mode) {
        // Dismissing the picker, or choosing the current mode, changes nothing.
        if (!self || !mode || *mode == self->_displayMode) return;
        self->_displayMode = *mode;
        self->_activeMode = *mode;
        emit self->changed();
        // A paused focus segment takes the new mode when it resumes; restarting the escalator here would set it
        // running while the session is paused.
        if (self->_segmentKind == SegmentKind::focus && self->engineState() == EngineState::runningFocus) {
            self->_escalator.stop();
            self->_escalator.start(*mode);
        }
    });
}

void TimerScreenState::_openSoundSettings() {
    if (!mounted()) return;
    QPointer<TimerScreenState> self(this);
    // The sheet opens with the current volumes from the audio service.
    const SoundLevels levels(_audio->masterVolume(), _audio->tickVolume(), _audio->alarmVolume(), _audio->voiceVolume(),
                             _audio->sfxVolume());
    showSoundSettingsSheet(
        screen_, levels,
        [self](const SoundLevels& changed) {
            if (self) self->_onSoundLevelsChanged(changed);
        },
        [self](const QString& kind) {
            if (self) self->_onSoundPreview(kind);
        },
        [self] {
            if (self && self->mounted()) emit self->changed();
        });
}

void TimerScreenState::_onSoundLevelsChanged(const SoundLevels& levels) {
    // A level that is not a number counts as not silent.
    const bool wasSilent = _audio->tickVolume() <= 0;
    _audio->setMasterVolume(levels.master());
    _audio->setTickVolume(levels.tick());
    _audio->setAlarmVolume(levels.alarm());
    _audio->setVoiceVolume(levels.voice());
    _audio->setSfxVolume(levels.sfx());
    emit changed();
    const bool nowSilent = levels.tick() <= 0;
    if (nowSilent && !wasSilent) {
        _audio->stopTick();
    } else if (wasSilent && !nowSilent && engineState() == EngineState::runningFocus) {
        // The tick restarts only during running focus; in other states it starts at the next
        // segment through _maybeStartTick.
        _audio->startTick(_tickAsset, levels.tick());
    }
    // Each change sets a new single-shot save after kPersistDebounce, held in _persistDebounce,
    // which dispose resets.
    _persistDebounce = _clock->singleShot(kPersistDebounce, [this] { _persistSettings(); });
}

void TimerScreenState::_onSoundPreview(const QString& kind) {
    // Voice and effect previews use the running segment's mode, or taunt when none has started.
    const FeedbackMode mode = _activeMode.value_or(FeedbackMode::taunt);
    if (kind == QLatin1String("tick")) {
        _audio->previewSound(_tickAsset);
    } else if (kind == QLatin1String("alarm")) {
        _audio->previewSound(_alarmAsset);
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
    // The document is a snapshot of the current selection, idle settings, permission flag and
    // volumes. The returned save future is ignored by the callers in this file.
    document.savedTimers = _savedTimers;
    document.savedStream = _savedStream;
    document.idleFocusSeconds = wholeSeconds(_idleFocusLength);
    document.idleRestSeconds = wholeSeconds(_idleRestLength);
    document.idleWindows = _idleWindows;
    document.thumbnailAccessRequested = _thumbnailAccessRequested;
    document.volumes = SoundVolumes{_audio->masterVolume(), _audio->tickVolume(), _audio->alarmVolume(),
                                    _audio->voiceVolume(), _audio->sfxVolume()};
    return _store->saveSettings(settingsToJson(document));
}

// ---------------------------------------------------------------------------------------------------------------
// Saved timers and selection

void TimerScreenState::_pickDurationDialog(Duration initial, int maxMinutes, int minMinutes, const QString& title,
                                           std::function<void(std::optional<Duration>)> done) {
    // When the screen is gone, done is still called, with nullopt, so callers always get an
    // answer.
    if (!mounted()) return done(std::nullopt);
    pickDurationDialog(screen_, initial, maxMinutes, minMinutes, title, std::move(done));
}

void TimerScreenState::_pickIntDialog(int current, std::function<void(std::optional<int>)> done) {
    if (!mounted()) return done(std::nullopt);
    pickIntDialog(screen_, current, std::move(done));
}

void TimerScreenState::_pickSavedTimer(int i) {
    // An index out of range, including the -1 from the timer list's position lookup, is ignored.
    if (i < 0 || i >= static_cast<int>(_savedTimers.size())) return;
    _activeTimerIndex = i;
    _savedStream.reset();
    // Picking a timer clears any saved stream and replaces the idle focus length with that timer's
    // own duration.
    _idleFocusLength = _savedTimers[static_cast<std::size_t>(i)].window->duration;
    emit changed();
    _persistSettings();
    _loadSession(_currentSavedSelection());
}

void TimerScreenState::_saveNewTimer(FocusWindowRef window) {
    _savedTimers.push_back(SavedTimerEntry{window, std::nullopt});
    // The new timer becomes active at the end of the list and is not marked as used yet.
    _activeTimerIndex = static_cast<int>(_savedTimers.size()) - 1;
    _savedStream.reset();
    _idleFocusLength = window->duration;
    emit changed();
    _persistSettings();
    _loadSession(_currentSavedSelection());
    _closeEditor();
}

void TimerScreenState::_saveEditedTimerAt(int i, FocusWindowRef window) {
    if (i < 0 || i >= static_cast<int>(_savedTimers.size())) return _closeEditor();
    auto& entry = _savedTimers[static_cast<std::size_t>(i)];
    // The edited window replaces the old one but keeps its last-used time.
    entry = SavedTimerEntry{window, entry.lastUsedAt};
    _activeTimerIndex = i;
    _savedStream.reset();
    _idleFocusLength = window->duration;
    emit changed();
    _persistSettings();
    _loadSession(_currentSavedSelection());
    _closeEditor();
}

void TimerScreenState::_deleteTimerAt(int i) {
    // The list never becomes empty: the last timer cannot be deleted.
    if (i < 0 || i >= static_cast<int>(_savedTimers.size()) || _savedTimers.size() < 2) return _closeEditor();
    // A timer counts as active only when no stream is selected; deleting the active timer reloads
    // the session.
    const bool wasActive = i == _activeTimerIndex && !_savedStream;
    _savedTimers.erase(_savedTimers.begin() + i);
    const int last = static_cast<int>(_savedTimers.size()) - 1;
    // Example: for [A, B, C] with C active at 2, deleting index 0 moves the index to 1, still C.
    // Deleting C itself gives 2 > last (1), so the index clamps to 1.
    if (i < _activeTimerIndex) {
        _activeTimerIndex -= 1;
    } else if (_activeTimerIndex > last) {
        _activeTimerIndex = last;
    }
    if (wasActive) _idleFocusLength = _savedTimers[static_cast<std::size_t>(_activeTimerIndex)].window->duration;
    emit changed();
    _persistSettings();
    if (wasActive) _loadSession(_currentSavedSelection());
    _closeEditor();
}

void TimerScreenState::_applyIdleEdit() {
    emit changed();
    _persistSettings();
    _loadSession(_currentSavedSelection());
}

void TimerScreenState::_editFocusDuration() {
    QPointer<TimerScreenState> self(this);
    // The focus length is limited to 1–90 minutes.
    _pickDurationDialog(_idleFocusLength, 90, 1, QStringLiteral("Focus duration"), [self](std::optional<Duration> d) {
        if (!self || !d) return;
        self->_idleFocusLength = *d;
        // With no stream, the new length is written into the active saved timer as a fresh window
        // that keeps its last-used time. With a stream, only the idle length changes.
        if (!self->_savedStream) {
            auto& entry = self->_savedTimers[static_cast<std::size_t>(self->_activeTimerIndex)];
            FocusWindow w = *entry.window;
            w.duration = *d;
            entry = SavedTimerEntry{makeFocusWindow(std::move(w)), entry.lastUsedAt};
        }
        self->_applyIdleEdit();
    });
}

void TimerScreenState::_editRestDuration() {
    QPointer<TimerScreenState> self(this);
    // The rest length is limited to 0–60 minutes; zero leaves the windows back to back.
    _pickDurationDialog(_idleRestLength, 60, 0, QStringLiteral("Rest between windows"),
                        [self](std::optional<Duration> d) {
                            if (!self || !d) return;
                            self->_idleRestLength = *d;
                            self->_applyIdleEdit();
                        });
}

void TimerScreenState::_editWindowCount() {
    QPointer<TimerScreenState> self(this);
    _pickIntDialog(_idleWindows, [self](std::optional<int> n) {
        if (!self || !n) return;
        self->_idleWindows = *n;
        self->_applyIdleEdit();
    });
}

void TimerScreenState::_closeEditor() {
    // Pops whatever page is on top of the navigator; it does nothing without a navigator.
    if (Navigator* navigator = Navigator::of(screen_)) navigator->pop();
}

// ---------------------------------------------------------------------------------------------------------------
// Stream builder, edit timer screen and timer list

namespace {
// The longest segment the editors offer is 24 hours.
constexpr Duration kMaxSegment = std::chrono::hours(24);
}  // namespace

void TimerScreenState::_openStreamBuilder() {
    Navigator* navigator = Navigator::of(screen_);
    if (!navigator) return;
    QPointer<TimerScreenState> self(this);
    StreamBuilderScreenArgs args;
    args.stream = _savedStream;
    args.onSave = [self](SessionStreamRef stream) {
        if (self) self->_saveStream(std::move(stream));
    };
    args.onDiscard = [self] {
        if (self) self->_closeEditor();
    };
    args.onPreviewPhrase = [self](FeedbackMode mode) {
        if (self) self->_audio->previewPhrase(mode);
    };
    args.maxDuration = kMaxSegment;
    // Once the state is gone, "today" falls back to the system date.
    args.today = [self] { return self ? self->_clock->localNow().date() : QDate::currentDate(); };
    navigator->push(new StreamBuilderScreen(std::move(args)), [self](const QVariant&) {
        if (self && self->mounted()) emit self->changed();
    });
}

void TimerScreenState::_saveStream(SessionStreamRef stream) {
    // Saving a stream makes it the selection ahead of the saved timers until a timer is picked.
    _savedStream = std::move(stream);
    emit changed();
    _persistSettings();
    _loadSession(_currentSavedSelection());
    _closeEditor();
}

namespace {
// Both timer editors share these preview callbacks; they do nothing once the state is gone.
EditTimerScreenArgs editTimerArgs(QPointer<TimerScreenState> self) {
    EditTimerScreenArgs args;
    args.onPreviewPhrase = [self](FeedbackMode mode) {
        if (self) self->audio().previewPhrase(mode);
    };
    args.onPreviewSound = [self](const std::string& asset) {
        if (self) self->audio().previewSound(asset);
    };
    args.maxDuration = kMaxSegment;
    return args;
}
}  // namespace

void TimerScreenState::_openNewTimer() {
    Navigator* navigator = Navigator::of(screen_);
    if (!navigator) return;
    QPointer<TimerScreenState> self(this);
    EditTimerScreenArgs args = editTimerArgs(self);
    args.onSave = [self](FocusWindowRef window) {
        if (self) self->_saveNewTimer(std::move(window));
    };
    navigator->push(new EditTimerScreen(std::move(args)), [self](const QVariant&) {
        if (self && self->mounted()) emit self->changed();
    });
}

void TimerScreenState::_openEditTimerAt(int i) {
    Navigator* navigator = Navigator::of(screen_);
    if (!navigator || i < 0 || i >= static_cast<int>(_savedTimers.size())) return;
    QPointer<TimerScreenState> self(this);
    EditTimerScreenArgs args = editTimerArgs(self);
    args.window = _savedTimers[static_cast<std::size_t>(i)].window;
    // The index is captured when the editor opens and is used as it was then when saving.
    args.onSave = [self, i](FocusWindowRef window) {
        if (self) self->_saveEditedTimerAt(i, std::move(window));
    };
    // Delete is offered only when at least two timers exist, matching the guard in _deleteTimerAt.
    if (_savedTimers.size() >= 2) {
        args.onDelete = [self, i] {
            if (self) self->_deleteTimerAt(i);
        };
    }
    navigator->push(new EditTimerScreen(std::move(args)), [self](const QVariant&) {
        if (self && self->mounted()) emit self->changed();
    });
}

void TimerScreenState::_openActiveTimerOrStream() {
    if (_savedStream) {
        _openStreamBuilder();
    } else {
        _openEditTimerAt(_activeTimerIndex);
    }
}

std::vector<int> TimerScreenState::_timerDisplayOrder() const {
    std::vector<int> order(_savedTimers.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    // Used timers come first, latest use first. Never-used timers follow in list order, kept by
    // the stable sort. Example: 0 never used, 1 used Monday, 2 used Tuesday gives 2, 1, 0.
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        const auto& ta = _savedTimers[static_cast<std::size_t>(a)].lastUsedAt;
        const auto& tb = _savedTimers[static_cast<std::size_t>(b)].lastUsedAt;
        if (!ta || !tb) return ta.has_value() && !tb.has_value();
        return *ta > *tb;
    });
    return order;
}

void TimerScreenState::_openTimers() {
    if (!mounted()) return;
    const std::vector<int> sorted = _timerDisplayOrder();
    std::vector<TimerRow> rows;
    for (int index : sorted) {
        const SavedTimerEntry& entry = _savedTimers[static_cast<std::size_t>(index)];
        rows.push_back(TimerRow{entry.window, entry.lastUsedAt, index == _activeTimerIndex && !_savedStream});
    }
    QPointer<TimerScreenState> self(this);
    // The sheet reports positions in display order. This maps each one back to a list index, and
    // to -1 when it is out of range.
    const auto at = [sorted](int position) {
        return position >= 0 && position < static_cast<int>(sorted.size()) ? sorted[static_cast<std::size_t>(position)]
                                                                           : -1;
    };
    TimerListSheetArgs args;
    args.rows = std::move(rows);
    args.onEdit = [self, at](int p) {
        if (self) self->_openEditTimerAt(at(p));
    };
    args.onNew = [self] {
        if (self) self->_openNewTimer();
    };
    args.onPick = [self, at](int p) {
        if (self) self->_pickSavedTimer(at(p));
    };
    // The stream row and its pick callback appear only while a stream is saved.
    if (_savedStream) {
        args.streamName = QString::fromStdString(_savedStream->name);
        args.onPickStream = [self] {
            if (self) self->_loadSession(self->_currentSavedSelection());
        };
    }
    args.now = fromQDateTime(_clock->localNow());
    showTimerListSheet(screen_, std::move(args));
}

}  // namespace pestrel
