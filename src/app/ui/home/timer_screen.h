#pragma once

// The home screen. Top to bottom: the top bar, the notice that a finished session is not saved yet (only while it
// is not), the countdown (nine shares of the free height), the information column (one share: ready row, state
// strip, progress line, sound button), the window carousel, the distractions and task words, the controls row and
// the "1-min test" button. It shows the controller's fields and calls its operations; it keeps no state.

#include <QWidget>

#include <memory>

#include "ui/home/session_controller.h"

class QLabel;
class QMenu;
class QToolButton;
class QVBoxLayout;

namespace pestrel {

class CountdownView;
class ModeBadge;
class PhraseChipsEditor;
class NoticeBanner;
class PrimaryButton;
class SecondaryButton;
class DestructiveButton;
class WindowCarousel;

class TimerScreen final : public QWidget {
    Q_OBJECT
public:
    TimerScreen(SessionControllerArgs args, SessionControllerEnvironment environment = {}, QWidget* parent = nullptr);
    ~TimerScreen() override;

    SessionController& controller() { return *controller_; }

    // Re-reads every shown value from the controller.
    void refresh();

    // Places for the elements other screens bring (window carousel, ready row, sound button).
    QVBoxLayout* carouselSlot() const { return carouselSlot_; }
    QVBoxLayout* readyRowSlot() const { return readyRowSlot_; }
    QVBoxLayout* soundButtonSlot() const { return soundButtonSlot_; }

    // Window carousel: the one for the loaded session (replaced at every load).
    WindowCarousel* carousel() const { return carousel_; }

private:
    // Tap on the session name: rename while a session is loaded past ready.
    void handlePrimaryTap();
    // Tap on the countdown: rename while a session is loaded past ready.
    void handleCountdownTap();

    QWidget* buildTopBar();
    QWidget* buildStateStrip();
    QWidget* buildControlsRow();
    // The distractions and the active timer's task words, below the window strip.
    QWidget* buildTitleRules();
    void refreshTitleRules();
    void refreshStateStrip();
    void refreshControls();
    // Window carousel: builds a fresh carousel when a new session was loaded.
    void refreshCarousel();

    std::unique_ptr<SessionController> controller_;

    QLabel* nameLabel_ = nullptr;
    QToolButton* timersButton_ = nullptr;
    QToolButton* historyButton_ = nullptr;
    QToolButton* overflowButton_ = nullptr;
    NoticeBanner* unsavedNotice_ = nullptr;
    ModeBadge* modeBadge_ = nullptr;
    CountdownView* countdown_ = nullptr;
    QLabel* stateIcon_ = nullptr;
    QLabel* stateLabel_ = nullptr;
    QLabel* progressLabel_ = nullptr;
    QVBoxLayout* readyRowSlot_ = nullptr;
    QVBoxLayout* soundButtonSlot_ = nullptr;
    QToolButton* soundButton_ = nullptr;
    QVBoxLayout* carouselSlot_ = nullptr;
    WindowCarousel* carousel_ = nullptr;
    int carouselLoadCount_ = -1;
    PhraseChipsEditor* distractionsEditor_ = nullptr;
    PhraseChipsEditor* taskWordsEditor_ = nullptr;
    QWidget* readyControls_ = nullptr;
    PrimaryButton* startButton_ = nullptr;
    QLabel* startHint_ = nullptr;
    QWidget* activeControls_ = nullptr;
    SecondaryButton* pauseButton_ = nullptr;
    SecondaryButton* skipButton_ = nullptr;
    SecondaryButton* extendButton_ = nullptr;  // "+5 min", shown while focus runs or is paused
    DestructiveButton* abortButton_ = nullptr;
    QWidget* finishedControls_ = nullptr;
    PrimaryButton* startOverButton_ = nullptr;
    QToolButton* testButton_ = nullptr;
};

}  // namespace pestrel
