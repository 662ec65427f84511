/*
 * Provides value pickers for durations and counts, and the text parsing behind their keyboard
 * entry. Each picker is a themed dialog with a large value button over a slider; the button opens
 * a keyboard prompt. A shared working value links the slider, the prompt's answer and Save. Save
 * and Set finish with a value and Cancel with an invalid QVariant; hasValue turns both Cancel and
 * dismissal into no value for the caller. Durations travel as the tick count of Duration and are
 * read back into a Duration.
 */
#include "ui/editors/value_dialogs.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

#include "toolkit/widgets/modal_dialog.h"
#include "ui/style/labels.h"
#include "ui/style/theme.h"
#include "ui/style/themed_dialog.h"

namespace pestrel {

namespace {

// Range for the focus window count, used by both the slider and typed counts.
constexpr int kMinCount = 1;
constexpr int kMaxCount = 20;
// The largest number of seconds a duration can hold.
constexpr std::int64_t kMaxSeconds = std::numeric_limits<std::int64_t>::max() / 1'000'000;

std::int64_t wholeSeconds(Duration d) {
    return std::chrono::duration_cast<std::chrono::seconds>(d).count();
}

// A whole decimal number with an optional sign, blanks around it allowed.
std::optional<std::int64_t> parseWhole(const QString& text, bool* tooLarge = nullptr) {
    static const QRegularExpression whole(QStringLiteral("^\\s*([+-]?)(\\d+)\\s*$"));
    const auto m = whole.match(text);
    if (!m.hasMatch()) return std::nullopt;
    bool ok = false;
    // Digit strings beyond the int64 range fail to convert; that case is reported through
    // tooLarge, separately from text that is not a number.
    const std::int64_t magnitude = m.captured(2).toLongLong(&ok);
    if (!ok) {
        if (tooLarge) *tooLarge = true;
        return std::nullopt;
    }
    // The sign is applied after the digits are parsed, so "-0" gives 0 and "+7" gives 7.
    return m.captured(1) == QLatin1String("-") ? -magnitude : magnitude;
}

// The large tappable value of a picker.
QPushButton* makeValueButton(const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QStringLiteral("valueButton"));
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setFont(pixelSizedFont(b->font(), 22, QFont::DemiBold));
    b->setStyleSheet(QStringLiteral("QPushButton#valueButton { background: transparent; color: %1; font-size: 22px;"
                                    " padding: 4px 8px; }"
                                    "QPushButton#valueButton:hover { background: %2; }")
                         .arg(Theme::textPrimary.name(), Theme::surfaceRaised.name()));
    return b;
}

// Keeps the accessible name equal to the shown value, so screen readers read the value itself.
void setValueText(QPushButton* button, const QString& text) {
    button->setText(text);
    button->setAccessibleName(text);
    button->setToolTip(QCoreApplication::translate("pestrel::ValueDialogs", "Tap to type a value"));
}

QWidget* column(std::initializer_list<QWidget*> children) {
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    for (QWidget* c : children) layout->addWidget(c);
    return content;
}

QLineEdit* makeField(const QString& text, const QString& accessibleName) {
    auto* field = new QLineEdit(text);
    field->setObjectName(QStringLiteral("valueField"));
    field->setAccessibleName(accessibleName);
    // The whole seed starts selected, so typing replaces it.
    field->selectAll();
    return field;
}

// A result of "Cancel" (an empty value) counts as none, like a dismissal.
bool hasValue(const std::optional<QVariant>& result) {
    return result && result->isValid();
}

}  // namespace

QString formatMinutesLabel(Duration d) {
    const std::int64_t total = wholeSeconds(d);
    const std::int64_t m = total / 60;
    const std::int64_t s = total % 60;
    // Whole minutes go through the plural-aware translation and anything else prints as m:ss: 120
    // seconds gives "2 min" and 750 seconds gives "12:30".
    if (s == 0) return QCoreApplication::translate("pestrel::ValueDialogs", "%n min", nullptr, int(m));
    // C++ division keeps the sign on both parts, so -90 seconds gives m -1 and s -30; only the
    // minutes print a sign, giving "-1:30".
    return QString::number(m) + u':' + QStringLiteral("%1").arg(std::abs(s), 2, 10, QLatin1Char('0'));
}

QString seedMinutesInput(Duration d) {
    const std::int64_t total = wholeSeconds(d);
    // A bare minute count is used when there are no leftover seconds, so 1500 seconds seeds "25"
    // and 750 seconds seeds "12:30"; both forms parse back through parseDurationInput.
    if (total % 60 == 0) return QString::number(total / 60);
    return formatMinutesLabel(d);
}

std::optional<Duration> parseDurationInput(const QString& input) {
    const QString text = input.trimmed();
    if (text.isEmpty()) return std::nullopt;
    if (text.contains(u':')) {
        const QStringList parts = text.split(u':');
        // Exactly one colon is allowed, so "1:2:3" is rejected.
        if (parts.size() != 2) return std::nullopt;
        const auto minutes = parseWhole(parts[0]);
        const auto seconds = parseWhole(parts[1]);
        // Each side may carry blanks or a plus sign, but negative parts and seconds above 59 are
        // rejected: "12:60" fails and "12:05" gives 725 seconds.
        if (!minutes || !seconds || *minutes < 0 || *seconds < 0 || *seconds > 59) return std::nullopt;
        // The minutes bound keeps minutes times 60 plus up to 59 seconds within kMaxSeconds, so
        // the sum below cannot overflow.
        if (*minutes > (kMaxSeconds - 59) / 60) return std::nullopt;
        return std::chrono::seconds(*minutes * 60 + *seconds);
    }
    // Plain numbers may be decimal or use an exponent, such as "25", "1.5", ".5" or "1e1"; only
    // the ends were trimmed, so "2 5" fails.
    static const QRegularExpression decimal(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (!decimal.match(text).hasMatch()) return std::nullopt;
    const double minutes = text.toDouble();
    if (!std::isfinite(minutes) || minutes < 0) return std::nullopt;
    // Fractions of a minute round to the nearest second: 1.5 gives 90 seconds and 0.01 gives 1
    // second.
    const double seconds = std::round(minutes * 60);
    // Values that would reach kMaxSeconds are rejected before the conversion to an integer.
    if (seconds >= static_cast<double>(kMaxSeconds)) return std::nullopt;
    return std::chrono::seconds(static_cast<std::int64_t>(seconds));
}

std::optional<int> parseCountInput(const QString& text) {
    bool tooLarge = false;
    const auto n = parseWhole(text, &tooLarge);
    if (tooLarge) {
        // Too many digits for a number: still a whole number, beyond either end of the range.
        return text.trimmed().startsWith(u'-') ? kMinCount : kMaxCount;
    }
    if (!n) return std::nullopt;
    // Parsable values are clamped into 1..20, so "0" gives 1 and "25" gives 20; text that is not a
    // whole number gives no value.
    return static_cast<int>(std::clamp<std::int64_t>(*n, kMinCount, kMaxCount));
}

QSlider* makeAccentSlider(int minimum, int maximum, int value, const QString& accessibleName) {
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setObjectName(QStringLiteral("valueSlider"));
    slider->setAccessibleName(accessibleName);
    slider->setRange(minimum, maximum);
    slider->setSingleStep(1);
    // A page step of 1 makes groove clicks and Page keys move one unit, like the arrow keys.
    slider->setPageStep(1);
    slider->setValue(value);
    slider->setMinimumWidth(260);
    slider->setStyleSheet(
        QStringLiteral("QSlider::groove:horizontal { height: 4px; background: %1; border-radius: 2px; }"
                       "QSlider::sub-page:horizontal { background: %2; border-radius: 2px; }"
                       "QSlider::handle:horizontal { background: %2; width: 18px; height: 18px; margin: -7px 0; "
                       "border-radius: 9px; }"
                       "QSlider::handle:horizontal:focus { border: 2px solid %3; }")
            .arg(Theme::outline.name(), Theme::accent.name(), Theme::textPrimary.name()));
    return slider;
}

void pickDurationDialog(QWidget* parent, Duration initial, int maxMinutes, int minMinutes, const QString& title,
                        DurationResult done) {
    auto* dialog = themedDialog(title, parent);
    // The working duration is shared by the slider handler, the keyboard answer and Save, so Save
    // returns whichever was set last.
    auto working = std::make_shared<Duration>(initial);
    auto* value = makeValueButton(QString(), dialog);
    setValueText(value, formatMinutesLabel(initial));
    // The thumb shows the working duration in whole minutes kept inside the slider range, so a
    // typed 12:30 puts it at 12.
    const auto thumbFor = [minMinutes, maxMinutes](Duration d) {
        return static_cast<int>(std::clamp<std::int64_t>(wholeSeconds(d) / 60, minMinutes, maxMinutes));
    };
    QSlider* slider = makeAccentSlider(minMinutes, maxMinutes, thumbFor(initial), title);
    // Moving the slider sets whole minutes, which drops any seconds a typed value had.
    QObject::connect(slider, &QSlider::valueChanged, dialog, [working, value](int minutes) {
        *working = std::chrono::minutes(minutes);
        setValueText(value, formatMinutesLabel(*working));
    });
    QObject::connect(value, &QPushButton::clicked, dialog, [=] {
        promptKeyboardDuration(dialog, *working, minMinutes, maxMinutes, [=](std::optional<Duration> typed) {
            if (!typed) return;
            *working = *typed;
            setValueText(value, formatMinutesLabel(*working));
            // Signals are blocked while the thumb follows a typed value; otherwise valueChanged
            // would round the working duration back to whole minutes.
            const QSignalBlocker quiet(slider);
            slider->setValue(thumbFor(*working));
        });
    });
    dialog->setContent(column({value, slider}));
    dialog->addButton(QCoreApplication::translate("pestrel::ValueDialogs", "Cancel"), QVariant());
    // Save sends the Duration tick count as a qint64, which the present callback turns back into
    // the same Duration.
    dialog->addActionButton(
        QCoreApplication::translate("pestrel::ValueDialogs", "Save"),
        [dialog, working] { dialog->finishWith(QVariant::fromValue<qint64>(working->count())); },
        ModalDialog::ButtonRole::primary);
    dialog->present([done = std::move(done)](std::optional<QVariant> result) {
        done(hasValue(result) ? std::optional<Duration>(Duration(result->toLongLong())) : std::nullopt);
    });
}

void promptKeyboardDuration(QWidget* parent, Duration current, int minMinutes, int maxMinutes, DurationResult done) {
    auto* dialog = themedDialog(QCoreApplication::translate("pestrel::ValueDialogs", "Enter duration"), parent);
    auto* field =
        makeField(seedMinutesInput(current), QCoreApplication::translate("pestrel::ValueDialogs", "Duration"));
    const QString help =
        QCoreApplication::translate("pestrel::ValueDialogs", "Minutes (e.g. 25) or mm:ss (e.g. 12:30)");
    auto* note = plainLabel(help);
    note->setObjectName(QStringLiteral("helpLine"));
    note->setWordWrap(true);
    // Any edit restores the normal help text and style after an error message.
    QObject::connect(field, &QLineEdit::textChanged, note, [note, help] {
        note->setText(help);
        note->setStyleSheet({});
    });
    dialog->setContent(column({field, note}));
    dialog->addButton(QCoreApplication::translate("pestrel::ValueDialogs", "Cancel"), QVariant());
    const auto set = [=] {
        const std::optional<Duration> d = parseDurationInput(field->text());
        // Only a positive parse is accepted, and it is clamped to the minute range in seconds:
        // with limits 1 and 90, "120" gives 5400 seconds and "0:20" gives 60 seconds.
        if (d && *d > Duration::zero()) {
            const std::int64_t s = std::clamp<std::int64_t>(wholeSeconds(*d), std::int64_t{minMinutes} * 60,
                                                            std::int64_t{maxMinutes} * 60);
            dialog->finishWith(QVariant::fromValue<qint64>(Duration(std::chrono::seconds(s)).count()));
            return;
        }
        // On bad input finishWith is not called; the note turns into an error in the danger colour
        // and the field stays for another try.
        note->setText(
            QCoreApplication::translate("pestrel::ValueDialogs", "Enter minutes (e.g. 25) or mm:ss (e.g. 12:30)"));
        note->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::danger.name()));
    };
    dialog->addActionButton(QCoreApplication::translate("pestrel::ValueDialogs", "Set"), set,
                            ModalDialog::ButtonRole::primary);
    dialog->present([done = std::move(done)](std::optional<QVariant> result) {
        done(hasValue(result) ? std::optional<Duration>(Duration(result->toLongLong())) : std::nullopt);
    });
    field->setFocus();
}

void pickIntDialog(QWidget* parent, int current, CountResult done) {
    auto* dialog =
        themedDialog(QCoreApplication::translate("pestrel::ValueDialogs", "Number of focus windows"), parent);
    // An out-of-range current value starts clamped, so 0 shows 1 and 30 shows 20.
    auto working = std::make_shared<int>(std::clamp(current, kMinCount, kMaxCount));
    auto* value = makeValueButton(QString(), dialog);
    setValueText(value, QString::number(*working));
    QSlider* slider = makeAccentSlider(kMinCount, kMaxCount, *working,
                                       QCoreApplication::translate("pestrel::ValueDialogs", "Number of focus windows"));
    QObject::connect(slider, &QSlider::valueChanged, dialog, [working, value](int n) {
        *working = n;
        setValueText(value, QString::number(n));
    });
    QObject::connect(value, &QPushButton::clicked, dialog, [=] {
        promptKeyboardInt(dialog, *working, [=](std::optional<int> typed) {
            if (!typed) return;
            *working = *typed;
            setValueText(value, QString::number(*working));
            // As in pickDurationDialog, the thumb follows a typed value without running the slider
            // handler again.
            const QSignalBlocker quiet(slider);
            slider->setValue(*working);
        });
    });
    dialog->setContent(column({value, slider}));
    dialog->addButton(QCoreApplication::translate("pestrel::ValueDialogs", "Cancel"), QVariant());
    dialog->addActionButton(
        QCoreApplication::translate("pestrel::ValueDialogs", "Save"),
        [dialog, working] { dialog->finishWith(*working); }, ModalDialog::ButtonRole::primary);
    dialog->present([done = std::move(done)](std::optional<QVariant> result) {
        done(hasValue(result) ? std::optional<int>(result->toInt()) : std::nullopt);
    });
}

void promptKeyboardInt(QWidget* parent, int current, CountResult done) {
    auto* dialog = themedDialog(QCoreApplication::translate("pestrel::ValueDialogs", "Enter a value"), parent);
    auto* field = makeField(QString::number(current), QCoreApplication::translate("pestrel::ValueDialogs", "Value"));
    // The hint asks the input method for digits; parseCountInput still checks whatever text
    // arrives.
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    dialog->setContent(column({field}));
    dialog->addButton(QCoreApplication::translate("pestrel::ValueDialogs", "Cancel"), QVariant());
    const auto set = [dialog, field] {
        const std::optional<int> n = parseCountInput(field->text());
        // Unlike the duration prompt, Set calls finishWith in both cases: text that is not a whole
        // number finishes with an invalid QVariant, which reaches done as no value, like Cancel.
        dialog->finishWith(n ? QVariant(*n) : QVariant());
    };
    dialog->addActionButton(QCoreApplication::translate("pestrel::ValueDialogs", "Set"), set,
                            ModalDialog::ButtonRole::primary);
    dialog->present([done = std::move(done)](std::optional<QVariant> result) {
        done(hasValue(result) ? std::optional<int>(result->toInt()) : std::nullopt);
    });
    field->setFocus();
}

}  // namespace pestrel
