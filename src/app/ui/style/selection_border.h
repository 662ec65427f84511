#pragma once

// The frame of a choice in a list of them (a mode, a saved timer): an accent border while it is selected.

#include <QColor>
#include <QWidget>

class QVariantAnimation;

namespace pestrel {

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
