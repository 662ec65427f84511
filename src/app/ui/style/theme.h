#pragma once

// What every screen shares: the dark palette, the per-mode look, the keyboard focus ring, the motion rule, the
// countdown text style and the shared controls. The controls keep no state of their own: enabled follows from
// whether an action is given, focused from the keyboard focus, selected from the field.

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QLabel>
#include <QMargins>
#include <QPalette>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>
#include <utility>
#include <vector>

#include "engine/models.h"
#include "ui/style/icons.h"

class QPainter;
class QVariantAnimation;

namespace pestrel {

class ModalDialog;

// One edge line of a control, drawn on the inside of the control's edge. Width 0 draws nothing.
struct BorderSide {
    QColor color = Qt::transparent;
    int width = 0;
    friend bool operator==(const BorderSide&, const BorderSide&) = default;
};

// The palette, the per-mode look and the shared rules.
struct Theme final {
    Theme() = delete;

    static inline const QColor background{0x0E, 0x11, 0x16};
    static inline const QColor surface{0x17, 0x1B, 0x22};
    static inline const QColor surfaceRaised{0x1E, 0x24, 0x2E};
    static inline const QColor outline{0x2A, 0x31, 0x40};
    static inline const QColor textPrimary{0xF2, 0xF4, 0xF7};
    static inline const QColor textSecondary{0x9A, 0xA4, 0xB2};
    static inline const QColor textMuted{0x6B, 0x76, 0x86};
    static inline const QColor accent{0xFF, 0xB0, 0x2E};
    static inline const QColor onAccent{0x1A, 0x12, 0x05};
    static inline const QColor danger{0xE5, 0x48, 0x4D};
    static inline const QColor positive{0x3D, 0xDC, 0x84};
    static inline const QColor negative{0xFF, 0x5D, 0x5D};

    // The application style sheet (tooltips, menus, dialogs, text fields, tool and push buttons, scroll bars) in
    // the palette above.
    static QString styleSheet();
    // The application palette: the colours above for every role, muted text when disabled.
    static QPalette palette();

    // The mode's colour.
    static QColor modeColor(FeedbackMode mode);
    // The mode's badge label, in capitals.
    static QString modeLabel(FeedbackMode mode);
    // The family name the mode's typeface declares (the screens' names for it are aliases; see ui/fonts.h).
    static QString modeFamily(FeedbackMode mode);

    // The edge of `control` as its interaction state wants it: a 2-pixel accent ring while it has keyboard focus,
    // otherwise `restSide`.
    static BorderSide focusRingSide(const QWidget* control, BorderSide restSide = {});
    // Whether `control` has the focus and focus is being shown: the keyboard was used since the last mouse or
    // touch press (the focus a window gives on activation, or a click leaves, is not shown).
    static bool hasKeyboardFocus(const QWidget* control);

    // How long a state change of a control in `context` animates: 200 ms, or zero when the desktop asks for
    // animations to be switched off.
    static std::chrono::milliseconds motionDurationFor(const QWidget* context);

    // Replaces the question "has the desktop switched animations off?"; an empty function restores the default,
    // which reads the toolkit-wide "gtk-enable-animations" setting (desktopAnimationsOff).
    static void setAnimationsOffQuery(std::function<bool()> query);
    // The default answer: "gtk-enable-animations" in $XDG_CONFIG_HOME/gtk-4.0/settings.ini, else gtk-3.0, is
    // false (or 0, no, off). Without such a setting animations are on.
    static bool desktopAnimationsOff();
};

// The look of the big countdown: accent colour, weight 700, the mode's typeface, digits in equal-width cells so
// they do not shift while counting. The caller sets the size on `font`.
struct CountdownStyle {
    QColor color;
    QFont font;

    // Width of one digit cell at the font's size: the widest of the ten digits.
    qreal digitCellWidth() const;
    // Width of `text` with every digit in its cell and every other character at its own width.
    qreal advance(const QString& text) const;
    // Where each character of `text` starts on the baseline when the text starts at `baselineOrigin`, each digit
    // centred in its cell.
    std::vector<std::pair<QChar, QPointF>> layout(QPointF baselineOrigin, const QString& text) const;
    // Draws `text` starting at `baselineOrigin`, each digit centred in its cell.
    void draw(QPainter& painter, QPointF baselineOrigin, const QString& text) const;
};

// The countdown style of `mode`.
CountdownStyle countdownStyle(FeedbackMode mode);

// What a shared control draws in its current state.
struct ControlLook {
    QColor fill = Qt::transparent;
    QColor text;
    BorderSide border;
    BorderSide separator;  // a line just inside the border, so a ring stays visible on a fill of its own colour
    qreal radius = 8;      // negative: fully rounded ends
    QMargins padding{16, 12, 16, 12};
    QSize minimum{64, 40};
};

// Base of the shared controls: a label with an action. Without an action the control is disabled: drawn in its
// disabled look, it ignores clicks and keys. Space, Return and Enter activate it from the keyboard; its
// accessible name is its label.
class Control : public QAbstractButton {
    Q_OBJECT
public:
    // Sets the action run on activation; an empty one disables the control.
    void setOnPressed(std::function<void()> onPressed);
    // The action run on activation, empty while disabled.
    const std::function<void()>& onPressed() const { return onPressed_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    Control(const QString& label, std::function<void()> onPressed, QWidget* parent);

    // The look for the current state (enabled, focused).
    virtual ControlLook look() const = 0;

    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void()> onPressed_;
};

// Base of the filled buttons that may stretch to the full available width.
class ExpandingControl : public Control {
    Q_OBJECT
public:
    // Whether the button stretches to the full available width.
    void setExpand(bool expand);
    bool expand() const { return expand_; }

protected:
    using Control::Control;

private:
    bool expand_ = false;
};

// The filled accent button of a screen's main action, optionally with an icon before the label.
class PrimaryButton final : public ExpandingControl {
    Q_OBJECT
public:
    PrimaryButton(const QString& label, std::function<void()> onPressed, QWidget* parent = nullptr);

protected:
    ControlLook look() const override;
};

// The quieter filled button of secondary actions.
class SecondaryButton final : public ExpandingControl {
    Q_OBJECT
public:
    SecondaryButton(const QString& label, std::function<void()> onPressed, QWidget* parent = nullptr);

protected:
    ControlLook look() const override;
};

// The red outlined button of actions that destroy something. Never stretched.
class DestructiveButton final : public Control {
    Q_OBJECT
public:
    DestructiveButton(const QString& label, std::function<void()> onPressed, QWidget* parent = nullptr);

protected:
    ControlLook look() const override;
};

// The pill that names a feedback mode in its colour and typeface. With a tap action the whole pill is a button;
// without one it is inert (mouse and keyboard pass it by).
class ModeBadge final : public Control {
    Q_OBJECT
public:
    explicit ModeBadge(FeedbackMode mode, std::function<void()> onTap = {}, QWidget* parent = nullptr);
    // Shows `mode`.
    void setMode(FeedbackMode mode);
    FeedbackMode mode() const { return mode_; }
    // Sets the tap action; an empty one makes the badge inert.
    void setOnTap(std::function<void()> onTap);

protected:
    ControlLook look() const override;

private:
    FeedbackMode mode_;
};

// A dialog over `anchor`'s window in the theme: its buttons are the primary, secondary and destructive controls
// (a normal button is a secondary one), and it opens and closes with the theme's motion.
ModalDialog* themedDialog(const QString& title, QWidget* anchor);

// A full page (home, history, statistics): fills its background with the theme's page colour.
void pageBackground(QWidget* page);

// Labels every screen uses.

// Sets `widget`'s text colour (window text, text and button text), size in points and weight.
void styleText(QWidget* widget, const QColor& color, qreal pointSize, QFont::Weight weight);
// A label of `text` in `color` at `pointSize` and `weight`.
QLabel* textLabel(const QString& text, const QColor& color, qreal pointSize, QFont::Weight weight);
// A word-wrapped label of `text` in `color` at the widget font's size.
QLabel* wrappedLabel(const QString& text, const QColor& color);
// A label that shows the icon `kind` in `color`, `size` pixels square.
QLabel* iconLabel(IconKind kind, const QColor& color, int size);

// A one-line label that cuts its text with an ellipsis instead of growing.
class ElidedLabel final : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString& text = {}, QWidget* parent = nullptr);
    // Shows `text`, cut to the display limit and then to the label's width; the whole text is the tooltip and
    // (up to the tooltip limit) the accessible name.
    void setFullText(const QString& text);
    QString fullText() const { return full_; }
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString full_;
    QString shown_;  // full_ cut to the display limit
};

// Frames its child with rounded corners and a 2-pixel border: accent when selected, transparent otherwise. The
// change animates over motionDurationFor with an ease-out cubic curve.
class SelectionBorder final : public QWidget {
    Q_OBJECT
public:
    // Takes ownership of `child`.
    explicit SelectionBorder(QWidget* child, bool selected = false, int radius = 12, QWidget* parent = nullptr);

    // Selects or deselects the frame.
    void setSelected(bool selected);
    bool selected() const { return selected_; }
    QWidget* child() const { return child_; }
    // The border colour drawn right now (its alpha follows the animation).
    QColor borderColor() const;

    static constexpr int kBorderWidth = 2;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void clipChild();

    QWidget* child_;
    bool selected_;
    int radius_;
    qreal opacity_;
    QVariantAnimation* animation_;
};

}  // namespace pestrel
