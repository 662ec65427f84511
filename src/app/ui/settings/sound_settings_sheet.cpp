/*
 * Builds the sound-level widget: one row per level, each with a label, an optional preview button,
 * a percentage label and a slider of kSliderSteps positions. Moving a slider builds a
 * SoundLevels::Changes with only that row's field set, hands it to copyWith, and update() stores
 * the result, redraws every row through showLevels() and reports it through onChanged_.
 * showLevels() blocks slider signals while it sets positions, so showing a level never reports it
 * again. An accessibility factory, installed once, makes marked sliders read and accept whole
 * percentages, and showSoundSettingsSheet puts the widget, with an optional extra section, into a
 * BottomSheet.
 */
#include "ui/settings/sound_settings_sheet.h"

#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include "toolkit/widgets/bottom_sheet.h"
#include "ui/style/icons.h"
#include "ui/style/labels.h"
#include "ui/style/theme.h"

namespace pestrel {

// Levels that are not finite show as "0%". The level is not clamped, so 1.5 gives "150%". The
// "%1%" text is translatable, so a language can place the sign itself.
QString formatLevelPercent(double level) {
    if (!std::isfinite(level)) level = 0;
    //: A volume in percent
    return SoundSettingsSheet::tr("%1%").arg(static_cast<long long>(std::llround(level * 100)));
}

namespace {

// Maps a level to a slider position: 0.806 gives 8060, -0.2 gives 0 and 1.3 gives 10000. The
// finite check comes first because clamp would pass NaN straight through to lround.
int sliderPosition(double level) {
    if (!std::isfinite(level)) level = 0;
    return static_cast<int>(std::lround(std::clamp(level, 0.0, 1.0) * SoundSettingsSheet::kSliderSteps));
}

// A volume slider moves in fine steps, but assistive technology hears whole percentages: the value 0 to 100,
// its text as the sheet shows it ("81%").
const char* const kPercentSlider = "pestrelPercentSlider";

// Accessible interface for a slider marked with kPercentSlider: it turns raw positions into 0 to
// 100 and back, so a screen reader hears "81" instead of "8060".
class PercentSliderAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit PercentSliderAccessible(QSlider* slider) : QAccessibleWidget(slider, QAccessible::Slider) {}

    // Hands out the value interface so assistive technology can read and set the value; every
    // other interface type comes from the widget base.
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ValueInterface ? static_cast<QAccessibleValueInterface*>(this)
                                                   : QAccessibleWidget::interface_cast(type);
    }
    // The spoken value text is built by the same formatter as the visible percentage label, so the
    // two always agree.
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return formatLevelPercent(level());
        return QAccessibleWidget::text(t);
    }
    // Position 8060 gives level 0.806, which rounds to 81.
    QVariant currentValue() const override { return static_cast<int>(std::lround(level() * 100)); }
    // 81 gives 0.81 and then position 8100; values above 100 are clamped to the full range.
    // setValue emits valueChanged, so a change made here is reported just like a drag.
    void setCurrentValue(const QVariant& value) override { slider()->setValue(sliderPosition(value.toDouble() / 100)); }
    QVariant maximumValue() const override { return 100; }
    QVariant minimumValue() const override { return 0; }
    // One percent, matching the slider's single step of kSliderSteps / 100 positions.
    QVariant minimumStepSize() const override { return 1; }

private:
    QSlider* slider() const { return static_cast<QSlider*>(widget()); }
    double level() const { return static_cast<double>(slider()->value()) / SoundSettingsSheet::kSliderSteps; }
};

// Factory Qt asks when it needs an accessible interface. It returns null for anything but a
// QSlider carrying the kPercentSlider property, which leaves every other object to Qt's own
// interfaces.
QAccessibleInterface* percentSliderAccessible(const QString& className, QObject* object) {
    if (className != QLatin1String("QSlider") || !object->property(kPercentSlider).toBool()) return nullptr;
    return new PercentSliderAccessible(static_cast<QSlider*>(object));
}

}  // namespace

// rows_ is filled before any row is built. Each row pairs a getter on SoundLevels with the
// matching optional field of Changes. The row with an empty channel (Master) gets no preview
// button.
SoundSettingsSheet::SoundSettingsSheet(SoundLevels levels, std::function<void(const SoundLevels&)> onChanged,
                                       std::function<void(const QString&)> onPreview, QWidget* parent)
    : QWidget(parent), levels_(levels), onChanged_(std::move(onChanged)), onPreview_(std::move(onPreview)) {
    setObjectName(QStringLiteral("soundSettingsSheet"));
    rows_ = {
        {tr("Master"), &SoundLevels::master, &SoundLevels::Changes::master, {}},
        {tr("Ticking"), &SoundLevels::tick, &SoundLevels::Changes::tick, QStringLiteral("tick")},
        {tr("Alarm"), &SoundLevels::alarm, &SoundLevels::Changes::alarm, QStringLiteral("alarm")},
        {tr("Voice phrases"), &SoundLevels::voice, &SoundLevels::Changes::voice, QStringLiteral("voice")},
        {tr("Attention sounds"), &SoundLevels::sfx, &SoundLevels::Changes::sfx, QStringLiteral("sfx")},
    };
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    auto* heading = textLabel(tr("Sounds"), Theme::textPrimary, 16, QFont::DemiBold);
    heading->setAccessibleName(heading->text());
    layout->addWidget(heading);
    // buildRow adds each row box through parent->layout(), so the layout must already be set on
    // this widget.
    for (Row& row : rows_) buildRow(row, this);
    // The stretch must stay last: addSection inserts above it by index.
    layout->addStretch(1);
    // Sets the first positions with signals blocked, so building the sheet does not call
    // onChanged.
    showLevels();
}

void SoundSettingsSheet::buildRow(Row& row, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* line = new QHBoxLayout;
    line->setSpacing(6);
    line->addWidget(textLabel(row.label, Theme::textPrimary, 12, QFont::Medium));
    if (!row.channel.isEmpty()) {
        auto* preview = new QToolButton(box);
        preview->setObjectName(QStringLiteral("preview_") + row.channel);
        preview->setAccessibleName(tr("Preview %1").arg(row.label));
        preview->setToolTip(tr("Preview"));
        preview->setAutoRaise(true);
        preview->setIcon(makeIcon(IconKind::playCircle, Theme::accent));
        preview->setIconSize(QSize(20, 20));
        preview->setFocusPolicy(Qt::StrongFocus);
        // Copies the channel key into the lambda, so a click does not read from rows_.
        connect(preview, &QToolButton::clicked, this, [this, channel = row.channel] {
            if (onPreview_) onPreview_(channel);
        });
        line->addWidget(preview);
    }
    line->addStretch(1);
    row.percent = textLabel({}, Theme::textSecondary, 12, QFont::Normal);
    // Reserves room for the widest text, "100%" as formatted, so the label's right edge stays put
    // as the value changes.
    row.percent->setMinimumWidth(row.percent->fontMetrics().horizontalAdvance(formatLevelPercent(1.0)));
    row.percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    line->addWidget(row.percent);
    column->addLayout(line);

    // A function-local static runs its initialiser once per process, on the first row any sheet
    // builds, and before any marked slider exists, so every marked slider gets the percent
    // interface.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(percentSliderAccessible);
        return true;
    }();
    (void)factoryInstalled;
    row.slider = new QSlider(Qt::Horizontal, box);
    // This property is what percentSliderAccessible looks for.
    row.slider->setProperty(kPercentSlider, true);
    // Gives names such as "slider_master" or "slider_tick".
    row.slider->setObjectName(QStringLiteral("slider_") +
                              (row.channel.isEmpty() ? QStringLiteral("master") : row.channel));
    row.slider->setAccessibleName(tr("%1 volume").arg(row.label));
    row.slider->setRange(0, kSliderSteps);
    // One arrow key moves 1% (100 positions); Page Up or Page Down moves 10%.
    row.slider->setSingleStep(kSliderSteps / 100);
    row.slider->setPageStep(kSliderSteps / 10);
    row.slider->setFocusPolicy(Qt::StrongFocus);
    // Copies the member pointer, so the lambda does not hold a reference into rows_.
    const auto set = row.set;
    connect(row.slider, &QSlider::valueChanged, this, [this, set](int position) {
        SoundLevels::Changes changes;
        // For example, position 8060 sets only this row's field, to 0.806; copyWith receives no
        // value for the other fields.
        changes.*set = static_cast<double>(position) / kSliderSteps;
        update(levels_.copyWith(changes));
    });
    column->addWidget(row.slider);
    parent->layout()->addWidget(box);
}

// The static_cast relies on the layout being the QVBoxLayout the constructor set; count() - 1 is
// the index of the closing stretch.
void SoundSettingsSheet::addSection(QWidget* section) {
    auto* column = static_cast<QVBoxLayout*>(layout());
    // Above the closing stretch, so the sheet stays packed at the top.
    column->insertWidget(column->count() - 1, section);
}

void SoundSettingsSheet::showLevels() {
    for (Row& row : rows_) {
        const double level = (levels_.*row.get)();
        const QString text = formatLevelPercent(level);
        row.percent->setText(text);
        row.slider->setAccessibleDescription(text);
        // A level set from outside moves the slider without reporting it again.
        const QSignalBlocker quiet(row.slider);
        // Sets the position only when it differs. With signals blocked, this cannot trigger
        // valueChanged, then update, then onChanged in a loop.
        if (row.slider->value() != sliderPosition(level)) row.slider->setValue(sliderPosition(level));
    }
}

// Serves both the slider lambdas and outside callers, so a level set from outside is reported
// through onChanged too.
void SoundSettingsSheet::update(const SoundLevels& levels) {
    levels_ = levels;
    showLevels();
    if (onChanged_) onChanged_(levels_);
}

void showSoundSettingsSheet(QWidget* context, const SoundLevels& levels,
                            std::function<void(const SoundLevels&)> onChanged,
                            std::function<void(const QString&)> onPreview, std::function<void()> closed,
                            QWidget* below) {
    auto* sheet = new BottomSheet(SoundSettingsSheet::tr("Sounds"), context);
    sheet->setObjectName(QStringLiteral("soundSettingsBottomSheet"));
    // `below` is inserted before the content is handed to the sheet, so it appears under the
    // sliders from the first layout.
    auto* sounds = new SoundSettingsSheet(levels, std::move(onChanged), std::move(onPreview));
    if (below) sounds->addSection(below);
    sheet->setContent(sounds);
    // `closed` is moved into the present callback, which ignores the sheet's result value.
    sheet->present([closed = std::move(closed)](const std::optional<QVariant>&) {
        if (closed) closed();
    });
}

}  // namespace pestrel
