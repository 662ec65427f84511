#pragma once

// The "Desktop" section under the sound sliders: notifications on or off, how long without input pauses a focus
// window (off, or a number of minutes; a note instead where the desktop cannot tell), whether closing the window
// during a session keeps Pestrel in the panel, whether "+5 min" is offered while focus runs, whether music pauses
// during rests, whether the desktop's own do-not-disturb is held while focus runs, and whether a sleep of the computer
// pauses focus. Like the sliders it stores nothing itself: each change is reported at once.

#include <QWidget>

#include <cstdint>
#include <functional>

class QCheckBox;
class QComboBox;

namespace pestrel {

// The threshold as the section lists it: "Off", "3 min", "90 s".
QString formatAwayThreshold(std::int64_t seconds);

class DesktopSettingsSection final : public QWidget {
    Q_OBJECT
public:
    struct Values {
        bool notifications = true;
        std::int64_t awayAfterSeconds = 180;
        bool keepInPanel = true;
        bool offerExtend = true;
        bool musicFollowsSegments = false;
        bool doNotDisturb = true;
        bool doNotDisturbReachable = true;  // false: the box is disabled and a note says why
        bool pauseOnSuspend = true;
        // Whether the desktop tells Pestrel when the user is away; where it does not, a note takes the combo's place.
        bool awayDetectable = true;
    };
    struct Callbacks {
        std::function<void(bool)> notificationsChanged;
        std::function<void(std::int64_t)> awayAfterChanged;
        std::function<void(bool)> keepInPanelChanged;
        std::function<void(bool)> offerExtendChanged;
        std::function<void(bool)> musicFollowsSegmentsChanged;
        std::function<void(bool)> doNotDisturbChanged;
        std::function<void(bool)> pauseOnSuspendChanged;
    };

    // The thresholds offered, in seconds; a stored value not among them is offered too.
    static constexpr std::int64_t kThresholds[] = {0, 60, 120, 180, 300, 600, 900, 1800};

    DesktopSettingsSection(Values values, Callbacks callbacks, QWidget* parent = nullptr);

    QCheckBox* notificationsBox() const { return notifications_; }
    QComboBox* awayBox() const { return away_; }  // null where the desktop cannot tell
    QCheckBox* keepInPanelBox() const { return keepInPanel_; }
    QCheckBox* offerExtendBox() const { return offerExtend_; }
    QCheckBox* musicBox() const { return music_; }
    QCheckBox* doNotDisturbBox() const { return doNotDisturb_; }
    QCheckBox* pauseOnSuspendBox() const { return pauseOnSuspend_; }

private:
    QCheckBox* notifications_;
    QComboBox* away_ = nullptr;
    QCheckBox* keepInPanel_;
    QCheckBox* offerExtend_;
    QCheckBox* music_;
    QCheckBox* doNotDisturb_;
    QCheckBox* pauseOnSuspend_;
};

}  // namespace pestrel
