#pragma once

// Pestrel on the desktop beyond its window: the panel icon with the session's state, time and controls, the
// notifications at the end of a focus window, a rest and the session (and once when a finished session could not
// be saved), and staying in the panel when the window is closed during a session. It follows the home screen's
// controller and calls its operations, so the panel and the notifications do exactly what the screen's controls do.

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

#include "presence/panel_icon.h"

class QWidget;

namespace pestrel {

class DesktopNotifier;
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

    // `state` and `window` (the program's main window) outlive this object.
    DesktopPresence(SessionController& controller, QWidget* window, QObject* parent = nullptr);
    ~DesktopPresence() override;

    PanelIcon& panel() { return *panel_; }
    DesktopNotifier& notifier() { return *notifier_; }

    // Brings the main window back, in front.
    void showWindow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void onSegmentBegan(int index, bool ranOut);
    void onCompleted(const SessionRecord& record, std::optional<int> rank);
    // Says once, when it begins, that a finished session could not be saved; withdraws it when the session is.
    void onSessionUnsavedChanged(bool unsaved);
    void onAction(const QString& key);
    // Sends unless notifications are off or Pestrel's window is the active one; whether it sent.
    bool notify(const QString& summary, const QString& body, bool offerSkipRest);
    void abortFromPanel();

    SessionController& controller_;
    QPointer<QWidget> window_;
    std::unique_ptr<PanelIcon> panel_;
    std::unique_ptr<DesktopNotifier> notifier_;
    bool toldAboutPanel_ = false;
    bool unsavedShown_ = false;  // Pestrel's current notification is the one about an unsaved session
};

}  // namespace pestrel
