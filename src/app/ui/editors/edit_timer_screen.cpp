/*
 * The create-or-edit form for a saved timer. The constructor seeds working values from the given
 * window or from defaults, then builds a scrolled column: name field, duration button and slider,
 * and selectable rows for mode, tick sound and alarm sound. Each row goes into rows_ with a
 * predicate, and refresh() recomputes everything visible (duration label, slider position, row
 * marks, whether Save acts) from the working values, so every edit path ends by calling it. Save
 * and Delete only call the caller's callbacks, and the dialogs hold the screen through a QPointer
 * so a late result after the screen is gone does nothing.
 */
#include "ui/editors/edit_timer_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

#include "toolkit/widgets/modal_dialog.h"
#include "toolkit/widgets/navigator.h"
#include "ui/editors/value_dialogs.h"
#include "ui/style/controls.h"
#include "ui/style/icons.h"
#include "ui/style/labels.h"
#include "ui/style/page_bar.h"
#include "ui/style/selection_border.h"
#include "ui/style/tap_card.h"
#include "ui/style/theme.h"
#include "ui/style/themed_dialog.h"

namespace pestrel {

namespace {

// duration_cast truncates toward zero, so 90.9 s gives 90 and -30.5 s gives -30.
std::int64_t wholeSeconds(Duration d) {
    return std::chrono::duration_cast<std::chrono::seconds>(d).count();
}

// Whole minutes of the maximum, held to 1..90: the default 24 h gives 90, and a 30 s maximum gives
// 1.
int maxMinutesOf(Duration maxDuration) {
    return static_cast<int>(std::clamp<std::int64_t>(wholeSeconds(maxDuration) / 60, 1, 90));
}

QLabel* heading(const QString& text) {
    auto* l = plainLabel(text);
    l->setObjectName(QStringLiteral("heading"));
    l->setStyleSheet(QStringLiteral("color: %1; font-weight: 600; padding-top: 8px;").arg(Theme::textSecondary.name()));
    return l;
}

// The tooltip doubles as the accessible name, so screen readers announce the same "Preview …"
// text.
QToolButton* previewButton(const QString& tooltip, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QStringLiteral("previewButton"));
    b->setToolTip(tooltip);
    b->setAccessibleName(tooltip);
    b->setAutoRaise(true);
    b->setIconSize(QSize(20, 20));
    b->setIcon(makeIcon(IconKind::play, Theme::textPrimary));
    return b;
}

// Rendered at the label's device pixel ratio so the 20 px mark stays sharp on high-DPI screens; 20
// matches the fixed size addRow gives the mark.
void setMark(QLabel* mark, IconKind kind, const QColor& color) {
    mark->setPixmap(iconPixmap(kind, color, 20, mark->devicePixelRatioF()));
}

}  // namespace

// Translated with this class's tr so the lookup uses the same context the QT_TRANSLATE_NOOP labels
// were marked with.
QString soundLabel(const std::array<SoundOption, 3>& options, const std::optional<std::string>& key) {
    for (const SoundOption& o : options) {
        if (key && *key == o.key) return EditTimerScreen::tr(o.label);
    }
    return EditTimerScreen::tr(options.front().label);
}

// A value outside the four cases falls through to an empty string.
QString modeTitle(FeedbackMode mode) {
    switch (mode) {
    case FeedbackMode::taunt: return EditTimerScreen::tr("Taunt");
    case FeedbackMode::encourage: return EditTimerScreen::tr("Encourage");
    case FeedbackMode::drill: return EditTimerScreen::tr("Drill Sergeant");
    case FeedbackMode::explicit_: return EditTimerScreen::tr("Explicit");
    }
    return {};
}

QString formatDurationLabel(Duration d) {
    return formatMinutesLabel(d);
}

// Negative or zero input also becomes 60 s, e.g. a typed "-3" (-180 s) becomes one minute; callers
// always pass a maximum of at least one minute.
Duration EditTimerScreen::clampDuration(Duration d, Duration maximum) {
    if (d < std::chrono::seconds(60)) return std::chrono::seconds(60);
    return std::min(d, maximum);
}

QString EditTimerScreen::seedDurationInput(Duration d) {
    return seedMinutesInput(d);
}

// Traces: "25" gives 25 min, "12:30" gives 750 s, and "-5:30" gives -5·60 + 30 = -270 s;
// clampDuration later lifts negatives to one minute.
std::optional<Duration> EditTimerScreen::parseDurationInput(const QString& input) {
    static const QRegularExpression integer(QStringLiteral("^\\s*[+-]?\\d+\\s*$"));
    // Beyond this many minutes the count of microseconds would not fit.
    constexpr std::int64_t kMaxMinutes = std::numeric_limits<std::int64_t>::max() / 60'000'000 - 1;
    const auto whole = [](const QString& part) -> std::optional<std::int64_t> {
        // The regex admits only an optional sign and digits with surrounding spaces, so "2.5", "1
        // 2" and "" are refused before toLongLong runs.
        if (!integer.match(part).hasMatch()) return std::nullopt;
        bool ok = false;
        const std::int64_t v = part.trimmed().toLongLong(&ok);
        if (!ok || v > kMaxMinutes || v < -kMaxMinutes) return std::nullopt;
        return v;
    };
    const QString text = input.trimmed();
    if (text.isEmpty()) return std::nullopt;
    if (text.contains(u':')) {
        // "1:2:3" splits into three parts and is refused; "12:" leaves an empty second part, which
        // fails the regex.
        const QStringList parts = text.split(u':');
        if (parts.size() != 2) return std::nullopt;
        const auto minutes = whole(parts[0]);
        const auto seconds = whole(parts[1]);
        // Seconds must be 0..59 and unsigned in effect: "12:60" and "12:-5" are refused, while the
        // minutes part may carry a sign.
        if (!minutes || !seconds || *seconds < 0 || *seconds > 59) return std::nullopt;
        return std::chrono::seconds(*minutes * 60 + *seconds);
    }
    const auto minutes = whole(text);
    if (!minutes) return std::nullopt;
    return std::chrono::minutes(*minutes);
}

// Members initialize in declaration order (args_, maxMinutes_, duration_, …), which lets duration_
// clamp against maxMinutes_. A new timer starts at 20 min, taunt, "clocktick" and "bell", the keys
// of the first tick and alarm options; a stored 2 h window with the default maximum shows as 90
// min.
EditTimerScreen::EditTimerScreen(EditTimerScreenArgs args, QWidget* parent)
    : QWidget(parent),
      args_(std::move(args)),
      maxMinutes_(maxMinutesOf(args_.maxDuration)),
      duration_(clampDuration(args_.window ? args_.window->duration : std::chrono::minutes(20),
                              std::chrono::minutes(maxMinutes_))),
      mode_(args_.window ? args_.window->mode : FeedbackMode::taunt),
      tickSound_(args_.window && args_.window->tickSound ? *args_.window->tickSound : "clocktick"),
      alarmSound_(args_.window && args_.window->alarmSound ? *args_.window->alarmSound : "bell") {
    setObjectName(QStringLiteral("editTimerScreen"));
    setAutoFillBackground(true);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(makePageBar(args_.window ? tr("Edit Timer") : tr("New Timer"), [this] {
        // Going back only pops the page; nothing is saved.
        if (Navigator* navigator = Navigator::of(this)) navigator->pop();
    }));

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(20, 8, 20, 20);
    column->setSpacing(6);

    auto* nameCaption = plainLabel(tr("Timer name"));
    nameCaption->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::textSecondary.name()));
    column->addWidget(nameCaption);
    // A new timer's name is stored as it stands, so its suggestion stays in the one language of stored names.
    nameField_ =
        new QLineEdit(args_.window ? QString::fromStdString(args_.window->name) : QStringLiteral("Focus Session"));
    nameField_->setObjectName(QStringLiteral("timerNameField"));
    nameField_->setAccessibleName(tr("Timer name"));
    // Refreshing on each keystroke enables or disables Save as the name becomes blank or not.
    connect(nameField_, &QLineEdit::textChanged, this, &EditTimerScreen::refresh);
    column->addWidget(nameField_);

    auto* durationRow = new QHBoxLayout;
    auto* durationHeading = heading(tr("Duration"));
    durationHeading->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::textMuted.name()));
    durationRow->addWidget(durationHeading);
    durationRow->addStretch(1);
    durationValue_ = new QPushButton;
    durationValue_->setObjectName(QStringLiteral("durationValue"));
    durationValue_->setFlat(true);
    durationValue_->setCursor(Qt::PointingHandCursor);
    durationValue_->setStyleSheet(
        QStringLiteral("QPushButton#durationValue { background: transparent; font-weight: 700;"
                       " font-size: 12pt; padding: 4px 8px; }"
                       "QPushButton#durationValue:hover { background: %1; }")
            .arg(Theme::surfaceRaised.name()));
    connect(durationValue_, &QPushButton::clicked, this, &EditTimerScreen::editDurationByKeyboard);
    durationRow->addWidget(durationValue_);
    column->addSpacing(8);
    column->addLayout(durationRow);

    slider_ = makeAccentSlider(1, maxMinutes_, 1, tr("Duration in minutes"));
    // The slider writes whole minutes, so moving it replaces a typed 12:30 with an exact minute
    // count such as 13:00.
    connect(slider_, &QSlider::valueChanged, this, [this](int minutes) {
        duration_ = std::chrono::minutes(minutes);
        refresh();
    });
    column->addWidget(slider_);

    column->addWidget(heading(tr("Mode")));
    for (FeedbackMode m : kFeedbackModes) column->addWidget(buildModeRow(m));
    column->addWidget(heading(tr("Tick sound")));
    for (const SoundOption& o : kTickOptions) column->addWidget(buildSoundRow(o, true));
    column->addWidget(heading(tr("Alarm")));
    for (const SoundOption& o : kAlarmOptions) column->addWidget(buildSoundRow(o, false));

    column->addSpacing(16);
    // Created without an action; refresh installs one only while canSave() holds.
    saveButton_ = new PrimaryButton(tr("Save"), {});
    saveButton_->setObjectName(QStringLiteral("saveButton"));
    saveButton_->setExpand(true);
    column->addWidget(saveButton_);
    if (args_.onDelete) {
        auto* del = new DestructiveButton(tr("Delete"), [this] { confirmDelete(); });
        del->setObjectName(QStringLiteral("deleteButton"));
        column->addSpacing(8);
        column->addWidget(del, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);

    auto* scroll = new QScrollArea;
    scroll->setWidget(body);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    root->addWidget(scroll, 1);
    // Fills the duration label, slider position, row marks and Save action before the page is
    // shown.
    refresh();
}

// The row closures are moved into the connections. A tap runs onTap and then refresh, so the new
// selection and every other row's mark update together. Mode rows put the mark after the text,
// sound rows before it.
QWidget* EditTimerScreen::addRow(const QString& objectName, const QString& label, const QString& previewTip,
                                 std::function<void()> onPreview, std::function<void()> onTap,
                                 std::function<bool()> selected, bool markOnlyWhenSelected) {
    auto* card = new TapCard(Theme::surface, 12);
    card->setObjectName(objectName);
    card->setAccessibleName(label);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(14, 4, 6, 4);
    row->setSpacing(10);
    auto* mark = plainLabel();
    mark->setFixedSize(20, 20);
    auto* text = plainLabel(label);
    if (markOnlyWhenSelected) {
        row->addWidget(text);
        row->addWidget(mark);
    } else {
        row->addWidget(mark);
        row->addWidget(text);
    }
    row->addStretch(1);
    auto* play = previewButton(previewTip, card);
    // Previewing plays only; it changes no selection and needs no refresh.
    connect(play, &QToolButton::clicked, this, [onPreview = std::move(onPreview)] { onPreview(); });
    row->addWidget(play);
    connect(card, &TapCard::clicked, this, [this, onTap = std::move(onTap)] {
        onTap();
        refresh();
    });
    auto* border = new SelectionBorder(card, false, 12);
    rows_.push_back(Row{card, border, mark, std::move(selected), markOnlyWhenSelected});
    return border;
}

QWidget* EditTimerScreen::buildModeRow(FeedbackMode mode) {
    const QString label = modeTitle(mode);
    return addRow(
        QStringLiteral("modeRow_") + QString::fromUtf8(feedbackModeName(mode)), label, tr("Preview %1").arg(label),
        [this, mode] {
            if (args_.onPreviewPhrase) args_.onPreviewPhrase(mode);
        },
        [this, mode] { mode_ = mode; }, [this, mode] { return mode_ == mode; }, true);
}

QWidget* EditTimerScreen::buildSoundRow(const SoundOption& option, bool tick) {
    const QString label = tr(option.label);
    // Copied into std::string so the closures own the key and asset rather than pointing into the
    // option.
    const std::string key = option.key;
    const std::string asset = option.asset;
    return addRow(
        QString::fromLatin1(tick ? "tickRow_" : "alarmRow_") + QString::fromStdString(key), label,
        tr("Preview %1").arg(label),
        [this, asset] {
            if (args_.onPreviewSound) args_.onPreviewSound(asset);
        },
        [this, key, tick] { (tick ? tickSound_ : alarmSound_) = key; },
        [this, key, tick] { return (tick ? tickSound_ : alarmSound_) == key; }, false);
}

void EditTimerScreen::refresh() {
    const QString label = formatDurationLabel(duration_);
    durationValue_->setText(label);
    durationValue_->setAccessibleName(tr("Duration, %1. Tap to set exact value.").arg(label));
    {
        // Without the blocker, setValue would emit valueChanged, and its handler would overwrite
        // duration_ with whole minutes and refresh again; a typed 750 s would then become 12:00.
        // With it, 750 s just positions the slider at 12.
        const QSignalBlocker quiet(slider_);
        // Held to the slider's range 1..maxMinutes_.
        slider_->setValue(static_cast<int>(std::clamp<std::int64_t>(wholeSeconds(duration_) / 60, 1, maxMinutes_)));
    }
    // Each row asks its own predicate, so exactly the rows matching the current mode and sounds
    // show as selected.
    for (const Row& r : rows_) {
        const bool on = r.selected();
        r.card->setSelectedState(on);
        r.border->setSelected(on);
        if (on) {
            setMark(r.mark, IconKind::checkCircle, Theme::accent);
        } else if (r.markOnlyWhenSelected) {
            r.mark->clear();
        } else {
            setMark(r.mark, IconKind::circle, Theme::textMuted);
        }
    }
    // An empty function is installed when the name is blank, so pressing Save then calls nothing.
    saveButton_->setOnPressed(canSave() ? std::function<void()>([this] { save(); }) : std::function<void()>());
}

bool EditTimerScreen::canSave() const {
    return !nameField_->text().trimmed().isEmpty();
}

void EditTimerScreen::save() {
    const QString name = nameField_->text().trimmed();
    // Rechecked here because save() is public and can be called without going through the button.
    if (name.isEmpty() || !args_.onSave) return;
    args_.onSave(makeFocusWindow({name.toStdString(), duration_, mode_, tickSound_, alarmSound_}));
}

// Typed duration entry. The field is seeded with the current value and preselected, so typing
// replaces it.
void EditTimerScreen::editDurationByKeyboard() {
    auto* dialog = themedDialog(tr("Set duration"), this);
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* field = new QLineEdit(seedDurationInput(duration_));
    field->setObjectName(QStringLiteral("valueField"));
    field->setAccessibleName(tr("Duration"));
    field->setPlaceholderText(tr("e.g. 25 or 12:30"));
    field->selectAll();
    auto* error = plainLabel();
    error->setObjectName(QStringLiteral("errorLine"));
    error->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::danger.name()));
    error->hide();
    layout->addWidget(field);
    layout->addWidget(error);
    dialog->setContent(content);
    dialog->addButton(tr("Cancel"), QVariant());
    // Set closes the dialog only on parsable input; otherwise it shows the error line and leaves
    // the dialog open for another try.
    const auto set = [dialog, field, error] {
        if (const auto d = parseDurationInput(field->text())) {
            // The result is carried as a count of Duration ticks and rebuilt with Duration(...)
            // below, so both sides use the same unit.
            dialog->finishWith(QVariant::fromValue<qint64>(d->count()));
            return;
        }
        error->setText(tr("Enter minutes (e.g. 25) or mm:ss (e.g. 12:30)"));
        error->show();
    };
    dialog->addActionButton(tr("Set"), set, ModalDialog::ButtonRole::primary);
    QPointer<EditTimerScreen> self(this);
    dialog->present([self](std::optional<QVariant> result) {
        // Cancel finishes with an invalid QVariant, which is ignored here, as is a result arriving
        // after the screen was destroyed.
        if (!self || !result || !result->isValid()) return;
        // A typed 0 becomes one minute, and a typed 500 with the default maximum becomes 90
        // minutes.
        self->duration_ = clampDuration(Duration(result->toLongLong()), std::chrono::minutes(self->maxMinutes_));
        self->refresh();
    });
    field->setFocus();
}

void EditTimerScreen::confirmDelete() {
    auto* dialog = themedDialog(tr("Delete timer?"), this);
    dialog->setMessage(tr("This cannot be undone."));
    // Cancel finishes with false and Delete with true; only a true result reaches onDelete.
    dialog->addButton(tr("Cancel"), false);
    dialog->addButton(tr("Delete"), true, ModalDialog::ButtonRole::destructive);
    QPointer<EditTimerScreen> self(this);
    dialog->present([self](std::optional<QVariant> result) {
        if (self && result && result->toBool() && self->args_.onDelete) self->args_.onDelete();
    });
}

}  // namespace pestrel
