#pragma once

// The main screen's value-entry dialogs: a duration picker and a count picker, each with a slider for quick
// changes and, on a tap of the large value, a keyboard prompt for an exact entry. Each reports its result once
// when it closes, or nothing when it is cancelled or dismissed (a click outside, Escape).

#include <QString>

#include <functional>
#include <optional>

#include "engine/models.h"

class QSlider;
class QWidget;

namespace pestrel {

// Whole minutes and remaining seconds of `d`: "25 min" when the seconds are 0, otherwise "12:30".
QString formatMinutesLabel(Duration d);

// The text the keyboard prompt is prefilled with: "25" for whole minutes, otherwise "12:30".
QString seedMinutesInput(Duration d);

// Minutes ("25", "12.5", "1e1") or mm:ss ("12:30", "1:5"), blanks around allowed, in whole seconds. Nothing for
// an empty, negative or malformed text, seconds outside 0..59, or a value too large to hold.
std::optional<Duration> parseDurationInput(const QString& input);

// A whole decimal number with an optional sign and blanks around it, clamped to 1..20; nothing when the text is
// not such a number.
std::optional<int> parseCountInput(const QString& text);

using DurationResult = std::function<void(std::optional<Duration>)>;
using CountResult = std::function<void(std::optional<int>)>;

// The duration picker over `parent`: `title`, the working value (initially `initial`, unclamped) as a minutes
// label that opens the keyboard prompt, and a slider of whole minutes from `minMinutes` to `maxMinutes`.
void pickDurationDialog(QWidget* parent, Duration initial, int maxMinutes, int minMinutes, const QString& title,
                        DurationResult done);

// "Enter duration": a text field prefilled with `current`; "Set" accepts a parsed value above 0, in whole
// seconds clamped to minMinutes..maxMinutes minutes, and otherwise shows an error that the next edit clears.
void promptKeyboardDuration(QWidget* parent, Duration current, int minMinutes, int maxMinutes, DurationResult done);

// "Number of focus windows": the working count (clamped to 1..20), a slider 1..20 and a keyboard prompt.
void pickIntDialog(QWidget* parent, int current, CountResult done);

// "Enter a value": a text field prefilled with `current`; "Set" closes with the number clamped to 1..20, or
// with nothing when the text is not a whole number.
void promptKeyboardInt(QWidget* parent, int current, CountResult done);

// The amber slider of the value dialogs and editors, in whole steps.
QSlider* makeAccentSlider(int minimum, int maximum, int value, const QString& accessibleName);

}  // namespace pestrel
