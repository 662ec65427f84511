#pragma once

// A modal dialog that closes with a value: a title, a message or any content widget, and a row of buttons each
// closing the dialog with its own value. Dismissing it any other way (Escape, closing the window) closes it
// with no value.

#include <QDialog>
#include <QVariant>

#include <functional>
#include <optional>

class QBoxLayout;
class QLabel;
class QPushButton;

namespace pestrel {

class ModalDialog final : public QDialog {
    Q_OBJECT
public:
    enum class ButtonRole { normal, primary, destructive };

    ModalDialog(const QString& title, QWidget* parent);

    // A line of body text under the title.
    void setMessage(const QString& message);
    // Content under the title (and message); the dialog owns it.
    void setContent(QWidget* content);
    // Adds a button that closes the dialog with `value`. Returns it so callers can style or disable it.
    QPushButton* addButton(const QString& text, const QVariant& value, ButtonRole role = ButtonRole::normal);
    // Adds a button that runs `action` instead of closing; the action may call finishWith().
    QPushButton* addActionButton(const QString& text, std::function<void()> action,
                                 ButtonRole role = ButtonRole::normal);

    // Closes the dialog with `value`.
    void finishWith(const QVariant& value);

    // Shows the dialog window-modally and calls `done` once when it closes: with the button's value, or with
    // nothing when it was dismissed. The dialog deletes itself afterwards.
    void present(std::function<void(std::optional<QVariant>)> done);

    QString title() const;

private:
    QLabel* title_;
    QLabel* message_;
    QBoxLayout* body_;
    QBoxLayout* buttons_;
    std::optional<QVariant> result_;
};

}  // namespace pestrel
