#pragma once

// A modal dialog inside the window that closes with a value: a card centred over a dimmed scrim that covers the
// whole window, holding a title, a message or any content widget, and a row of buttons each closing the dialog
// with its own value. A click on the scrim or the Escape key closes it with no value; Enter activates the
// default button. While it is open, Tab and Backtab move only between its controls; keyboard focus returns to
// where it was once it closes. Assistive technology sees a dialog named by its title.

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

class QAbstractButton;
class QBoxLayout;
class QLabel;
class QVariantAnimation;

namespace pestrel {

class ModalDialog final : public QWidget {
    Q_OBJECT
public:
    enum class ButtonRole { normal, primary, destructive };

    // Makes the button of `text` in `role` that runs `action` when pressed.
    using ButtonFactory =
        std::function<QAbstractButton*(const QString& text, ButtonRole role, std::function<void()> action)>;

    // A dialog over the top-level window of `anchor`. It lives no longer than `anchor`: when the anchor goes, the
    // dialog goes with it without reporting a result.
    ModalDialog(const QString& title, QWidget* anchor);

    // A line of body text under the title.
    void setMessage(const QString& message);
    // Content under the title (and message); the dialog owns it.
    void setContent(QWidget* content);
    // How buttons added from now on are made; by default plain push buttons.
    void setButtonFactory(ButtonFactory factory);
    // Adds a button that closes the dialog with `value`. Returns it so callers can style or disable it.
    QAbstractButton* addButton(const QString& text, const QVariant& value, ButtonRole role = ButtonRole::normal);
    // Adds a button that runs `action` instead of closing; the action may call finishWith().
    QAbstractButton* addActionButton(const QString& text, std::function<void()> action,
                                     ButtonRole role = ButtonRole::normal);
    // The button Enter activates when focus is not on a button: the primary one, else the first one added.
    QAbstractButton* defaultButton() const;

    // Closes the dialog with `value`.
    void finishWith(const QVariant& value);
    // Closes the dialog with no value.
    void dismiss();

    // Shows the dialog and calls `done` once when it closes: with the button's value, or with nothing when it was
    // dismissed. The dialog closes itself before it reports, and deletes itself afterwards.
    void present(std::function<void(std::optional<QVariant>)> done);

    // How long opening and closing take; zero shows and hides the dialog at once.
    void setMotionDuration(std::chrono::milliseconds duration) { motion_ = duration; }

    QString title() const;
    // The card holding title, content and buttons (the part that is not scrim).
    QWidget* card() const { return card_; }
    // Whether the dialog is shown and has not closed yet.
    bool isOpen() const { return open_; }

    // The topmost open dialog over `widget`'s top-level window, or null.
    static ModalDialog* openOn(const QWidget* widget);

    static constexpr int kWindowMargin = 16;  // least room between the card and the window's edges
    static constexpr int kMaxCardWidth = 480;
    static constexpr int kRadius = 16;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void finish(std::optional<QVariant> value);
    QRect cardRect() const;
    void layoutCard();
    void setProgress(qreal progress);

    QWidget* card_;
    QWidget* inner_;
    QLabel* title_;
    QLabel* message_;
    QBoxLayout* body_;
    QBoxLayout* buttons_;
    ButtonFactory makeButton_;
    QList<QAbstractButton*> buttonList_;
    QAbstractButton* primary_ = nullptr;
    QVariantAnimation* motionAnimation_ = nullptr;
    QPointer<QWidget> previousFocus_;
    std::function<void(std::optional<QVariant>)> done_;
    std::chrono::milliseconds motion_{200};
    qreal progress_ = 1.0;  // 0 closed, 1 fully open: scrim strength and how far the card has risen
    bool open_ = false;
};

}  // namespace pestrel
