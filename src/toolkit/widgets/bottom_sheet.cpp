/*
 * Shows a sheet over its anchor's top-level window. The sheet widget covers the whole window as a
 * dimmed scrim, and a child panel, sized by panelRect, holds the content in a scroll area. present
 * records the callback and the focused widget, slides the panel in and moves focus inside it.
 * finishWith, dismiss, a press outside the panel and Escape all end in finish, which hides the
 * sheet, restores focus, schedules deletion and calls the callback. An event filter on the window
 * and on the content lays the panel out again whenever either one resizes or asks for layout.
 */
#include "toolkit/widgets/bottom_sheet.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

#include "toolkit/widgets/focus_trap.h"

namespace pestrel {

namespace {
// Wider windows get a centred panel of this width; narrower windows give the panel their full
// width.
constexpr int kMaxPanelWidth = 640;
constexpr int kRadius = 16;
constexpr int kHandleArea = 22;  // room above the content for the grab handle
constexpr QMargins kPanelMargins{20, kHandleArea, 20, 20};
// The panel never takes more of the window's height than this, so a strip of scrim always stays
// above it.
constexpr qreal kMaxHeightShare = 0.9;
}  // namespace

// Parented to the anchor's top-level window rather than the anchor, so the window's rect covers
// all of it; `anchor` must not be null.
BottomSheet::BottomSheet(const QString& title, QWidget* anchor)
    : QWidget(anchor->window()), panel_(new QWidget(this)), scroll_(new QScrollArea(panel_)) {
    setObjectName(QStringLiteral("bottomSheet"));
    setAccessibleName(title);
    setFocusPolicy(Qt::StrongFocus);
    // Hidden until present, so a sheet that is built but not yet shown neither paints nor takes
    // input.
    hide();

    panel_->setObjectName(QStringLiteral("bottomSheetPanel"));
    auto* layout = new QVBoxLayout(panel_);
    layout->setContentsMargins(kPanelMargins);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->setAutoFillBackground(false);
    layout->addWidget(scroll_);

    // The window's Resize events reach eventFilter, which keeps the scrim the window's size.
    parentWidget()->installEventFilter(this);
}

// `content` must not be null, because it is dereferenced below. Filtering moves from the old
// content to the new one.
void BottomSheet::setContent(QWidget* content) {
    if (content_) content_->removeEventFilter(this);
    content_ = content;
    scroll_->setWidget(content_);
    content_->setAutoFillBackground(false);  // the panel's colour shows through (setWidget turns filling on)
    // The content's LayoutRequest events reach eventFilter, so the panel grows or shrinks with the
    // content.
    content_->installEventFilter(this);
    layoutPanel();
}

// Example: a 1000x800 window with content hinting 300 px gives w = 640 and wanted = 300 + 22 + 20
// = 342, under the cap of 720. The result is (180, 458, 640, 342), flush with the bottom edge.
QRect BottomSheet::panelRect() const {
    const int w = std::min(width(), kMaxPanelWidth);
    const int inner = w - kPanelMargins.left() - kPanelMargins.right();
    int contentHeight = 0;
    if (content_) {
        contentHeight = content_->sizeHint().height();
        // Content whose height depends on its width is measured at the width it will actually get:
        // the panel width less the side margins.
        if (content_->hasHeightForWidth()) contentHeight = std::max(contentHeight, content_->heightForWidth(inner));
    }
    const int wanted = contentHeight + kPanelMargins.top() + kPanelMargins.bottom();
    const int h = std::min(wanted, static_cast<int>(height() * kMaxHeightShare));
    return {(width() - w) / 2, height() - h, w, h};
}

void BottomSheet::layoutPanel() {
    if (!parentWidget()) return;
    setGeometry(parentWidget()->rect());
    const QRect target = panelRect();
    // While the slide runs, the animation sets the panel's geometry on every frame. Moving its end
    // value redirects the slide instead of having the new geometry overwritten on the next frame.
    if (slide_ && slide_->state() == QAbstractAnimation::Running) {
        slide_->setEndValue(target);
    } else {
        panel_->setGeometry(target);
    }
    update();
}

void BottomSheet::present(std::function<void(std::optional<QVariant>)> done) {
    done_ = std::move(done);
    open_ = true;
    // Held through a QPointer, so focus is restored on close only if that widget still exists.
    previousFocus_ = QApplication::focusWidget();
    // The sheet must take the window's size before panelRect runs, since panelRect measures from
    // width() and height().
    setGeometry(parentWidget()->rect());
    const QRect target = panelRect();
    show();
    raise();
    if (slideDuration_.count() > 0) {
        slide_ = new QPropertyAnimation(panel_, "geometry", this);
        slide_->setDuration(static_cast<int>(slideDuration_.count()));
        slide_->setEasingCurve(QEasingCurve::OutCubic);
        // Starts one panel height lower, which puts the panel just below the window's bottom edge.
        slide_->setStartValue(target.translated(0, target.height()));
        slide_->setEndValue(target);
        slide_->start();
    } else {
        panel_->setGeometry(target);
    }
    // Keyboard focus moves into the sheet: its first control, else the sheet itself.
    // Focus moved by opening is not focus moved by the keyboard: the ring shows only if the keyboard opened it.
    setFocus(Qt::PopupFocusReason);
    moveFocusWithin(panel_, this, true, Qt::PopupFocusReason);
}

void BottomSheet::finishWith(const QVariant& value) {
    finish(value);
}

void BottomSheet::dismiss() {
    finish(std::nullopt);
}

// Runs once: the open_ check makes later calls (a second click, or Escape after finishWith) do
// nothing.
void BottomSheet::finish(std::optional<QVariant> value) {
    if (!open_) return;
    open_ = false;
    // Stops a slide still running, so the hidden panel is not moved any further.
    if (slide_) slide_->stop();
    hide();
    if (previousFocus_) previousFocus_->setFocus(Qt::PopupFocusReason);
    // deleteLater rather than delete, because finish is reached from the sheet's own event
    // handlers, which still run on this object after the call returns.
    deleteLater();
    // The callback is moved out of the member before it runs, so it is called at most once and the
    // sheet keeps no copy of it.
    auto done = std::move(done_);
    done_ = nullptr;
    if (done) done(std::move(value));
}

// Looks only at direct children of the top-level window, where every sheet is parented. It scans
// from the end of the list, so the open sheet added last is returned.
BottomSheet* BottomSheet::openOn(const QWidget* window) {
    if (!window) return nullptr;
    const auto sheets = window->window()->findChildren<BottomSheet*>(Qt::FindDirectChildrenOnly);
    for (auto it = sheets.rbegin(); it != sheets.rend(); ++it) {
        if ((*it)->isOpen()) return *it;
    }
    return nullptr;
}

void BottomSheet::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor(0, 0, 0, 140));
    const QRectF p = panel_->geometry();
    QPainterPath path;
    // The rounded rect is stretched kRadius below the panel and then clipped to the panel, which
    // cuts off the bottom rounding.
    path.addRoundedRect(p.adjusted(0, 0, 0, kRadius), kRadius, kRadius);  // rounded top corners only
    painter.fillPath(path.intersected([&] {
        QPainterPath clip;
        clip.addRect(p);
        return clip;
    }()),
                     palette().color(QPalette::Base));
    // The grab handle.
    QColor handle = palette().color(QPalette::PlaceholderText);
    painter.setPen(Qt::NoPen);
    painter.setBrush(handle);
    // A 36x4 px pill, centred horizontally and 8 px below the panel's top, inside the handle area.
    painter.drawRoundedRect(QRectF(p.center().x() - 18, p.top() + 8, 36, 4), 2, 2);
}

void BottomSheet::mousePressEvent(QMouseEvent* event) {
    // Every press is accepted so none reaches the window beneath. Presses on the panel's own empty
    // area also arrive here, but the contains test keeps them from dismissing.
    event->accept();
    if (!panel_->geometry().contains(event->position().toPoint())) dismiss();
}

void BottomSheet::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        dismiss();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Returning true tells Qt that focus was handled, so Tab never leaves the panel for the window
// behind it.
bool BottomSheet::focusNextPrevChild(bool next) {
    moveFocusWithin(panel_, this, next, next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

bool BottomSheet::eventFilter(QObject* watched, QEvent* event) {
    // The panel follows the window's size and its content's wishes.
    const bool windowResized = watched == parentWidget() && event->type() == QEvent::Resize;
    const bool contentChanged = watched == content_ && event->type() == QEvent::LayoutRequest;
    if (windowResized || contentChanged) layoutPanel();
    // Events are never consumed: the window and the content still handle their own resizes and
    // layout requests.
    return QWidget::eventFilter(watched, event);
}

}  // namespace pestrel
