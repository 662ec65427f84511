#pragma once

// The full-page form that creates a saved timer or edits one: name, duration (slider and typed entry), feedback
// mode, tick and alarm sounds with previews, Save and, for an existing timer, Delete after a confirmation. It
// stores nothing itself: it calls its save or delete callback and leaves closing the page to its opener.

#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "engine/models.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

namespace pestrel {

class PrimaryButton;
class SelectionBorder;
class TapCard;

// One choosable sound: the name stored in a timer, the text shown and the asset previewed.
struct SoundOption {
    const char* key;
    const char* label;
    const char* asset;
};

// The labels are marked for translation and translated where shown (soundLabel).
inline constexpr std::array<SoundOption, 3> kTickOptions = {
    {{"clocktick", QT_TRANSLATE_NOOP("pestrel::EditTimerScreen", "Clock tick"), "audio/tick/clocktick.mp3"},
     {"metronome", QT_TRANSLATE_NOOP("pestrel::EditTimerScreen", "Metronome"), "audio/tick/metronome.ogg"},
     {"beep", QT_TRANSLATE_NOOP("pestrel::EditTimerScreen", "Soft beep"), "audio/tick/beep.mp3"}}};
inline constexpr std::array<SoundOption, 3> kAlarmOptions = {
    {{"bell", QT_TRANSLATE_NOOP("pestrel::EditTimerScreen", "Bell"), "audio/alarm/bell.mp3"},
     {"chime", QT_TRANSLATE_NOOP("pestrel::EditTimerScreen", "Chime"), "audio/alarm/chime.mp3"},
     {"horn", QT_TRANSLATE_NOOP("pestrel::EditTimerScreen", "Horn"), "audio/alarm/horn.mp3"}}};

// The label of a stored sound name, translated; the first option's label for an absent or unknown name.
QString soundLabel(const std::array<SoundOption, 3>& options, const std::optional<std::string>& key);

// The mode's name in the editor: "Taunt", "Encourage", "Drill Sergeant", "Explicit".
QString modeTitle(FeedbackMode mode);

// Whole minutes and remaining seconds: "25 min" when the seconds are 0, otherwise "12:30".
QString formatDurationLabel(Duration d);

struct EditTimerScreenArgs {
    FocusWindowRef window;                                   // null: a new timer
    std::function<void(FocusWindowRef)> onSave;              // receives the finished window
    std::function<void()> onDelete;                          // empty: no Delete button
    std::function<void(FeedbackMode)> onPreviewPhrase;       // plays a phrase of the mode
    std::function<void(const std::string&)> onPreviewSound;  // plays a sound asset
    Duration maxDuration = std::chrono::hours(24);           // longest allowed duration
};

class EditTimerScreen final : public QWidget {
    Q_OBJECT
public:
    explicit EditTimerScreen(EditTimerScreenArgs args, QWidget* parent = nullptr);

    // Whole minutes ("25", "-3") or mm:ss with seconds 0..59 ("12:30", "-5:30"); fractions are refused.
    static std::optional<Duration> parseDurationInput(const QString& input);

    bool canSave() const;
    // Calls onSave with the trimmed name, the duration, the mode and both sound names; nothing without a name.
    void save();

    // The working values the form shows.
    Duration duration() const { return duration_; }
    FeedbackMode mode() const { return mode_; }
    const std::string& tickSound() const { return tickSound_; }
    const std::string& alarmSound() const { return alarmSound_; }
    int maxMinutes() const { return maxMinutes_; }

private:
    // 60 s below a minute, `maximum` above it, otherwise `d`.
    static Duration clampDuration(Duration d, Duration maximum);
    // The typed entry's form of `d`: "25" for whole minutes, otherwise "12:30".
    static QString seedDurationInput(Duration d);
    // "Set duration": the typed entry; a result is clamped to 1..maxMinutes_ minutes.
    void editDurationByKeyboard();
    // "Delete timer?": only a confirmation calls onDelete.
    void confirmDelete();

    void refresh();
    // One selectable row framed by a selection border; the frame is returned, the row remembered for refresh.
    QWidget* buildModeRow(FeedbackMode mode);
    QWidget* buildSoundRow(const SoundOption& option, bool tick);
    QWidget* addRow(const QString& objectName, const QString& label, const QString& previewTip,
                    std::function<void()> onPreview, std::function<void()> onTap, std::function<bool()> selected,
                    bool markOnlyWhenSelected);

    EditTimerScreenArgs args_;
    int maxMinutes_;
    Duration duration_;
    FeedbackMode mode_;
    std::string tickSound_;
    std::string alarmSound_;

    QLineEdit* nameField_ = nullptr;
    QPushButton* durationValue_ = nullptr;
    QSlider* slider_ = nullptr;
    PrimaryButton* saveButton_ = nullptr;
    struct Row {
        TapCard* card;
        SelectionBorder* border;
        QLabel* mark;
        std::function<bool()> selected;
        bool markOnlyWhenSelected;  // mode rows show a mark only when selected
    };
    std::vector<Row> rows_;
};

}  // namespace pestrel
