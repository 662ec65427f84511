#pragma once

// A modal sheet that slides up from the bottom edge of a window, over a dimmed scrim, and closes with a value.
// A tap on the scrim outside the sheet or the Escape key closes it with no value. The sheet closes itself
// before it reports its result, so the callback sees the window without it.

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

class QPropertyAnimation;
class QScrollArea;

namespace pestrel {

class BottomSheet final : public QWidget {
    Q_OBJECT
public:
    // A sheet over the top-level window of `anchor`, labelled `title` for assistive technology.
    BottomSheet(const QString& title, QWidget* anchor);

    // Content of the sheet; the sheet owns it. It scrolls when the window is too low for it.
    void setContent(QWidget* content);
    QWidget* content() const { return content_; }

    // Closes the sheet and reports `value`.
    void finishWith(const QVariant& value);
    // Closes the sheet and reports no value.
    void dismiss();

    // Shows the sheet and calls `done` once when it closes: with the value given to finishWith, or with nothing
    // when it was dismissed. The sheet deletes itself afterwards.
    void present(std::function<void(std::optional<QVariant>)> done);

    // The panel holding the content (the part that is not scrim).
    QWidget* panel() const { return panel_; }
    // Whether the sheet is shown and has not closed yet.
    bool isOpen() const { return open_; }

    // How long the slide-in takes; zero shows the sheet at once.
    void setSlideDuration(std::chrono::milliseconds duration) { slideDuration_ = duration; }

    // The open sheet covering `window`'s top-level window, or null.
    static BottomSheet* openOn(const QWidget* window);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Tab and Backtab cycle through the sheet's controls only.
    bool focusNextPrevChild(bool next) override;

private:
    void finish(std::optional<QVariant> value);
    QRect panelRect() const;
    void layoutPanel();

    QWidget* panel_;
    QScrollArea* scroll_;
    QWidget* content_ = nullptr;
    QPropertyAnimation* slide_ = nullptr;
    QPointer<QWidget> previousFocus_;
    std::function<void(std::optional<QVariant>)> done_;
    std::chrono::milliseconds slideDuration_{200};
    bool open_ = false;
};

}  // namespace pestrel
