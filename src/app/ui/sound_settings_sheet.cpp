/*
 * Builds the sound-level widget: five rows, each with a label, a percentage and a slider of
 * kSliderSteps positions, four of them with a preview button. A slider move builds a
 * SoundLevels::Changes with only its row's field set, copyWith gives the new levels, and _update
 * stores them, redraws all rows through showLevels() and reports them through onChanged_.
 * showLevels() blocks slider signals so that showing a level does not report it again.
 * showSoundSettingsSheet puts the widget into a BottomSheet and runs `closed` once the sheet
 * closes.
 */
#include "ui/sound_settings_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include "toolkit/widgets/bottom_sheet.h"
#include "ui/icons.h"
#include "ui/theme.h"

namespace pestrel {

// Levels that are not finite show as "0%". There is no clamp, so 1.5 gives "150%"; 0.806 gives
// 80.6, which rounds to "81%".
QString formatLevelPercent(double level) {
    if (!std::isfinite(level)) level = 0;
    return QString::number(static_cast<long long>(std::llround(level * 100))) + QStringLiteral("%");
}

namespace {

// Clamps to 0..1 and scales to kSliderSteps. The finite check runs first because clamp would pass
// NaN on to lround.
int sliderPosition(double level) {
    if (!std::isfinite(level)) level = 0;
    return static_cast<int>(std::lround(std::clamp(level, 0.0, 1.0) * SoundSettingsSheet::kSliderSteps));
}

}  // namespace

// rows_ is filled before the rows are built. Each row pairs a SoundLevels getter with its Changes
// field; Master's empty channel means no preview button.
SoundSettingsSheet::SoundSettingsSheet(SoundLevels levels, std::function<void(const SoundLevels&)> onChanged,
                                       std::function<void(const QString&)> onPreview, QWidget* parent)
    : QWidget(parent), _levels(levels), onChanged_(std::move(onChanged)), onPreview_(std::move(onPreview)) {
    setObjectName(QStringLiteral("soundSettingsSheet"));
    rows_ = {
        {QStringLiteral("Master"), &SoundLevels::master, &SoundLevels::Changes::master, {}},
        {QStringLiteral("Ticking"), &SoundLevels::tick, &SoundLevels::Changes::tick, QStringLiteral("tick")},
        {QStringLiteral("Alarm"), &SoundLevels::alarm, &SoundLevels::Changes::alarm, QStringLiteral("alarm")},
        {QStringLiteral("Voice phrases"), &SoundLevels::voice, &SoundLevels::Changes::voice, QStringLiteral("voice")},
        {QStringLiteral("Attention sounds"), &SoundLevels::sfx, &SoundLevels::Changes::sfx, QStringLiteral("sfx")},
    };
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    auto* heading = prTextLabel(QStringLiteral("Sounds"), PRTheme::textPrimary, 16, QFont::DemiBold);
    heading->setAccessibleName(heading->text());
    layout->addWidget(heading);
    // _buildRow adds each box through parent->layout(), so the layout has to be set first.
    for (Row& row : rows_) _buildRow(row, this);
    // The stretch after the rows keeps them packed at the top.
    layout->addStretch(1);
    // Shows the initial levels with signals blocked, so construction does not call onChanged.
    showLevels();
}

void SoundSettingsSheet::_buildRow(Row& row, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* line = new QHBoxLayout;
    line->setSpacing(6);
    line->addWidget(prTextLabel(row.label, PRTheme::textPrimary, 12, QFont::Medium));
    if (!row.channel.isEmpty()) {
        auto* preview = new QToolButton(box);
        preview->setObjectName(QStringLiteral("preview_") + row.channel);
        preview->setAccessibleName(QStringLiteral("Preview ") + row.label);
        preview->setToolTip(QStringLiteral("Preview"));
        preview->setAutoRaise(true);
        preview->setIcon(makeIcon(IconKind::playCircle, PRTheme::accent));
        preview->setIconSize(QSize(20, 20));
        preview->setFocusPolicy(Qt::StrongFocus);
        // Copies the channel key into the lambda, so a click does not read from rows_.
        connect(preview, &QToolButton::clicked, this, [this, channel = row.channel] {
            if (onPreview_) onPreview_(channel);
        });
        line->addWidget(preview);
    }
    line->addStretch(1);
    row.percent = prTextLabel({}, PRTheme::textSecondary, 12, QFont::Normal);
    // Reserves room for "100%" so the percentage's right edge stays put as the value changes.
    row.percent->setMinimumWidth(row.percent->fontMetrics().horizontalAdvance(QStringLiteral("100%")));
    row.percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    line->addWidget(row.percent);
    column->addLayout(line);

    row.slider = new QSlider(Qt::Horizontal, box);
    // The name is built from the display label, for example "slider_Master".
    row.slider->setObjectName(QStringLiteral("slider_") + row.label);
    row.slider->setAccessibleName(row.label + QStringLiteral(" volume"));
    row.slider->setRange(0, kSliderSteps);
    // One arrow key moves 1% of the range; Page Up or Page Down moves 10%.
    row.slider->setSingleStep(kSliderSteps / 100);
    row.slider->setPageStep(kSliderSteps / 10);
    row.slider->setFocusPolicy(Qt::StrongFocus);
    // Copies the member pointer, so the lambda does not refer to the Row in rows_.
    const auto set = row.set;
    connect(row.slider, &QSlider::valueChanged, this, [this, set](int position) {
        SoundLevels::Changes changes;
        // Only this row's field is set; for example, position kSliderSteps / 2 gives 0.5.
        changes.*set = static_cast<double>(position) / kSliderSteps;
        _update(_levels.copyWith(changes));
    });
    column->addWidget(row.slider);
    // The box goes into the parent's layout, which the constructor created.
    parent->layout()->addWidget(box);
}

void SoundSettingsSheet::showLevels() {
    for (Row& row : rows_) {
        const double level = (_levels.*row.get)();
        const QString text = formatLevelPercent(level);
        row.percent->setText(text);
        row.slider->setAccessibleDescription(text);
        // A level set from outside moves the slider without reporting it again.
        const QSignalBlocker quiet(row.slider);
        // Sets the position only when it differs. The blocker keeps valueChanged, and with it
        // _update and onChanged, from firing in a loop.
        if (row.slider->value() != sliderPosition(level)) row.slider->setValue(sliderPosition(level));
    }
}

// Stores, redraws and then reports; a slider move reaches onChanged only through this path.
void SoundSettingsSheet::_update(const SoundLevels& levels) {
    _levels = levels;
    showLevels();
    if (onChanged_) onChanged_(_levels);
}

void showSoundSettingsSheet(QWidget* context, const SoundLevels& levels,
                            std::function<void(const SoundLevels&)> onChanged,
                            std::function<void(const QString&)> onPreview, std::function<void()> closed) {
    auto* sheet = new BottomSheet(QStringLiteral("Sounds"), context);
    sheet->setObjectName(QStringLiteral("soundSettingsBottomSheet"));
    // The sheet is given a fresh widget for the given levels and callbacks.
    sheet->setContent(new SoundSettingsSheet(levels, std::move(onChanged), std::move(onPreview)));
    // `closed` is moved into the present callback, which ignores the sheet's result.
    sheet->present([closed = std::move(closed)](const std::optional<QVariant>&) {
        if (closed) closed();
    });
}

}  // namespace pestrel
