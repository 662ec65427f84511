/*
 * Builds the feedback-mode picker. modeInfos supplies the entries, ModePicker makes one ModeCard
 * per entry wrapped in a SelectionBorder, and showModePicker puts a picker inside a BottomSheet. A
 * tap on a card calls onPick with its mode, which finishes the sheet with that mode stored as an
 * int in a QVariant. The present callback turns the value back into a FeedbackMode, or passes
 * nullopt when the sheet ends without one. Each card's preview button plays a phrase through the
 * AudioService and leaves the sheet open.
 */
#include "ui/settings/mode_picker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include "audio/audio_service.h"
#include "toolkit/widgets/bottom_sheet.h"
#include "ui/style/border_side.h"
#include "ui/style/focus_ring.h"
#include "ui/style/icons.h"
#include "ui/style/labels.h"
#include "ui/style/selection_border.h"
#include "ui/style/theme.h"

namespace pestrel {

std::vector<ModeInfo> modeInfos() {
    return {
        {FeedbackMode::taunt, ModePicker::tr("Taunt"), ModePicker::tr("Sassy, funny mockery.")},
        {FeedbackMode::encourage, ModePicker::tr("Encourage"), ModePicker::tr("Warm, positive cheerleading.")},
        {FeedbackMode::drill, ModePicker::tr("Drill Sergeant"), ModePicker::tr("Loud, no-nonsense orders.")},
        {FeedbackMode::explicit_, ModePicker::tr("Explicit"), ModePicker::tr("Sassy mockery, uncensored.")},
    };
}

namespace {

// The cards take the taps: their texts let them through.
QLabel* passThroughLabel(const QString& text, const QColor& color, qreal pointSize, QFont::Weight weight) {
    QLabel* label = textLabel(text, color, pointSize, weight);
    // Clicks on the text fall through to the card underneath, so the card's press, hover and
    // clicked still work over its labels.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// The accent check mark in a ring, beside a selected card's title.
QPixmap checkCircle(int size, qreal dpr) {
    // The pixmap is sized in device pixels and drawn in logical ones. For example, size 16 at
    // ratio 2 gives 32x32 pixels.
    QPixmap pixmap(QSize(size, size) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Theme::accent, 1.6));
    p.drawEllipse(QRectF(1, 1, size - 2, size - 2));
    // The check fills six tenths of the ring, centred. At size 16 that is 9 pixels, offset 3 from
    // each side.
    const int inner = size * 6 / 10;
    p.drawPixmap(QRect((size - inner) / 2, (size - inner) / 2, inner, inner),
                 iconPixmap(IconKind::check, Theme::accent, inner, dpr));
    return pixmap;
}

}  // namespace

ModeCard::ModeCard(const ModeInfo& info, bool selected, std::function<void()> onTap, std::function<void()> onPreview,
                   QWidget* parent)
    : QAbstractButton(parent), info_(info), preview_(new QToolButton(this)) {
    // Each card's object name carries its mode's name, so the cards can be told apart.
    setObjectName(QStringLiteral("modeCard_") + QString::fromUtf8(feedbackModeName(info.mode)));
    setText(info.title);
    setAccessibleName(info.title);
    setAccessibleDescription(info.description);
    setCheckable(true);
    setChecked(selected);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Checked stays as the field says: a tap picks, it does not toggle.
    connect(this, &QAbstractButton::clicked, this, [this, selected, onTap = std::move(onTap)] {
        setChecked(selected);
        if (onTap) onTap();
    });

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 12, 12, 12);
    layout->setSpacing(12);
    auto* column = new QVBoxLayout;
    column->setSpacing(3);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    // Every text wraps, so that a language of longer words makes the card taller, never wider than the window.
    auto* title = passThroughLabel(info.title, Theme::textPrimary, 13, QFont::DemiBold);
    title->setWordWrap(true);
    titleRow->addWidget(title);
    // The mark exists only on a card built as selected. Nothing adds or removes it later.
    if (selected) {
        auto* check = plainLabel();
        check->setObjectName(QStringLiteral("selectedMark"));
        check->setPixmap(checkCircle(16, devicePixelRatioF()));
        check->setAttribute(Qt::WA_TransparentForMouseEvents);
        titleRow->addWidget(check);
    }
    titleRow->addStretch(1);
    column->addLayout(titleRow);
    auto* description = passThroughLabel(info.description, Theme::textSecondary, 11, QFont::Normal);
    description->setWordWrap(true);
    column->addWidget(description);
    auto* counts = passThroughLabel(tr("6 voices, 30 phrases"), Theme::textMuted, 9, QFont::Normal);
    counts->setWordWrap(true);
    column->addWidget(counts);
    layout->addLayout(column, 1);

    const QString previewName = tr("Preview %1").arg(info.title);
    preview_->setObjectName(QStringLiteral("modePreview"));
    preview_->setAccessibleName(previewName);
    preview_->setToolTip(previewName);
    preview_->setAutoRaise(true);
    preview_->setIcon(makeIcon(IconKind::playCircle, Theme::modeColor(info.mode)));
    preview_->setIconSize(QSize(36, 36));
    preview_->setFocusPolicy(Qt::StrongFocus);
    // The preview button is a child with its own clicked signal, so previewing never counts as a
    // tap on the card.
    connect(preview_, &QToolButton::clicked, this, [onPreview = std::move(onPreview)] {
        if (onPreview) onPreview();
    });
    layout->addWidget(preview_, 0, Qt::AlignVCenter);
}

void ModeCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = Theme::surfaceRaised;
    // The card is lighter by 18 percent while hovered or pressed.
    if (underMouse() || isDown()) fill = fill.lighter(118);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 12, 12);
    p.fillPath(path, fill);
    const BorderSide ring = focusRingSide(this);
    // A ring width of 0 means no ring is drawn. The half-width inset keeps the stroke inside the
    // card's rounded edge.
    if (ring.width > 0) {
        p.setPen(QPen(ring.color, ring.width));
        const qreal inset = ring.width / 2.0;
        p.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), 12, 12);
    }
}

ModePicker::ModePicker(AudioService& audio, std::optional<FeedbackMode> current,
                       std::function<void(FeedbackMode)> onPick, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("modePicker"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto* heading = passThroughLabel(tr("Choose a mode"), Theme::textPrimary, 16, QFont::DemiBold);
    heading->setWordWrap(true);
    heading->setAccessibleName(heading->text());
    layout->addWidget(heading);
    for (const ModeInfo& info : modeInfos()) {
        // A card is selected only when a current mode is present and equals the card's mode.
        const bool selected = current && *current == info.mode;
        const FeedbackMode mode = info.mode;
        auto* card = new ModeCard(
            info, selected, [onPick, mode] { onPick(mode); }, [&audio, mode] { audio.previewPhrase(mode); });
        cards_.push_back(card);
        // The 12 passed to the border matches the 12 corner radius the card paints with.
        layout->addWidget(new SelectionBorder(card, selected, 12));
    }
    layout->addStretch(1);
}

void showModePicker(QWidget* context, AudioService& audio, std::optional<FeedbackMode> current,
                    std::function<void(std::optional<FeedbackMode>)> done) {
    // The sheet is given context as its parent widget.
    auto* sheet = new BottomSheet(ModePicker::tr("Choose a mode"), context);
    sheet->setObjectName(QStringLiteral("modePickerSheet"));
    sheet->setContent(new ModePicker(audio, current, [sheet](FeedbackMode mode) {
        // The mode travels through the sheet as an int, and the present callback casts it back.
        sheet->finishWith(QVariant::fromValue(static_cast<int>(mode)));
    }));
    sheet->present([done = std::move(done)](std::optional<QVariant> value) {
        if (!done) return;
        // With a value, done gets the mode and the callback returns. Without one, done gets
        // nullopt. An empty done is never called.
        if (value) return done(static_cast<FeedbackMode>(value->toInt()));
        done(std::nullopt);
    });
}

}  // namespace pestrel
