#pragma once

// The pages, sheets and dialogs the home screen opens, shown over the widget the controller is attached to.
// Each one reports back through the controller's operations; a page or dialog that outlives the controller does
// nothing when it closes.

#include <QFuture>
#include <QString>

#include <functional>
#include <optional>

#include "engine/models.h"

class QWidget;

namespace pestrel {

class Navigator;
struct SessionRecord;
class SessionController;

class SessionNavigation final {
public:
    explicit SessionNavigation(SessionController& controller) : controller_(controller) {}

    // "Abort session?": Abort ends the session. Finishes when the dialog closes (at once without a screen).
    QFuture<void> confirmAbort();
    // "Edit session": the session's name.
    void showQuickEdit();
    // "Session complete" with the score and the all-time rank; Close and View History load the selection again.
    void showSessionComplete(const SessionRecord& record, std::optional<int> rank);
    // The value pickers; `done` gets nothing when cancelled or when there is no screen.
    void pickDuration(Duration initial, int maxMinutes, int minMinutes, const QString& title,
                      std::function<void(std::optional<Duration>)> done);
    void pickCount(int current, std::function<void(std::optional<int>)> done);

    void openHistory();
    void pickMode();
    void openSoundSettings();
    void openStreamBuilder();
    void openNewTimer();
    // The editor of saved timer i; deleting is offered only while two or more timers exist.
    void openEditTimer(int i);
    // "Your timers": the saved stream (when active) and the timers, most recently used first.
    void openTimers();
    // Pops the page shown over the screen.
    void closeEditor();

private:
    // The navigator showing the screen; null without a screen.
    Navigator* screenNavigator() const;
    // Shows `page` on `navigator`; the screen redraws when it is popped.
    void push(Navigator& navigator, QWidget* page);

    SessionController& controller_;
};

}  // namespace pestrel
