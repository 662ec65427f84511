#pragma once

// The "Sounds" sheet: five volume sliders (master, ticking, alarm, voice phrases, attention sounds), four with a
// preview button. It stores nothing: every slider movement reports the whole new set of levels at once, and a
// preview button reports its row's key.

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "audio/audio_service.h"

class QLabel;
class QSlider;

namespace pestrel {

// The level as a whole percentage: 0.806 gives "81%".
QString formatLevelPercent(double level);

class SoundSettingsSheet final : public QWidget {
    Q_OBJECT
public:
    // `onChanged` gets the levels after every change; `onPreview` gets "tick", "alarm", "voice" or "sfx".
    SoundSettingsSheet(SoundLevels levels, std::function<void(const SoundLevels&)> onChanged,
                       std::function<void(const QString&)> onPreview, QWidget* parent = nullptr);

    const SoundLevels& levels() const { return levels_; }
    // Takes `levels` as the current value, shows it and reports it.
    void update(const SoundLevels& levels);
    // Shows `section` under the sliders; the sheet owns it.
    void addSection(QWidget* section);

    static constexpr int kSliderSteps = 10000;  // fine enough to move without visible steps

private:
    struct Row {
        QString label;
        double (SoundLevels::*get)() const;
        std::optional<double> SoundLevels::Changes::*set;
        QString channel;  // empty: no preview button
        QSlider* slider = nullptr;
        QLabel* percent = nullptr;
    };
    void buildRow(Row& row, QWidget* parent);
    void showLevels();

    SoundLevels levels_;
    std::function<void(const SoundLevels&)> onChanged_;
    std::function<void(const QString&)> onPreview_;
    std::vector<Row> rows_;
};

// Opens the sheet over `context`'s window; `closed` runs once the sheet has closed. `below`, when given, is
// shown under the sliders (the desktop settings) and owned by the sheet.
void showSoundSettingsSheet(QWidget* context, const SoundLevels& levels,
                            std::function<void(const SoundLevels&)> onChanged,
                            std::function<void(const QString&)> onPreview, std::function<void()> closed = {},
                            QWidget* below = nullptr);

}  // namespace pestrel
