#pragma once

// What `Pestrel --status` prints and the remote control's Status method answers: one compact JSON line.

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace pestrel {

struct ControlStatus {
    // "idle", "running", "paused", "finished" or "aborted".
    QString state = QStringLiteral("idle");
    // "focus" or "rest": the current segment, or the first one before the start.
    QString segment = QStringLiteral("focus");
    // Whole seconds left in the segment, as the countdown shows them.
    std::int64_t remainingSeconds = 0;
    bool onTask = true;
    // Why: "picked", "task-word", "distraction", "other-window", "own-window", "nothing-picked", or "not-watching"
    // while no window is watched. Never the window's title.
    QString reason = QStringLiteral("not-watching");
    QString session;
    // The on-task share of the focus time so far, in whole percent.
    int score = 100;

    friend bool operator==(const ControlStatus&, const ControlStatus&) = default;
};

// {"state":…,"segment":…,"remaining":…,"onTask":…,"reason":…,"session":…,"score":…} without a newline.
QByteArray statusToJson(const ControlStatus& status);

}  // namespace pestrel
