#pragma once

// Pestrel on the desktop beyond its window: the panel icon with the session's state, time and controls, the
// notifications at the end of a focus window, a rest and the session (and once when a finished session could not
// be saved), staying in the panel when the window is closed during a session, and music paused during rests. It
// follows the home screen's controller and calls its operations, so the panel and the notifications do exactly what
// the screen's controls do.

#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

#include "engine/models.h"
#include "presence/notifier.h"
#include "presence/panel_icon.h"

class QWidget;

namespace pestrel {

class DoNotDisturb;
class MusicFollower;
class SessionController;
struct SessionRecord;

// The panel state of what the controller shows now.
PanelState panelStateOf(const SessionController& controller);
// The panel tooltip: "Focus — 12:34 left, on task", "Rest — 04:10 left", "Paused — Focus, 12:34 left",
// "Paused — you were away for 7 min", "Paused — the computer slept", or "Pestrel — ready" while ready to start.
QString panelToolTipOf(const SessionController& controller);

class DesktopPresence final : public QObject {
    Q_OBJECT
public:
    // The notification action that skips the rest it announced.
    static constexpr const char* kSkipRestAction = "skip-rest";
    // The action of the notification a minute before focus ends that adds five minutes.
    static constexpr const char* kExtendAction = "extend";
    // How long before the end of a focus segment that notification comes.
    static constexpr std::chrono::seconds kEndWarning{60};

    // `state` and `window` (the program's main window) outlive this object.
    DesktopPresence(SessionController& controller, QWidget* window, QObject* parent = nullptr);
    ~DesktopPresence() override;

    PanelIcon& panel() { return *panel_; }
    DesktopNotifier& notifier() { return *notifier_; }
    MusicFollower& music() { return *music_; }

    // Brings the main window back, in front.
    void showWindow();

    // Holds the desktop's do-not-disturb (which outlives this object) while focus runs and the switch is on, and
    // tells the controller whether there is one. It is released before Pestrel's notification of a focus window's
    // end goes out and taken after the one of a rest's end, so that the desktop shows both.
    void followDoNotDisturb(DoNotDisturb* doNotDisturb);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void onSegmentBegan(int index, bool ranOut);
    void onCompleted(const SessionRecord& record, std::optional<int> rank);
    // Says once, when it begins, that a finished session could not be saved; withdraws it when the session is.
    void onSessionUnsavedChanged(bool unsaved);
    void onAction(const QString& key);
    // Sends unless notifications are off or Pestrel's window is the active one; whether it sent. `action` is offered
    // before "Show" when given.
    bool notify(const QString& summary, const QString& body, std::optional<DesktopNotifier::Action> action = {},
                bool urgent = false);
    // A minute before a focus segment ends, offers "+5 min" once per segment and length; withdraws the offer when
    // it no longer applies (extended, paused, skipped, ended).
    void warnOfFocusEnd();
    void abortFromPanel();
    bool wantsDoNotDisturb() const;
    void syncDoNotDisturb();

    SessionController& controller_;
    QPointer<QWidget> window_;
    std::unique_ptr<PanelIcon> panel_;
    std::unique_ptr<DesktopNotifier> notifier_;
    bool toldAboutPanel_ = false;
    bool quitting_ = false;  // from the application's quit on: its windows' closes are not the user's
    // Which of Pestrel's notifications is the current one, for those it may withdraw again.
    enum class Shown { other, unsavedSession, endWarning };
    Shown shown_ = Shown::other;
    // The focus segment the last end warning was for: the session's load count, the segment's index and its length
    // then (a longer segment after "+5 min" is warned of again).
    struct WarnedSegment {
        int session = -1;
        int index = -1;
        Duration length{0};
        friend bool operator==(const WarnedSegment&, const WarnedSegment&) = default;
    };
    // The focus segment that runs or is paused now, if any.
    std::optional<WarnedSegment> focusSegmentNow() const;
    WarnedSegment warned_;
    // Destroyed first: quitting during a rest plays the paused music again while the session is still there.
    std::unique_ptr<MusicFollower> music_;
    QPointer<DoNotDisturb> doNotDisturb_;
};

}  // namespace pestrel
