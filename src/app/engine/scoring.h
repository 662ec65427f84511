#pragma once

// The session's score: the share of its focus time spent on task.

#include "engine/models.h"

namespace pestrel {

class SessionScoreTracker final {
public:
    // Set by the owner: whether time counts now (a focus segment is current).
    bool focusActive = false;
    // Set by the owner: whether the user is on task now.
    bool onTask = true;
    // Focus time counted so far.
    Duration focusTime{0};
    // The part of `focusTime` spent off task.
    Duration offTaskTime{0};

    // Accounts one step of time to the on-task state of this moment; nothing while focus is not active.
    void tick(Duration elapsed);
    // On-task share of the focus time, 1.0 when no focus time was counted.
    double onTaskFraction() const;
    // The on-task share in whole percent (0..100), halves rounded away from zero.
    int scorePercent() const;
};

}  // namespace pestrel
