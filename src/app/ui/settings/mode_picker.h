#pragma once

// The feedback-mode chooser: a bottom sheet of four cards, one per mode, each with a description and a button
// that plays a sample phrase of its mode without closing the sheet. A tap on a card closes the sheet with its
// mode; a tap outside or Escape closes it with none.

#include <QAbstractButton>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

#include "engine/models.h"

class QToolButton;
class QWidget;

namespace pestrel {

class AudioService;

// One mode and what its card says about it.
struct ModeInfo {
    FeedbackMode mode;
    QString title;
    QString description;
};

// The four modes in the order the picker lists them.
std::vector<ModeInfo> modeInfos();

// One card of the picker: a button labelled with the mode's title, checked while it is the current mode.
class ModeCard final : public QAbstractButton {
    Q_OBJECT
public:
    ModeCard(const ModeInfo& info, bool selected, std::function<void()> onTap, std::function<void()> onPreview,
             QWidget* parent = nullptr);

    const ModeInfo& info() const { return info_; }
    // The preview button at the card's right end.
    QToolButton* previewButton() const { return preview_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ModeInfo info_;
    QToolButton* preview_;
};

// The sheet's content: the heading and the four cards. `current` selects a card (none when absent).
class ModePicker final : public QWidget {
    Q_OBJECT
public:
    ModePicker(AudioService& audio, std::optional<FeedbackMode> current, std::function<void(FeedbackMode)> onPick,
               QWidget* parent = nullptr);

    // The cards in list order.
    std::vector<ModeCard*> cards() const { return cards_; }

private:
    std::vector<ModeCard*> cards_;
};

// Opens the picker as a bottom sheet over `context`'s window; `done` gets the chosen mode, or nothing when the
// sheet was dismissed.
void showModePicker(QWidget* context, AudioService& audio, std::optional<FeedbackMode> current,
                    std::function<void(std::optional<FeedbackMode>)> done);

}  // namespace pestrel
