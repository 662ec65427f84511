#pragma once

// "Your timers": the bottom sheet behind the main screen's "Timers…" button. It lists the saved stream (when it
// is the active selection) and the saved timers in the order given, and offers "New timer". It holds no state:
// every choice closes the sheet first and then calls the caller's callback with the row's position.

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

#include "engine/models.h"

namespace pestrel {

// One listed timer.
struct TimerRow {
    FocusWindowRef window;
    std::optional<LocalDateTime> lastUsedAt;  // absent: never started
    bool isActive = false;
};

struct TimerListSheetArgs {
    std::vector<TimerRow> rows;                // in display order
    std::function<void(int position)> onPick;  // a row was tapped
    std::function<void(int position)> onEdit;  // a row's edit button was pressed
    std::function<void()> onNew;               // "New timer"
    std::optional<QString> streamName;         // the active saved stream's name
    std::function<void()> onPickStream;        // the stream row was tapped
    LocalDateTime now;                         // what the last-use labels count from
};

// When a timer was last used, counted back from `now`: "Never", "Just now" (also for a time in the future),
// "5m ago", "3h ago", "2d ago".
QString relativeLabel(const std::optional<LocalDateTime>& lastUsedAt, LocalDateTime now);

// The sheet's panel. `choose` receives the choice a control makes: {"pick", p}, {"edit", p}, {"new"} or {"stream"}.
class TimerListSheet final : public QWidget {
    Q_OBJECT
public:
    TimerListSheet(const TimerListSheetArgs& args, std::function<void(const QVariant&)> choose,
                   QWidget* parent = nullptr);
};

// Shows the sheet over `context`'s window; `closed` runs once it has closed (after any callback it called).
// Dismissing it without a choice calls nothing else.
void showTimerListSheet(QWidget* context, TimerListSheetArgs args, std::function<void()> closed = {});

}  // namespace pestrel
