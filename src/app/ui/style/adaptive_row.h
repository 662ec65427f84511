#pragma once

// A row of controls that keeps every control whole however narrow the window: side by side while they fit the
// width, otherwise in fewer columns, line under line. Longer texts (another language) and a narrow window wrap the
// row instead of cutting a control's text or pushing it out of the window. Right to left it mirrors.

#include <QWidget>

#include <vector>

namespace pestrel {

class AdaptiveRow final : public QWidget {
    Q_OBJECT
public:
    // `narrowColumns`: the controls to a line when they do not all fit on one (one to a line when even that does
    // not fit). `fill`: the controls of a line fill its width, each its own width and an equal share of the room
    // left; otherwise they keep their own width and the line is centred. `spacing` between controls and lines.
    AdaptiveRow(int narrowColumns, bool fill, int spacing, QWidget* parent = nullptr);

    // Adds `control` at the end; the row takes it as a child and follows its showing and hiding.
    void addControl(QWidget* control);
    // Adds a separator after the last control, shown only while the controls stand side by side.
    void addSeparator(QWidget* separator);

    // Whether the controls stand in more than one line at `width`.
    bool wrapsAt(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Item {
        QWidget* widget;
        bool separator;
    };

    std::vector<QWidget*> shownControls() const;
    int lineHeight() const;
    // The width the shown controls (and separators) take side by side.
    int oneLineWidth() const;
    // The width `count` shown controls from `first` take side by side, without separators.
    int lineWidth(int first, int count) const;
    // The widest line when the shown controls stand `columns` to a line.
    int widestLine(int columns) const;
    int columnsAt(int width) const;
    void arrange();

    std::vector<Item> items_;
    int narrowColumns_;
    bool fill_;
    int spacing_;
    bool arranging_ = false;
    bool laidOut_ = false;
};

}  // namespace pestrel
