/*
 * Carries out remote-control commands against a TimerScreenState, each returning std::nullopt on
 * success or a message saying why nothing was done. Each command checks the session's engine state
 * first and then acts through the state object, so the picked timer, saved settings and session
 * reloads are handled there as they are for the screen's own buttons. show raises the top-level
 * window of the widget given at construction, and status reads a snapshot of engine state,
 * segment, countdown, on-task flag, session name and score.
 */
#include "ui/timer_screen_control.h"

#include "ui/timer_screen_state.h"

namespace pestrel {

namespace {

// Shared by pause, toggle, skip and abort when no session is active.
const QString kNothingRunning = QStringLiteral("No session is running");

// Names are quoted back as given, shortened and without control characters.
QString shown(const QString& name) {
    QString text = name.left(60);
    for (QChar& c : text) {
        if (c.category() == QChar::Other_Control) c = QChar(u'?');
    }
    // Example: a 70-character name yields its first 60 characters, then an ellipsis, all inside
    // curly quotes; a 60-character name gets no ellipsis.
    return u'\u201c' + text + (name.size() > 60 ? QStringLiteral("\u2026") : QString()) + u'\u201d';
}

}  // namespace

TimerScreenControl::TimerScreenControl(TimerScreenState& state, QWidget* window) : state_(state), window_(window) {}

std::optional<QString> TimerScreenControl::start(const std::optional<QString>& name) {
    if (state_.isActive()) return QStringLiteral("A session is already running");
    if (name) {
        const std::string wanted = name->toStdString();
        const auto& timers = state_.savedTimers();
        int found = -1;
        for (int i = 0; i < static_cast<int>(timers.size()); ++i) {
            if (timers[static_cast<std::size_t>(i)].window->name == wanted) {
                found = i;
                break;
            }
        }
        // The stream is checked only when no timer matched, so a saved timer wins over a stream of
        // the same name; when only the stream matches, nothing is picked here.
        const bool isStream = found < 0 && state_.savedStream() && state_.savedStream()->name == wanted;
        if (found < 0 && !isStream) return QStringLiteral("No saved timer or stream is called %1").arg(shown(*name));
        // Picking what already runs keeps the loaded session and the windows picked for it.
        if (found >= 0 && (found != state_.activeTimerIndex() || state_.savedStream())) state_.pickSavedTimer(found);
    }
    // A finished or aborted session makes way for a fresh one.
    if (!state_.isIdle()) state_.loadSession(state_.currentSavedSelection());
    state_.startSession();
    return std::nullopt;
}

std::optional<QString> TimerScreenControl::pause() {
    const EngineState s = state_.engineState();
    // An already paused session counts as success, so repeating pause never flips it back to
    // running.
    if (s == EngineState::paused) return std::nullopt;
    if (!state_.isActive()) return kNothingRunning;
    state_.togglePause();
    return std::nullopt;
}

std::optional<QString> TimerScreenControl::resume() {
    const EngineState s = state_.engineState();
    // Likewise, a running focus or rest segment makes resume succeed without toggling, so a
    // repeated resume never pauses.
    if (s == EngineState::runningFocus || s == EngineState::runningRest) return std::nullopt;
    if (!state_.isActive()) return QStringLiteral("No session is paused");
    state_.togglePause();
    return std::nullopt;
}

std::optional<QString> TimerScreenControl::toggle() {
    if (!state_.isActive()) return kNothingRunning;
    state_.togglePause();
    return std::nullopt;
}

std::optional<QString> TimerScreenControl::skip() {
    if (!state_.isActive()) return kNothingRunning;
    state_.skip();
    return std::nullopt;
}

std::optional<QString> TimerScreenControl::abort() {
    if (!state_.isActive()) return kNothingRunning;
    state_.session().abort();
    return std::nullopt;
}

void TimerScreenControl::show() {
    // window_ is a QPointer, so it reads null once the widget is destroyed, and show then does
    // nothing.
    if (!window_) return;
    QWidget* window = window_->window();
    // Clears only the minimized flag and adds the active flag, keeping other flags such as
    // maximized or full screen.
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    window->raise();
    window->activateWindow();
}

ControlStatus TimerScreenControl::status() const {
    ControlStatus status;
    switch (state_.engineState()) {
    case EngineState::idle: status.state = QStringLiteral("idle"); break;
    case EngineState::runningFocus:
    case EngineState::runningRest: status.state = QStringLiteral("running"); break;
    case EngineState::paused: status.state = QStringLiteral("paused"); break;
    case EngineState::completed: status.state = QStringLiteral("finished"); break;
    case EngineState::aborted: status.state = QStringLiteral("aborted"); break;
    }
    // Every segment kind other than rest is reported as focus.
    status.segment = state_.segmentKind() == SegmentKind::rest ? QStringLiteral("rest") : QStringLiteral("focus");
    // The countdown's own rounding: whole seconds, never below zero.
    status.remainingSeconds =
        std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::seconds>(state_.remaining()).count());
    status.onTask = state_.showsOnTask();
    status.session = QString::fromStdString(state_.sessionName());
    status.score = state_.scoreTracker().scorePercent();
    return status;
}

}  // namespace pestrel
