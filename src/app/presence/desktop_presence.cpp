#include "presence/desktop_presence.h"

#include <QApplication>
#include <QCloseEvent>
#include <QWidget>

#include <utility>

#include "presence/notifier.h"
#include "ui/home/session_controller.h"

namespace pestrel {

namespace {

// "5 min", or "45 s" for what is not a whole number of minutes.
QString lengthText(Duration d) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(d).count();
    if (seconds % 60 == 0) return QStringLiteral("%1 min").arg(seconds / 60);
    if (seconds < 60) return QStringLiteral("%1 s").arg(seconds);
    return QStringLiteral("%1 min %2 s").arg(seconds / 60).arg(seconds % 60);
}

}  // namespace

PanelState panelStateOf(const SessionController& controller) {
    switch (controller.engineState()) {
    case EngineState::runningFocus:
        return controller.showsOnTask() ? PanelState::focusOnTask : PanelState::focusOffTask;
    case EngineState::runningRest: return PanelState::rest;
    case EngineState::paused: return PanelState::paused;
    default: return PanelState::ready;
    }
}

QString panelToolTipOf(const SessionController& controller) {
    const QString left = formatDuration(controller.remaining()) + QStringLiteral(" left");
    const QString kind =
        controller.segmentKind() == SegmentKind::focus ? QStringLiteral("Focus") : QStringLiteral("Rest");
    switch (controller.engineState()) {
    case EngineState::runningFocus: {
        const QString head = kind + QStringLiteral(" \u2014 ") + left;
        // A title rule says what decided; otherwise on or off task says enough.
        const QString why = controller.onTaskExplanation();
        const QString reason = controller.onTaskReasonKey();
        if (reason == QLatin1String("distraction") || reason == QLatin1String("task-word"))
            return head + QStringLiteral("\n") + why;
        return head + (controller.showsOnTask() ? QStringLiteral(", on task") : QStringLiteral(", off task"));
    }
    case EngineState::runningRest: return kind + QStringLiteral(" \u2014 ") + left;
    case EngineState::paused:
        if (controller.session().pausedForAway()) return formatAwayNotice(controller.session().awayDuration());
        if (controller.session().pausedForSleep()) return sleepPauseNotice();
        return QStringLiteral("Paused \u2014 ") + kind + QStringLiteral(", ") + left;
    default: return QStringLiteral("Pestrel \u2014 ready");
    }
}

DesktopPresence::DesktopPresence(SessionController& controller, QWidget* window, QObject* parent)
    : QObject(parent),
      controller_(controller),
      window_(window),
      panel_(std::make_unique<PanelIcon>()),
      notifier_(std::make_unique<DesktopNotifier>()) {
    connect(&controller_, &SessionController::changed, this, &DesktopPresence::refresh);
    connect(&controller_.session(), &SessionRunner::segmentBegan, this, &DesktopPresence::onSegmentBegan);
    connect(&controller_.session(), &SessionRunner::completed, this, &DesktopPresence::onCompleted);
    connect(&controller_.session(), &SessionRunner::sessionUnsavedChanged, this,
            &DesktopPresence::onSessionUnsavedChanged);
    connect(notifier_.get(), &DesktopNotifier::actionInvoked, this, &DesktopPresence::onAction);

    connect(panel_.get(), &PanelIcon::showRequested, this, &DesktopPresence::showWindow);
    connect(panel_.get(), &PanelIcon::pauseToggleRequested, this, [this] {
        if (controller_.isActive()) controller_.togglePause();
    });
    connect(panel_.get(), &PanelIcon::skipRequested, this, [this] {
        if (controller_.isActive()) controller_.skip();
    });
    connect(panel_.get(), &PanelIcon::abortRequested, this, &DesktopPresence::abortFromPanel);
    connect(panel_.get(), &PanelIcon::quitRequested, qApp, &QCoreApplication::quit, Qt::QueuedConnection);

    if (window_) window_->installEventFilter(this);
    refresh();
    panel_->show();
}

DesktopPresence::~DesktopPresence() {
    if (window_) window_->removeEventFilter(this);
}

void DesktopPresence::showWindow() {
    if (!window_) return;
    // Closing the window again quits as before, unless a session keeps it in the panel again.
    QApplication::setQuitOnLastWindowClosed(true);
    window_->showNormal();
    window_->raise();
    window_->activateWindow();
}

bool DesktopPresence::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::Close && controller_.keepInPanel() && controller_.isActive() &&
        PanelIcon::hostAvailable()) {
        event->ignore();
        // Hidden rather than closed: the program goes on with its one window out of sight.
        QApplication::setQuitOnLastWindowClosed(false);
        window_->hide();
        if (!std::exchange(toldAboutPanel_, true) && controller_.notificationsOn()) {
            notifier_->notify(QStringLiteral("Pestrel is still running"),
                              QStringLiteral("The session goes on in the panel. Quit from the panel icon's menu."),
                              {{QString::fromLatin1(DesktopNotifier::kDefaultAction), QStringLiteral("Show")}});
        }
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void DesktopPresence::refresh() {
    const EngineState engine = controller_.engineState();
    panel_->update(panelStateOf(controller_), panelToolTipOf(controller_), controller_.isActive(),
                   engine == EngineState::paused);
}

bool DesktopPresence::notify(const QString& summary, const QString& body, bool offerSkipRest) {
    if (!controller_.notificationsOn()) return false;
    if (window_ && window_->isVisible() && !window_->isMinimized() && window_->isActiveWindow()) return false;
    std::vector<DesktopNotifier::Action> actions;
    if (offerSkipRest) actions.push_back({QString::fromLatin1(kSkipRestAction), QStringLiteral("Skip rest")});
    // Clicking the notification shows the window; services that draw buttons draw this one as "Show".
    actions.push_back({QString::fromLatin1(DesktopNotifier::kDefaultAction), QStringLiteral("Show")});
    notifier_->notify(summary, body, actions);
    unsavedShown_ = false;  // each notification replaces the one before
    return true;
}

void DesktopPresence::onSegmentBegan(int index, bool ranOut) {
    if (!ranOut || index <= 0 || !controller_.engine()) return;
    const auto& segments = controller_.engine()->stream().segments;
    if (static_cast<std::size_t>(index) >= segments.size()) return;
    const Segment& now = segments[static_cast<std::size_t>(index)];
    const Segment& before = segments[static_cast<std::size_t>(index) - 1];
    const QString name = QString::fromStdString(controller_.sessionName());
    if (const FocusWindowRef* next = asFocusWindow(now)) {
        const QString nextName = QString::fromStdString((*next)->name);
        if (segmentKind(before) == SegmentKind::rest) {
            notify(QStringLiteral("Rest over \u2014 back to ") + nextName, name, false);
        } else {
            notify(QStringLiteral("Focus done \u2014 next up: ") + nextName, name, false);
        }
    } else {
        notify(QStringLiteral("Focus done \u2014 rest ") + lengthText(segmentDuration(now)), name, true);
    }
}

void DesktopPresence::onCompleted(const SessionRecord& record, std::optional<int> rank) {
    QString body = QString::fromStdString(record.name);
    body += record.focusWindows == 1 ? QStringLiteral(" \u00b7 1 focus window")
                                     : QStringLiteral(" \u00b7 %1 focus windows").arg(record.focusWindows);
    if (rank) body += QStringLiteral(" \u00b7 #%1 all time").arg(*rank);
    notify(QStringLiteral("Session complete \u2014 %1% on task").arg(record.scorePercent), body, false);
}

void DesktopPresence::onSessionUnsavedChanged(bool unsaved) {
    if (unsaved) {
        // The body names the session, as the other notifications do: the latest one still to store.
        const auto& waiting = controller_.session().saver().unsaved();
        const QString name = waiting.empty() ? QString() : QString::fromStdString(waiting.back().name);
        unsavedShown_ = notify(unsavedSessionNotice(), name, false);
    } else if (std::exchange(unsavedShown_, false)) {
        notifier_->withdraw();
    }
}

void DesktopPresence::onAction(const QString& key) {
    if (key == QLatin1String(kSkipRestAction)) {
        // Only the rest the notification announced: a later focus window is never skipped from an old button.
        if (controller_.engineState() == EngineState::runningRest ||
            (controller_.engineState() == EngineState::paused && controller_.segmentKind() == SegmentKind::rest))
            controller_.skip();
    } else if (key == QLatin1String(DesktopNotifier::kDefaultAction)) {
        showWindow();
    }
}

void DesktopPresence::abortFromPanel() {
    if (!controller_.isActive()) return;
    // The same confirmation as the screen's Abort button, over the window it belongs to.
    showWindow();
    controller_.confirmAbort();
}

}  // namespace pestrel
