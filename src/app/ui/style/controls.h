#pragma once

// The shared controls: the primary, secondary and destructive buttons and the mode badge. They keep no state of
// their own: enabled follows from whether an action is given, focused from the keyboard focus.

#include <QAbstractButton>
#include <QColor>
#include <QMargins>
#include <QSize>
#include <QString>

#include <functional>

#include "engine/models.h"
#include "ui/style/border_side.h"

namespace pestrel {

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

}  // namespace pestrel
