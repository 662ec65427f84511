#pragma once

// A list row that can be swiped away from right to left. While the row moves, a background drawn by the caller
// shows in the space it uncovers. A swipe past a third of the row's width asks `confirm`; a yes lets the row go
// (onDismissed), a no or a shorter swipe slides it back. Delete pressed while a control of the row has keyboard
// focus asks the same question, for people who do not drag. Swipes to the right do nothing.

#include <QPointer>
#include <QWidget>

#include <functional>

class QVariantAnimation;

namespace pestrel {

class SwipeToDismiss final : public QWidget {
    Q_OBJECT
public:
    // Answers whether the row may go; call `answer` once, now or later.
    using Confirm = std::function<void(std::function<void(bool)> answer)>;
    // Paints what shows behind the row in `rect` (the whole row area).
    using BackgroundPainter = std::function<void(QPainter& painter, const QRect& rect)>;

    // Wraps `child` (owned).
    SwipeToDismiss(QWidget* child, BackgroundPainter background, Confirm confirm, std::function<void()> onDismissed,
                   QWidget* parent = nullptr);

    QWidget* child() const { return child_; }
    // How far the row is moved to the left, in pixels (0 at rest).
    int offset() const { return offset_; }
    // Whether the row has been dismissed.
    bool dismissed() const { return dismissed_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

    // How far (share of the width) a swipe must go to ask for dismissal.
    static constexpr qreal kDismissShare = 1.0 / 3.0;
    // Movement before a press becomes a swipe rather than a tap.
    static constexpr int kSlop = 10;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QObject* object);
    void setOffset(int offset);
    void animateTo(int offset, std::function<void()> then = {});
    void release();
    void ask();

    QWidget* child_;
    BackgroundPainter background_;
    Confirm confirm_;
    std::function<void()> onDismissed_;
    QVariantAnimation* animation_;
    int offset_ = 0;
    QPoint pressAt_;
    QPointer<QWidget> pressedOn_;
    bool pressed_ = false;
    bool dragging_ = false;
    bool asking_ = false;
    bool dismissed_ = false;
};

}  // namespace pestrel
