/*
 * Builds the "Your timers" bottom sheet: a fixed title, a scrolling list with an optional stream
 * row and one card per timer, and a New timer button below. Each card and button finishes the
 * sheet with a QVariantList naming the choice ("pick", "edit", "new" or "stream"), plus the row's
 * position for timer rows. showTimerListSheet presents the sheet. When it closes, it dispatches
 * that choice to the matching callback in the args and then runs closed. Positions are the order
 * of args.rows as given; mapping them back to saved timers is left to the caller.
 */
#include "ui/home/timer_list_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "toolkit/widgets/bottom_sheet.h"
#include "ui/editors/edit_timer_screen.h"
#include "ui/style/controls.h"
#include "ui/style/display_text.h"
#include "ui/style/icons.h"
#include "ui/style/labels.h"
#include "ui/style/selection_border.h"
#include "ui/style/tap_card.h"
#include "ui/style/theme.h"

namespace pestrel {

namespace {

// Durations and LocalDateTime values are counted in microseconds, so this divides them into whole
// minutes.
constexpr std::int64_t kMicrosPerMinute = 60'000'000;

// A sound's name or the time since last use in a row: cut short before the row outgrows a narrow sheet, so that
// the mode badge beside it stays whole.
QLabel* smallElided(const QString& text) {
    auto* l = new ElidedLabel(text);
    l->setFont(pixelSizedFont(QFont(), 11, QFont::Normal));
    l->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::textSecondary.name()));
    l->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    return l;
}

// A row's name: cut with an ellipsis, never widening the sheet.
QLabel* elidedName(const QString& text) {
    auto* label = new ElidedLabel(text);
    // The ignored horizontal policy lets the layout shrink the name below its text width, so a
    // long name elides instead of widening the row.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

// Both look the key up in the editor's sound option lists through soundLabel.
QString tickLabel(const std::optional<std::string>& key) {
    return soundLabel(kTickOptions, key);
}
QString alarmLabel(const std::optional<std::string>& key) {
    return soundLabel(kAlarmOptions, key);
}

}  // namespace

QString relativeLabel(const std::optional<LocalDateTime>& lastUsedAt, LocalDateTime now) {
    if (!lastUsedAt) return TimerListSheet::tr("Never");
    // Integer division truncates to whole minutes. For example, 59 seconds gives 0 and "Just now",
    // 90 minutes gives "1h ago", and 1500 minutes gives "1d ago". A lastUsedAt later than now
    // gives a negative count, which also reads "Just now".
    const std::int64_t minutes = (now.microsecondsSinceEpoch - lastUsedAt->microsecondsSinceEpoch) / kMicrosPerMinute;
    if (minutes < 1) return TimerListSheet::tr("Just now");
    // %n with the count lets translations choose a plural form.
    if (minutes < 60) return TimerListSheet::tr("%nm ago", nullptr, int(minutes));
    if (minutes >= 24 * 60) return TimerListSheet::tr("%nd ago", nullptr, int(minutes / (24 * 60)));
    return TimerListSheet::tr("%nh ago", nullptr, int(minutes / 60));
}

namespace {

// The list of timers scrolls on its own, so the title above it and "New timer" below it stay in view however
// many timers there are. It asks for its whole height and settles for one row's.
class TimerListScroll final : public QScrollArea {
public:
    // The list, viewport and area do not fill their backgrounds, so the sheet's background shows
    // through. Only vertical scrolling is possible.
    explicit TimerListScroll(QWidget* list) {
        setObjectName(QStringLiteral("timerList"));
        setFrameShape(QFrame::NoFrame);
        setFocusPolicy(Qt::NoFocus);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWidget(list);
        list->setAutoFillBackground(false);
        viewport()->setAutoFillBackground(false);
        setAutoFillBackground(false);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    }
    QSize sizeHint() const override {
        const QSize list = widget()->sizeHint();
        // The width adds room for the vertical scroll bar, so the bar does not cover the rows when
        // it appears.
        const int w = list.width() + verticalScrollBar()->sizeHint().width();
        return {w, list.height()};
    }
    // The 72-pixel minimum lets the layout squeeze the list to about one row while the title and
    // button keep their space.
    QSize minimumSizeHint() const override { return {0, 72}; }
};

}  // namespace

TimerListSheet::TimerListSheet(const TimerListSheetArgs& args, std::function<void(const QVariant&)> choose,
                               QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("timerListSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(0);
    auto* title = plainLabel(tr("Your timers"));
    title->setObjectName(QStringLiteral("sheetTitle"));
    title->setFont(pixelSizedFont(QFont(), 18, QFont::DemiBold));
    column->addWidget(title);
    column->addSpacing(16);

    // page keeps the outer column, and column is pointed at the list inside the scroll area. It is
    // set back to page after the scroll area is added, so the button lands below it.
    auto* page = column;
    auto* list = new QWidget;
    column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    if (args.streamName) {
        auto* card = new TapCard(Theme::surfaceRaised, 12);
        card->setObjectName(QStringLiteral("streamRow"));
        card->setAccessibleName(*args.streamName);
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(14, 12, 10, 12);
        row->setSpacing(0);
        row->addWidget(iconLabel(IconKind::playlist, Theme::accent, 22));
        row->addSpacing(12);
        auto* name = elidedName(*args.streamName);
        name->setFont(pixelSizedFont(QFont(), 16, QFont::DemiBold));
        row->addWidget(name, 1);
        row->addWidget(iconLabel(IconKind::chevronRight, Theme::textSecondary, 20));
        // The stream row's choice carries no position.
        connect(card, &TapCard::clicked, this, [choose] { choose(QVariantList{QStringLiteral("stream")}); });
        column->addWidget(card);
        column->addSpacing(8);
    }

    for (std::size_t i = 0; i < args.rows.size(); ++i) {
        const TimerRow& r = args.rows[i];
        // position is this row's index in args.rows, and it is what the pick and edit choices
        // report.
        const int position = static_cast<int>(i);
        const QString name = QString::fromStdString(r.window->name);
        auto* card = new TapCard(Theme::surfaceRaised, 12);
        card->setObjectName(QStringLiteral("timerRow_%1").arg(position));
        // The active row gets the selected look, a check icon before its name and ", active" in
        // its accessible name.
        card->setAccessibleName(r.isActive ? tr("%1, active").arg(name) : name);
        card->setSelectedState(r.isActive);
        auto* inner = new QWidget;
        auto* row = new QHBoxLayout(inner);
        row->setContentsMargins(14, 10, 6, 10);
        row->setSpacing(8);
        auto* text = new QVBoxLayout;
        text->setSpacing(4);
        auto* first = new QHBoxLayout;
        first->setSpacing(0);
        if (r.isActive) {
            first->addWidget(iconLabel(IconKind::checkCircle, Theme::accent, 16));
            first->addSpacing(6);
        }
        auto* nameLabel = elidedName(name);
        nameLabel->setObjectName(QStringLiteral("timerName"));
        nameLabel->setFont(pixelSizedFont(QFont(), 16, QFont::DemiBold));
        first->addWidget(nameLabel, 1);
        first->addSpacing(8);
        // Whole minutes, truncated: a 90-second window shows as 1 min.
        auto* minutes = plainLabel(tr("%n min", nullptr, int(r.window->duration.count() / kMicrosPerMinute)));
        minutes->setFont(pixelSizedFont(QFont(), 13, QFont::Normal));
        minutes->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::textSecondary.name()));
        first->addWidget(minutes);
        text->addLayout(first);
        auto* second = new QHBoxLayout;
        second->setSpacing(0);
        auto* badge = new ModeBadge(r.window->mode);
        badge->setFocusPolicy(Qt::NoFocus);
        second->addWidget(badge);
        second->addSpacing(8);
        second->addWidget(iconLabel(IconKind::timer, Theme::textSecondary, 13));
        second->addSpacing(3);
        second->addWidget(smallElided(tickLabel(r.window->tickSound)));
        second->addSpacing(8);
        second->addWidget(iconLabel(IconKind::bell, Theme::textSecondary, 13));
        second->addSpacing(3);
        second->addWidget(smallElided(alarmLabel(r.window->alarmSound)));
        second->addStretch(1);
        auto* used = smallElided(relativeLabel(r.lastUsedAt, args.now));
        used->setObjectName(QStringLiteral("lastUsed"));
        second->addWidget(used);
        text->addLayout(second);
        row->addLayout(text, 1);
        auto* edit = new QToolButton;
        edit->setObjectName(QStringLiteral("editButton"));
        // The tooltip keeps the full name, while the accessible name is shortened to
        // kToolTipLimit.
        edit->setToolTip(fullTextToolTip(tr("Edit %1").arg(name)));
        edit->setAccessibleName(tr("Edit %1").arg(shortenedForDisplay(name, kToolTipLimit)));
        edit->setAutoRaise(true);
        edit->setIconSize(QSize(18, 18));
        edit->setIcon(makeIcon(IconKind::edit, Theme::textPrimary));
        connect(edit, &QToolButton::clicked, this, [choose, position] {
            choose(QVariantList{QStringLiteral("edit"), position});
        });
        row->addWidget(edit);
        // The row's content sits inside a SelectionBorder, which fills the card through a
        // zero-margin layout.
        auto* frame = new SelectionBorder(inner, r.isActive, 12);
        auto* cardLayout = new QVBoxLayout(card);
        cardLayout->setContentsMargins(0, 0, 0, 0);
        cardLayout->addWidget(frame);
        connect(card, &TapCard::clicked, this, [choose, position] {
            choose(QVariantList{QStringLiteral("pick"), position});
        });
        column->addWidget(card);
        column->addSpacing(8);
    }
    // The trailing stretch keeps the cards at the top when the scroll area is taller than the
    // list.
    column->addStretch(1);
    page->addWidget(new TimerListScroll(list), 1);
    column = page;
    column->addSpacing(16);
    auto* add = new PrimaryButton(tr("New timer"), [choose] { choose(QVariantList{QStringLiteral("new")}); });
    add->setObjectName(QStringLiteral("newTimerButton"));
    add->setIcon(makeIcon(IconKind::add, Theme::onAccent, Theme::onAccent));
    add->setExpand(true);
    column->addWidget(add);
}

void showTimerListSheet(QWidget* context, TimerListSheetArgs args, std::function<void()> closed) {
    auto* sheet = new BottomSheet(TimerListSheet::tr("Your timers"), context);
    // The content only finishes the sheet with its choice. The args callbacks run after the sheet
    // closes, from the present callback.
    sheet->setContent(new TimerListSheet(args, [sheet](const QVariant& choice) { sheet->finishWith(choice); }));
    // args is moved into the completion callback only after the content has been built from it, so
    // the callbacks live until the sheet closes.
    sheet->present([args = std::move(args), closed = std::move(closed)](std::optional<QVariant> result) {
        if (result) {
            // A missing position reads as 0 through value(1), and only pick and edit use it. A
            // sheet closed without a result runs no callback but closed.
            const QVariantList choice = result->toList();
            const QString kind = choice.value(0).toString();
            const int position = choice.value(1).toInt();
            if (kind == QLatin1String("pick") && args.onPick) args.onPick(position);
            if (kind == QLatin1String("edit") && args.onEdit) args.onEdit(position);
            if (kind == QLatin1String("new") && args.onNew) args.onNew();
            if (kind == QLatin1String("stream") && args.onPickStream) args.onPickStream();
        }
        if (closed) closed();
    });
}

}  // namespace pestrel
