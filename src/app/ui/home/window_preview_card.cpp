/*
 * Builds the floating card shown over a hovered tile and passes pointer entry and exit back to the
 * carousel through the two callbacks. When previews are available it shows the window's picture
 * above a row with the owner's name, title and application icon. Otherwise it shows that row
 * followed by either a restart notice with a retry link or a button that asks for the permission.
 * The card paints its own rounded frame, in accent while the window is selected.
 */
#include "ui/home/window_preview_card.h"

#include <QEnterEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "toolkit/widgets/spinner.h"
#include "ui/home/window_thumbnail.h"
#include "ui/style/controls.h"
#include "ui/style/display_text.h"
#include "ui/style/labels.h"
#include "ui/style/theme.h"

namespace pestrel {

namespace {

constexpr int kPicture = WindowPreviewCard::kWidth - 2 * WindowPreviewCard::kPadding;  // 280

// The card's picture: the thumbnail 280 points wide, or a 280 x 160 box with a spinner until it arrives; a check
// badge on its top-right corner while selected.
class PreviewPicture final : public QWidget {
public:
    PreviewPicture(QImage image, bool selected) : image_(std::move(image)), selected_(selected) {
        setObjectName(QStringLiteral("previewPicture"));
        // Until a picture arrives, a fixed 280 x 160 box holds a centred spinner.
        if (image_.isNull()) {
            setFixedSize(kPicture, 160);
            auto* layout = new QVBoxLayout(this);
            layout->addWidget(new Spinner(Theme::accent), 0, Qt::AlignCenter);
        } else {
            // The height follows the aspect ratio: 1920 x 1080 gives 280 x 1080 / 1920 = 157.5,
            // truncated to 157. A very wide picture (10000 x 5) would give 0, raised to 1; a very
            // tall one is capped at 840.
            const int height =
                std::max(1, static_cast<int>(kPicture * static_cast<double>(image_.height()) / image_.width()));
            setFixedSize(kPicture, std::min(height, 3 * kPicture));
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 8, 8);
        p.fillPath(shape, Theme::surfaceRaised);
        if (!image_.isNull()) {
            p.save();
            p.setClipPath(shape);
            paintCovering(p, image_, QRectF(rect()));
            p.restore();
        }
        // The 24-point check badge sits 6 points inside the top-right corner.
        if (selected_) paintCheckBadge(p, QRectF(width() - 30, 6, 24, 24));
    }

private:
    QImage image_;
    bool selected_;
};

}  // namespace

WindowPreviewCard::WindowPreviewCard(Values values, std::function<void()> onEnter, std::function<void()> onLeave)
    : selected_(values.selected), onEnter_(std::move(onEnter)), onLeave_(std::move(onLeave)) {
    setObjectName(QStringLiteral("window_preview_card"));
    setAccessibleName(tr("Preview of %1").arg(windowLabel(values.window)));
    setFixedWidth(kWidth);
    // A translucent background lets the overlay show past the rounded corners drawn in paintEvent,
    // under the drop shadow.
    setAttribute(Qt::WA_TranslucentBackground);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 6);
    shadow->setColor(QColor(0, 0, 0, 150));
    setGraphicsEffect(shadow);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(8);
    // Picture and name row with previews; otherwise the name row, then either the restart notice
    // with a retry link or the enable button.
    if (values.thumbsAvailable) {
        column->addWidget(new PreviewPicture(decodeThumbnail(values.thumbnailBytes), values.selected));
        column->addWidget(nameRow(values));
    } else {
        column->addWidget(nameRow(values));
        if (values.needsRestart) {
            auto* line = new QHBoxLayout;
            line->setSpacing(6);
            line->addWidget(iconLabel(IconKind::info, Theme::textSecondary, 16), 0, Qt::AlignTop);
            line->addWidget(wrappedLabel(tr("Granted \u2014 restart Pestrel to load previews"), Theme::textSecondary),
                            1);
            column->addLayout(line);
            column->addWidget(accentLink(tr("Try again"), values.onRequestAccess), 0, Qt::AlignLeft);
        } else {
            auto* enable = new PrimaryButton(tr("Enable window previews"), values.onRequestAccess);
            enable->setExpand(true);
            column->addWidget(enable);
        }
    }
}

void WindowPreviewCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double border = selected_ ? 2 : 1;
    // The rect is inset by half the stroke, so a 2-point border stays entirely inside the widget.
    const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    p.setPen(QPen(selected_ ? Theme::accent : Theme::outline, border));
    p.setBrush(Theme::surface);
    p.drawRoundedRect(box, 12, 12);
}

void WindowPreviewCard::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    onEnter_();
}

void WindowPreviewCard::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    // A card being taken down is hidden first; the pointer leaving it then means nothing.
    if (isVisible()) onLeave_();
}

QWidget* WindowPreviewCard::nameRow(const Values& values) {
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(2, 0, 2, 0);
    column->setSpacing(2);
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    column->addLayout(layout);
    if (values.selected) layout->addWidget(iconLabel(IconKind::checkCircle, Theme::accent, 16));
    int iconRoom = 0;
    if (!values.icon.isNull()) {
        auto* icon = plainLabel();
        icon->setObjectName(QStringLiteral("previewIcon"));
        const qreal ratio = icon->devicePixelRatioF();
        QPixmap pixmap(QSize(16, 16) * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        {
            QPainter p(&pixmap);
            paintAppIcon(p, values.icon, QRectF(0, 0, 16, 16));
        }
        icon->setPixmap(pixmap);
        icon->setFixedSize(16, 16);
        layout->addWidget(icon);
        // 22 = the 16-point icon plus the layout's 6-point spacing.
        iconRoom = 22;
    }
    auto* name = plainLabel();
    name->setObjectName(QStringLiteral("previewName"));
    QFont font = name->font();
    font.setWeight(QFont::DemiBold);
    name->setFont(font);
    const QString owner = shortenedForDisplay(QString::fromStdString(values.window.ownerName));
    // The name's width budget is the 280-point picture width, minus 4 for the 2-point side
    // margins, minus 22 for the check and 22 for the icon when present: a selected window with an
    // icon gets 232 points.
    const int room = kWidth - 2 * kPadding - 4 - (values.selected ? 22 : 0) - iconRoom;
    name->setText(QFontMetrics(font).elidedText(owner, Qt::ElideRight, room));
    // The full owner name stays available to assistive technology even when the shown text is
    // elided.
    name->setAccessibleName(owner);
    setTextColor(name, Theme::textPrimary);
    layout->addWidget(name, 1);
    // A title row is added only when the window has a non-empty title.
    if (values.window.title && !values.window.title->empty()) {
        auto* title = new ElidedLabel(QString::fromStdString(*values.window.title));
        title->setObjectName(QStringLiteral("previewTitle"));
        title->setFont(sizedFont(title->font(), 9.5, QFont::Normal));
        setTextColor(title, Theme::textSecondary);
        column->addWidget(title);
    }
    return block;
}

}  // namespace pestrel
