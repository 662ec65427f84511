/*
 * Places controls by hand, without a QLayout: arrange() sets each child's geometry from the row's
 * current width. columnsAt chooses all controls on one line if the full line, separators included,
 * fits; otherwise narrowColumns_ to a line if the widest such line fits; otherwise one to a line.
 * heightForWidth and minimumSizeHint report the height that choice needs, so parent layouts
 * reserve enough room. Control show and hide (through the event filter), layout requests and
 * resizes all lead to arrange(), and arranging_ keeps it from re-entering.
 */
#include "ui/style/adaptive_row.h"

#include <QEvent>
#include <QResizeEvent>
#include <QStyle>

#include <algorithm>

namespace pestrel {

// narrowColumns is raised to at least 1, since widestLine steps by the column count and would
// never advance at 0. The height-for-width policy makes parent layouts ask heightForWidth.
AdaptiveRow::AdaptiveRow(int narrowColumns, bool fill, int spacing, QWidget* parent)
    : QWidget(parent), narrowColumns_(std::max(1, narrowColumns)), fill_(fill), spacing_(spacing) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void AdaptiveRow::addControl(QWidget* control) {
    control->setParent(this);
    // Only controls are filtered; showing or hiding one changes the column count and height.
    control->installEventFilter(this);
    items_.push_back({control, false});
    updateGeometry();
}

void AdaptiveRow::addSeparator(QWidget* separator) {
    separator->setParent(this);
    items_.push_back({separator, true});
    updateGeometry();
}

// isHidden reflects only an explicit hide, so controls of a row that is not yet shown still count.
std::vector<QWidget*> AdaptiveRow::shownControls() const {
    std::vector<QWidget*> shown;
    for (const Item& item : items_) {
        if (!item.separator && !item.widget->isHidden()) shown.push_back(item.widget);
    }
    return shown;
}

// The tallest shown control; 0 when none are shown.
int AdaptiveRow::lineHeight() const {
    int height = 0;
    for (QWidget* w : shownControls()) height = std::max(height, w->sizeHint().height());
    return height;
}

// A separator counts only when it directly follows a shown control. For controls 80 and 60 wide,
// spacing 8 and a 1-pixel separator between them: 140 + 8 + 1 = 149, the same span arrange()
// fills.
int AdaptiveRow::oneLineWidth() const {
    int width = lineWidth(0, static_cast<int>(shownControls().size()));
    // The separators between shown controls.
    for (std::size_t i = 0; i + 1 < items_.size(); ++i) {
        if (items_[i + 1].separator && !items_[i].separator && !items_[i].widget->isHidden())
            width += items_[i + 1].widget->sizeHint().width();
    }
    return width;
}

// Stops at the last shown control, and spacing counts only between placed controls: asking for 3
// from index 2 of 4 sums 2 controls and 1 gap.
int AdaptiveRow::lineWidth(int first, int count) const {
    const std::vector<QWidget*> shown = shownControls();
    int width = 0;
    int placed = 0;
    for (int i = first; i < first + count && i < static_cast<int>(shown.size()); ++i, ++placed)
        width += shown[static_cast<std::size_t>(i)]->sizeHint().width();
    return width + spacing_ * std::max(0, placed - 1);
}

// Five controls at 2 columns are measured as the lines [0,1], [2,3] and [4].
int AdaptiveRow::widestLine(int columns) const {
    const int shown = static_cast<int>(shownControls().size());
    int widest = 0;
    for (int first = 0; first < shown; first += columns) widest = std::max(widest, lineWidth(first, columns));
    return widest;
}

// For example, with narrowColumns 2 and four 100-wide controls, spacing 10 and no separators, one
// line is 430. At width 300 the lines are 210, so 2 columns; at 200, 1 column. With no controls it
// returns 1, so callers never divide by 0.
int AdaptiveRow::columnsAt(int width) const {
    const int shown = static_cast<int>(shownControls().size());
    if (shown <= 1 || oneLineWidth() <= width) return std::max(1, shown);
    const int narrow = std::min(narrowColumns_, shown);
    return widestLine(narrow) <= width ? narrow : 1;
}

bool AdaptiveRow::wrapsAt(int width) const {
    return columnsAt(width) < static_cast<int>(shownControls().size());
}

int AdaptiveRow::heightForWidth(int width) const {
    const int shown = static_cast<int>(shownControls().size());
    if (shown == 0) return 0;
    const int columns = columnsAt(width);
    // Rounds up: 5 controls at 2 columns give 3 lines, so the height is 3 lines plus 2 spacings.
    const int lines = (shown + columns - 1) / columns;
    return lines * lineHeight() + (lines - 1) * spacing_;
}

// The preferred size is everything on a single line.
QSize AdaptiveRow::sizeHint() const {
    return {oneLineWidth(), lineHeight()};
}

QSize AdaptiveRow::minimumSizeHint() const {
    const int shown = static_cast<int>(shownControls().size());
    // The minimum width is the widest line at narrowColumns_ to a line (capped by the shown
    // count); with nothing shown, widestLine returns 0.
    const int width = widestLine(std::max(1, std::min(narrowColumns_, shown)));
    // As tall as the lines at the width the row has: columns of a scrolled area and layouts that ask only for
    // minimum sizes then give it the height it needs, and no more. Before it has a width it asks for one line.
    return {width, heightForWidth(laidOut_ ? this->width() : oneLineWidth())};
}

bool AdaptiveRow::event(QEvent* event) {
    // A control's text or size changed.
    if (event->type() == QEvent::LayoutRequest) {
        // Passes the new hint up to the parent's layout and then re-places the controls at the
        // current width.
        updateGeometry();
        arrange();
    }
    return QWidget::event(event);
}

bool AdaptiveRow::eventFilter(QObject* watched, QEvent* event) {
    if (!arranging_ && (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)) {
        updateGeometry();
        arrange();
    }
    return QWidget::eventFilter(watched, event);
}

void AdaptiveRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Asks the parent to re-lay out only on the first resize or when the column count changes; a
    // resize from 400 to 390 that keeps the same columns only re-places. Setting laidOut_ makes
    // minimumSizeHint use the real width.
    if (!laidOut_ || columnsAt(width()) != columnsAt(event->oldSize().width())) {
        laidOut_ = true;
        updateGeometry();
    }
    arrange();
}

// The guard stops re-entry, since the setVisible and setGeometry calls below can send events back
// here.
void AdaptiveRow::arrange() {
    if (arranging_) return;
    arranging_ = true;
    const int w = width();
    const bool wrapped = wrapsAt(w);
    for (const Item& item : items_) {
        // Separator visibility is set first, so the single-line loop below, which skips hidden
        // items, sees the separators that should show.
        if (item.separator) item.widget->setVisible(!wrapped);
    }
    const std::vector<QWidget*> shown = shownControls();
    const int columns = columnsAt(w);
    const int line = lineHeight();
    const auto place = [this](QWidget* widget, QRect r) {
        // Maps each rectangle through the layout direction, so right to left mirrors the whole
        // row.
        widget->setGeometry(QStyle::visualRect(layoutDirection(), rect(), r));
    };
    if (!wrapped && !fill_) {
        // One centred line, separators between the controls.
        int x = std::max(0, (w - oneLineWidth()) / 2);
        bool first = true;
        for (const Item& item : items_) {
            if (item.widget->isHidden()) continue;
            // Spacing goes before every control except the first placed item; a separator takes
            // none before it.
            if (!item.separator && !first) x += spacing_;
            const int width = item.widget->sizeHint().width();
            place(item.widget, QRect(x, 0, width, line));
            x += width;
            first = false;
        }
    } else {
        // Line by line: filled, each control its own width and an equal share of what the line leaves; otherwise
        // centred.
        for (int first = 0, row = 0; first < static_cast<int>(shown.size()); first += columns, ++row) {
            const int count = std::min(columns, static_cast<int>(shown.size()) - first);
            const int left = std::max(0, w - lineWidth(first, count));
            // For example, at w 300 with controls 100 and 80 and spacing 10, left is 110 and extra
            // is 55, giving widths 155 and 135 that fill 300. Remainder pixels from the division
            // stay unused at the end.
            const int extra = fill_ ? left / count : 0;
            int x = fill_ ? 0 : left / 2;
            for (int i = first; i < first + count; ++i) {
                QWidget* widget = shown[static_cast<std::size_t>(i)];
                // Capped at the row width, so one oversized control is not placed wider than the
                // row.
                const int width = std::min(w, widget->sizeHint().width() + extra);
                place(widget, QRect(x, row * (line + spacing_), width, line));
                x += width + spacing_;
            }
        }
    }
    arranging_ = false;
}

}  // namespace pestrel
