#include "presence/desktop_presence.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLocale>
#include <QWidget>

#include <utility>

#include "presence/do_not_disturb.h"
#include "presence/media_players.h"
#include "presence/notifier.h"
#include "ui/home/session_controller.h"

namespace pestrel {

namespace {

// "5 min", or "45 s" for what is not a whole number of minutes.
QString lengthText(Duration d) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(d).count();
    const QLocale locale;
    if (seconds % 60 == 0) return DesktopPresence::tr("%1 min").arg(locale.toString(seconds / 60));
    if (seconds < 60) return DesktopPresence::tr("%1 s").arg(locale.toString(seconds));
    return DesktopPresence::tr("%1 min %2 s").arg(locale.toString(seconds / 60), locale.toString(seconds % 60));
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
    const QString left = formatDuration(controller.remaining());
    const bool focus = controller.segmentKind() == SegmentKind::focus;
    switch (controller.engineState()) {
    case EngineState::runningFocus: {
        // A title rule says what decided; otherwise on or off task says enough.
        const QString reason = controller.onTaskReasonKey();
        if (reason == QLatin1String("distraction") || reason == QLatin1String("task-word")) {
            //: %1 is the time left (12:34), %2 the line that says what decided whether the window in front is on
            //: task ("Off task: YouTube in Chromium").
            return DesktopPresence::tr("Focus \u2014 %1 left\n%2").arg(left, controller.onTaskExplanation());
        }
        //: %1 is the time left (12:34).
        return controller.showsOnTask() ? DesktopPresence::tr("Focus \u2014 %1 left, on task").arg(left)
                                        : DesktopPresence::tr("Focus \u2014 %1 left, off task").arg(left);
    }
    case EngineState::runningRest: return DesktopPresence::tr("Rest \u2014 %1 left").arg(left);
    case EngineState::paused:
        if (controller.session().pausedForAway()) return formatAwayNotice(controller.session().awayDuration());
        if (controller.session().pausedForSleep()) return sleepPauseNotice();
        return focus ? DesktopPresence::tr("Paused \u2014 Focus, %1 left").arg(left)
                     : DesktopPresence::tr("Paused \u2014 Rest, %1 left").arg(left);
    default: return DesktopPresence::tr("Pestrel \u2014 ready");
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
    connect(panel_.get(), &PanelIcon::extendRequested, this,
            [this] { controller_.extendFocus(SessionController::kExtendStep); });
    connect(panel_.get(), &PanelIcon::abortRequested, this, &DesktopPresence::abortFromPanel);
    connect(panel_.get(), &PanelIcon::quitRequested, qApp, &QCoreApplication::quit, Qt::QueuedConnection);

    if (window_) window_->installEventFilter(this);
    // Quitting closes every window first: that close must not be taken for the user's, kept in the panel.
    qApp->installEventFilter(this);
    refresh();
    panel_->show();
    music_ = std::make_unique<MusicFollower>(controller_);
}

DesktopPresence::~DesktopPresence() {
    qApp->removeEventFilter(this);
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
    if (watched == qApp && event->type() == QEvent::Quit) quitting_ = true;
    if (watched == window_ && event->type() == QEvent::Close && !quitting_ && controller_.keepInPanel() &&
        controller_.isActive() && PanelIcon::hostAvailable()) {
        event->ignore();
        // Hidden rather than closed: the program goes on with its one window out of sight.
        QApplication::setQuitOnLastWindowClosed(false);
        window_->hide();
        if (!std::exchange(toldAboutPanel_, true) && controller_.notificationsOn()) {
            notifier_->notify(tr("Pestrel is still running"),
                              tr("The session goes on in the panel. Quit from the panel icon's menu."),
                              {{QString::fromLatin1(DesktopNotifier::kDefaultAction), tr("Show")}});
            shown_ = Shown::other;
        }
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void DesktopPresence::followDoNotDisturb(DoNotDisturb* doNotDisturb) {
    doNotDisturb_ = doNotDisturb;
    if (!doNotDisturb_) return;
    connect(doNotDisturb_, &DoNotDisturb::availabilityKnown, this,
            [this](bool available) { controller_.setDoNotDisturbReachable(available); });
    syncDoNotDisturb();
}

bool DesktopPresence::wantsDoNotDisturb() const {
    return controller_.doNotDisturb() && controller_.engineState() == EngineState::runningFocus;
}

void DesktopPresence::syncDoNotDisturb() {
    if (!doNotDisturb_) return;
    if (!wantsDoNotDisturb()) {
        // At once: whatever is sent after this (a segment's end notification) reaches a desktop that shows it.
        doNotDisturb_->hold(false);
    } else if (!doNotDisturb_->holding()) {
        // Once the events of this change are through, so that a focus window's own notification ("Rest over")
        // goes out before the desktop starts holding notifications back.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (doNotDisturb_ && wantsDoNotDisturb()) doNotDisturb_->hold(true);
            },
            Qt::QueuedConnection);
    }
}

void DesktopPresence::refresh() {
    syncDoNotDisturb();
    const EngineState engine = controller_.engineState();
    panel_->update(panelStateOf(controller_), panelToolTipOf(controller_), controller_.isActive(),
                   engine == EngineState::paused, controller_.offerExtend() && controller_.canExtend());
    warnOfFocusEnd();
}

bool DesktopPresence::notify(const QString& summary, const QString& body, std::optional<DesktopNotifier::Action> action,
                             bool urgent) {
    if (!controller_.notificationsOn()) return false;
    if (window_ && window_->isVisible() && !window_->isMinimized() && window_->isActiveWindow()) return false;
    std::vector<DesktopNotifier::Action> actions;
    if (action) actions.push_back(std::move(*action));
    // Clicking the notification shows the window; services that draw buttons draw this one as "Show".
    actions.push_back({QString::fromLatin1(DesktopNotifier::kDefaultAction), tr("Show")});
    notifier_->notify(summary, body, actions, urgent);
    // Each notification replaces the one before.
    shown_ = Shown::other;
    return true;
}

std::optional<DesktopPresence::WarnedSegment> DesktopPresence::focusSegmentNow() const {
    if (!controller_.canExtend() || !controller_.engine()) return std::nullopt;
    return WarnedSegment{controller_.loadCount(), controller_.engine()->index(), controller_.segmentTotal()};
}

void DesktopPresence::warnOfFocusEnd() {
    const std::optional<WarnedSegment> now = focusSegmentNow();
    // From when the countdown reads 01:00 (it shows whole seconds rounded down).
    const Duration left = controller_.remaining();
    const bool ending = now && std::chrono::floor<std::chrono::seconds>(left) <= kEndWarning && left > Duration::zero();
    if (shown_ == Shown::endWarning && !(ending && *now == warned_)) {
        notifier_->withdraw();
        shown_ = Shown::other;
    }
    // In a window of under two minutes the warning would come about as soon as it began.
    if (!ending || *now == warned_ || now->length < 2 * kEndWarning || !controller_.offerExtend()) return;
    warned_ = *now;
    // Pestrel's own do-not-disturb must not hide its own offer: while it holds, the offer goes out as urgent, which
    // GNOME, Plasma and Xfce show through it (dunst, paused, keeps it until the release).
    const bool urgent = doNotDisturb_ && doNotDisturb_->holding();
    if (notify(tr("Focus ends in a minute"), QString::fromStdString(controller_.sessionName()),
               DesktopNotifier::Action{QString::fromLatin1(kExtendAction), tr("+5 min")}, urgent))
        shown_ = Shown::endWarning;
}

void DesktopPresence::onSegmentBegan(int index, bool ranOut) {
    // Released before anything is sent: the call returns once the desktop has answered.
    syncDoNotDisturb();
    if (!ranOut || index <= 0 || !controller_.engine()) return;
    const auto& segments = controller_.engine()->stream().segments;
    if (static_cast<std::size_t>(index) >= segments.size()) return;
    const Segment& now = segments[static_cast<std::size_t>(index)];
    const Segment& before = segments[static_cast<std::size_t>(index) - 1];
    const QString name = QString::fromStdString(controller_.sessionName());
    if (const FocusWindowRef* next = asFocusWindow(now)) {
        const QString nextName = QString::fromStdString((*next)->name);
        //: %1 is the name of the focus window that begins now.
        if (segmentKind(before) == SegmentKind::rest) {
            notify(tr("Rest over \u2014 back to %1").arg(nextName), name);
        } else {
            //: %1 is the name of the focus window that begins now.
            notify(tr("Focus done \u2014 next up: %1").arg(nextName), name);
        }
    } else {
        //: %1 is how long the rest that begins now lasts ("5 min").
        notify(tr("Focus done \u2014 rest %1").arg(lengthText(segmentDuration(now))), name,
               DesktopNotifier::Action{QString::fromLatin1(kSkipRestAction), tr("Skip rest")});
    }
}

void DesktopPresence::onCompleted(const SessionRecord& record, std::optional<int> rank) {
    syncDoNotDisturb();
    const QString name = QString::fromStdString(record.name);
    const QLocale locale;
    //: %1 is the session's name; %n how many focus windows it had.
    const QString body = rank ? tr("%1 \u00b7 %n focus windows \u00b7 #%2 all time", nullptr, record.focusWindows)
                                    .arg(name, locale.toString(*rank))
                              //: %1 is the session's name; %n how many focus windows it had.
                              : tr("%1 \u00b7 %n focus windows", nullptr, record.focusWindows).arg(name);
    //: %1 is the session's on-task score in percent (0 to 100).
    notify(tr("Session complete \u2014 %1% on task").arg(locale.toString(record.scorePercent)), body);
}

void DesktopPresence::onSessionUnsavedChanged(bool unsaved) {
    if (unsaved) {
        // The body names the session, as the other notifications do: the latest one still to store.
        const auto& waiting = controller_.session().saver().unsaved();
        const QString name = waiting.empty() ? QString() : QString::fromStdString(waiting.back().name);
        if (notify(unsavedSessionNotice(), name)) shown_ = Shown::unsavedSession;
    } else if (shown_ == Shown::unsavedSession) {
        shown_ = Shown::other;
        notifier_->withdraw();
    }
}

void DesktopPresence::onAction(const QString& key) {
    if (key == QLatin1String(kSkipRestAction)) {
        // Only the rest the notification announced: a later focus window is never skipped from an old button.
        if (controller_.engineState() == EngineState::runningRest ||
            (controller_.engineState() == EngineState::paused && controller_.segmentKind() == SegmentKind::rest))
            controller_.skip();
    } else if (key == QLatin1String(kExtendAction)) {
        // Only the focus segment the warning was about, as long as it runs.
        if (focusSegmentNow() == warned_) controller_.extendFocus(SessionController::kExtendStep);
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
