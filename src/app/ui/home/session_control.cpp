/*
 * Carries out remote-control commands on a SessionController. Each command returns a translated
 * refusal when it cannot apply, and nothing when it succeeded or its goal already held. Each
 * command checks the controller's state first, then calls the same controller operation the home
 * screen uses. status() turns the engine state into words and numbers for the caller. show()
 * raises the window given at construction; it is held as a QPointer, so once that window is
 * destroyed show does nothing.
 */
#include "ui/home/session_control.h"

#include <QCoreApplication>

#include "ui/home/session_controller.h"

namespace pestrel {

namespace {

// The refusals go back to the command line or bus client that asked, in the user's language.
QString nothingRunning() {
    return QCoreApplication::translate("pestrel::SessionControl", "No session is running");
}

// Names are given back as given, shortened and without control characters.
QString shown(const QString& name) {
    // Only the first 60 characters are kept, and each control character among them becomes '?'. A
    // 70-character name comes back as its first 60 characters plus an ellipsis.
    QString text = name.left(60);
    for (QChar& c : text) {
        if (c.category() == QChar::Other_Control) c = QChar(u'?');
    }
    return text + (name.size() > 60 ? QStringLiteral("\u2026") : QString());
}

}  // namespace

SessionControl::SessionControl(SessionController& controller, QWidget* window)
    : controller_(controller), window_(window) {}

std::optional<QString> SessionControl::start(const std::optional<QString>& name) {
    // The refusal comes before any name lookup, so a name can never replace or reload a session
    // that is active.
    if (controller_.isActive())
        return QCoreApplication::translate("pestrel::SessionControl", "A session is already running");
    if (name) {
        const std::string wanted = name->toStdString();
        const auto& timers = controller_.savedTimers();
        // Timers are matched by their window's exact name, and the first match wins. The saved
        // stream is checked only when no timer matched, so a timer and a stream with the same name
        // resolve to the timer.
        int found = -1;
        for (int i = 0; i < static_cast<int>(timers.size()); ++i) {
            if (timers[static_cast<std::size_t>(i)].window->name == wanted) {
                found = i;
                break;
            }
        }
        const bool isStream = found < 0 && controller_.savedStream() && controller_.savedStream()->name == wanted;
        if (found < 0 && !isStream)
            return QCoreApplication::translate("pestrel::SessionControl",
                                               "No saved timer or stream is called \u201c%1\u201d")
                .arg(shown(*name));
        // Picking what already runs keeps the loaded session and the windows picked for it.
        if (found >= 0 && (found != controller_.activeTimerIndex() || controller_.savedStream()))
            controller_.pickSavedTimer(found);
    }
    // A finished or aborted session makes way for a fresh one.
    if (!controller_.isReady()) controller_.loadSession(controller_.currentSavedSelection());
    controller_.startSession();
    return std::nullopt;
}

std::optional<QString> SessionControl::pause() {
    const EngineState s = controller_.engineState();
    // A session that is already paused counts as success, so sending pause twice is not an error.
    // Otherwise togglePause runs only for an active session.
    if (s == EngineState::paused) return std::nullopt;
    if (!controller_.isActive()) return nothingRunning();
    controller_.togglePause();
    return std::nullopt;
}

std::optional<QString> SessionControl::resume() {
    const EngineState s = controller_.engineState();
    // A running focus or rest segment counts as already resumed. Any other active state is
    // toggled.
    if (s == EngineState::runningFocus || s == EngineState::runningRest) return std::nullopt;
    if (!controller_.isActive()) return QCoreApplication::translate("pestrel::SessionControl", "No session is paused");
    controller_.togglePause();
    return std::nullopt;
}

std::optional<QString> SessionControl::toggle() {
    if (!controller_.isActive()) return nothingRunning();
    controller_.togglePause();
    return std::nullopt;
}

std::optional<QString> SessionControl::skip() {
    if (!controller_.isActive()) return nothingRunning();
    controller_.skip();
    return std::nullopt;
}

std::optional<QString> SessionControl::extend(uint minutes) {
    // The range is checked here so the caller gets a refusal that names it, rather than
    // extendFocus quietly capping at kMaxExtend. Zero is refused as well.
    if (minutes < 1 || minutes > static_cast<uint>(SessionController::kMaxExtend.count()))
        return QCoreApplication::translate("pestrel::SessionControl", "Extend takes 1 to %1 minutes")
            .arg(SessionController::kMaxExtend.count());
    // extendFocus returns false unless a focus segment is active.
    if (!controller_.extendFocus(std::chrono::minutes(minutes)))
        return QCoreApplication::translate("pestrel::SessionControl", "No focus window is running");
    return std::nullopt;
}

std::optional<QString> SessionControl::abort() {
    if (!controller_.isActive()) return nothingRunning();
    // This goes to the runner directly rather than through confirmAbort, so no confirmation dialog
    // opens.
    controller_.session().abort();
    return std::nullopt;
}

void SessionControl::show() {
    // window_ turns null once the widget is destroyed.
    if (!window_) return;
    QWidget* window = window_->window();
    // Clearing the minimized bit while adding the active bit restores a minimized window before it
    // is raised and activated.
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    window->raise();
    window->activateWindow();
}

ControlStatus SessionControl::status() const {
    ControlStatus status;
    switch (controller_.engineState()) {
    case EngineState::ready: status.state = QStringLiteral("idle"); break;  // the status word scripts already read
    case EngineState::runningFocus:
    case EngineState::runningRest: status.state = QStringLiteral("running"); break;
    case EngineState::paused: status.state = QStringLiteral("paused"); break;
    case EngineState::completed: status.state = QStringLiteral("finished"); break;
    case EngineState::aborted: status.state = QStringLiteral("aborted"); break;
    }
    // Every segment kind other than rest is reported as "focus".
    status.segment = controller_.segmentKind() == SegmentKind::rest ? QStringLiteral("rest") : QStringLiteral("focus");
    // The countdown's own rounding: whole seconds, never below zero.
    status.remainingSeconds =
        std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::seconds>(controller_.remaining()).count());
    status.onTask = controller_.showsOnTask();
    status.reason = controller_.onTaskReasonKey();
    status.session = QString::fromStdString(controller_.sessionName());
    status.score = controller_.scoreTracker().scorePercent();
    return status;
}

}  // namespace pestrel
