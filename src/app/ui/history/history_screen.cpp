/*
 * Builds the history page: a bar with back, an optional Stats button and an optional export/import
 * menu, and a scrolling list with up to ten best sessions and up to five newest of the rest. Each
 * card sits in a SwipeToDismiss that asks for confirmation before reporting a delete through
 * HistoryActions. setEntries rebuilds the list on each reload but reuses row widgets by key, so an
 * edit in progress survives when its record stays in the same part. rows_ maps keys to rows, and
 * order_ keeps the keys in display order.
 */
#include "ui/history/history_screen.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

#include "store/timer_prefs.h"
#include "toolkit/widgets/modal_dialog.h"
#include "toolkit/widgets/navigator.h"
#include "toolkit/widgets/swipe_to_dismiss.h"
#include "ui/history/history_rows.h"
#include "ui/style/display_text.h"
#include "ui/style/icons.h"
#include "ui/style/labels.h"
#include "ui/style/swipe_delete.h"
#include "ui/style/theme.h"
#include "ui/style/themed_dialog.h"

namespace pestrel {

namespace {

constexpr std::size_t kLeaderboardSize = 10;
constexpr std::size_t kRecentSize = 5;

}  // namespace

// A record whose completion time does not parse is dropped rather than shown with a made-up date.
std::optional<SessionEntry> toEntry(const SessionRecord& record) {
    const auto completedAt = parseIsoLocal(record.completedAt);
    if (!completedAt) return std::nullopt;
    return SessionEntry{record.id, record.name, record.label, record.scorePercent, *completedAt};
}

// Sorts by higher score first and, on equal scores, newer first. Two entries equal in both are not
// ordered either way.
bool compareForLeaderboard(const SessionEntry& a, const SessionEntry& b) {
    if (a.scorePercent != b.scorePercent) return a.scorePercent > b.scorePercent;
    return a.completedAt > b.completedAt;
}

QString formatDate(LocalDateTime time) {
    const std::string text = formatIsoLocal(time);
    // Keeps the text before the 'T' separator, which is the date part. With no 'T', find returns
    // npos and the whole text is kept.
    return QString::fromStdString(text.substr(0, text.find('T')));
}

void confirmDeleteDialog(QWidget* context, const std::string& name, std::function<void(bool)> done) {
    auto* dialog = themedDialog(HistoryScreen::tr("Delete session?"), context);
    dialog->setObjectName(QStringLiteral("confirmDeleteDialog"));
    dialog->setMessage(HistoryScreen::tr("This removes \"%1\" from your history.")
                           .arg(shortenedForDisplay(QString::fromStdString(name))));
    dialog->addButton(HistoryScreen::tr("Cancel"), false);
    dialog->addButton(HistoryScreen::tr("Delete"), true, ModalDialog::ButtonRole::destructive);
    dialog->present([done = std::move(done)](std::optional<QVariant> value) {
        // Only the Delete button answers true. Cancel and a dismissed dialog give no value and so
        // false, and an empty `done` is skipped.
        if (done) done(value && value->toBool());
    });
}

// ---- HistoryScreen --------------------------------------------------------------------------------------------

HistoryScreen::HistoryScreen(HistoryActions actions, QWidget* parent)
    : QWidget(parent),
      actions_(std::move(actions)),
      scroll_(new QScrollArea),
      list_(new QWidget),
      listLayout_(new QVBoxLayout(list_)),
      empty_(textLabel(tr("No sessions yet \u2014 finish a focus session to get on the board."), Theme::textSecondary,
                       16, QFont::Normal)),
      topHeading_(textLabel(tr("Top 10"), Theme::textPrimary, 18, QFont::DemiBold)),
      recentHeading_(textLabel(tr("Recent"), Theme::textPrimary, 18, QFont::DemiBold)) {
    setObjectName(QStringLiteral("historyScreen"));
    setAccessibleName(tr("History"));
    pageBackground(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QWidget;
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(12, 10, 12, 10);
    auto* back = new QToolButton;
    back->setObjectName(QStringLiteral("backButton"));
    back->setAccessibleName(tr("Back"));
    back->setToolTip(tr("Back"));
    // The arrow points away from the reading direction, leftwards in left-to-right layouts.
    back->setArrowType(QApplication::isRightToLeft() ? Qt::RightArrow : Qt::LeftArrow);
    back->setAutoRaise(true);
    connect(back, &QToolButton::clicked, this, [this] {
        if (Navigator* navigator = Navigator::of(this)) navigator->pop();
    });
    barLayout->addWidget(back);
    auto* title = textLabel(tr("History"), Theme::textPrimary, 18, QFont::DemiBold);
    title->setAccessibleName(title->text());
    barLayout->addWidget(title, 1);
    // The Stats button exists only when an onStats callback is given.
    if (actions_.onStats) {
        auto* stats = new QToolButton;
        stats->setObjectName(QStringLiteral("statsButton"));
        stats->setText(tr("Stats"));
        stats->setAccessibleName(tr("Stats"));
        stats->setToolTip(tr("Statistics"));
        stats->setAutoRaise(true);
        stats->setFocusPolicy(Qt::StrongFocus);
        connect(stats, &QToolButton::clicked, this, [this] { actions_.onStats(); });
        barLayout->addWidget(stats);
    }
    // The menu appears only when export or import is available, and it holds an item for each
    // callback that is set.
    if (actions_.onExport || actions_.onImport) {
        auto* more = new QToolButton;
        more->setObjectName(QStringLiteral("historyMenuButton"));
        more->setAccessibleName(tr("More"));
        more->setToolTip(tr("Export or import"));
        more->setAutoRaise(true);
        more->setFocusPolicy(Qt::StrongFocus);
        more->setIconSize(QSize(22, 22));
        more->setIcon(makeIcon(IconKind::more, Theme::textPrimary));
        more->setPopupMode(QToolButton::InstantPopup);
        auto* menu = new QMenu(more);
        // Captures the menu by reference and is used only while the constructor runs.
        const auto add = [&](const QString& text, const char* name, std::function<void()> run) {
            QAction* action = menu->addAction(text);
            action->setObjectName(QLatin1String(name));
            connect(action, &QAction::triggered, this, std::move(run));
        };
        if (actions_.onExport) {
            add(tr("Export as CSV\u2026"), "exportCsvAction", [this] { actions_.onExport(ExportFormat::csv); });
            add(tr("Export as JSON\u2026"), "exportJsonAction", [this] { actions_.onExport(ExportFormat::json); });
        }
        if (actions_.onImport) add(tr("Import\u2026"), "importAction", [this] { actions_.onImport(); });
        more->setMenu(menu);
        barLayout->addWidget(more);
    }
    layout->addWidget(bar);

    empty_->setObjectName(QStringLiteral("historyEmpty"));
    empty_->setAccessibleName(empty_->text());
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setWordWrap(true);
    layout->addWidget(empty_, 1);

    list_->setAutoFillBackground(false);
    listLayout_->setContentsMargins(20, 8, 20, 20);
    listLayout_->setSpacing(8);
    topHeading_->setAccessibleName(topHeading_->text());
    recentHeading_->setAccessibleName(recentHeading_->text());
    scroll_->setWidget(list_);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->viewport()->setAutoFillBackground(false);
    layout->addWidget(scroll_, 1);
    // Starts with no entries, which shows the empty message and hides the scroll area.
    setEntries({});
}

SwipeToDismiss* HistoryScreen::makeRow(const QString& key, QWidget* card,
                                       std::function<const SessionEntry&()> entryOf) {
    card->setObjectName(key);
    const std::string id = entryOf().id;
    auto* row = new SwipeToDismiss(
        card, swipeDeleteBackground(22),
        [this, entryOf](std::function<void(bool)> answer) {
            confirmDeleteDialog(this, entryOf().name, std::move(answer));
        },
        [this, key, id] {
            // The row leaves the list at once; the reload after the delete brings the rest up to date.
            if (auto it = rows_.find(key); it != rows_.end()) {
                it->second->hide();
                // Destruction is deferred because this callback is invoked by the row being
                // removed.
                it->second->deleteLater();
                rows_.erase(it);
                order_.removeAll(key);
            }
            if (actions_.onDelete) actions_.onDelete(id);
        });
    row->setObjectName(QStringLiteral("row:") + key);
    return row;
}

// Pointers into entries_ are sorted, so the records themselves are not moved during ranking. For
// example, with 12 entries the best 10 form the board and the other 2 fill the recent part newest
// first. With 3 entries all are on the board and the recent part is empty.
void HistoryScreen::setEntries(std::vector<SessionEntry> entries) {
    entries_ = std::move(entries);
    std::vector<const SessionEntry*> board;
    board.reserve(entries_.size());
    for (const SessionEntry& e : entries_) board.push_back(&e);
    const std::size_t boardSize = std::min(kLeaderboardSize, board.size());
    std::partial_sort(board.begin(), board.begin() + static_cast<std::ptrdiff_t>(boardSize), board.end(),
                      [](const SessionEntry* a, const SessionEntry* b) { return compareForLeaderboard(*a, *b); });
    board.resize(boardSize);
    std::set<std::string> boardIds;
    for (const SessionEntry* e : board) boardIds.insert(e->id);
    std::vector<const SessionEntry*> recent;
    for (const SessionEntry& e : entries_) {
        // Exclusion is by id, so any entry sharing an id with a board entry is also kept out of
        // the recent part.
        if (!boardIds.count(e.id)) recent.push_back(&e);
    }
    const std::size_t recentSize = std::min(kRecentSize, recent.size());
    std::partial_sort(recent.begin(), recent.begin() + static_cast<std::ptrdiff_t>(recentSize), recent.end(),
                      [](const SessionEntry* a, const SessionEntry* b) { return a->completedAt > b->completedAt; });
    recent.resize(recentSize);

    // Take the list apart without deleting rows that stay.
    while (listLayout_->count() > 0) delete listLayout_->takeAt(0);
    std::map<QString, SwipeToDismiss*> kept;
    order_.clear();
    auto place = [&](const QString& key, auto&& make, auto&& update) {
        SwipeToDismiss* row = nullptr;
        // A row is reused when its key matches and it has not been dismissed. Keys carry the
        // part's prefix, so a record moving between the board and the recent part gets a new card.
        // A dismissed row is rebuilt from scratch and its old widget is deleted with the leftovers
        // below.
        if (auto it = rows_.find(key); it != rows_.end() && !it->second->dismissed()) {
            row = it->second;
            // Removing the reused row from rows_ leaves behind only rows that were not placed, for
            // the cleanup after the loops.
            rows_.erase(it);
            update(row);
        } else {
            row = make();
        }
        kept[key] = row;
        order_ << key;
        listLayout_->addWidget(row);
    };
    if (!board.empty()) listLayout_->addWidget(topHeading_);
    for (std::size_t i = 0; i < board.size(); ++i) {
        const SessionEntry& e = *board[i];
        const int rank = static_cast<int>(i) + 1;
        const QString key = QStringLiteral("leaderboard-") + QString::fromStdString(e.id);
        place(
            key,
            [&] {
                // The card takes its own copy of the entry, which keeps it independent of the
                // trimming of entries_ at the end.
                auto* card = new LeaderboardRow(rank, e, actions_);
                return makeRow(key, card, [card]() -> const SessionEntry& { return card->entry(); });
            },
            [&](SwipeToDismiss* row) { static_cast<LeaderboardRow*>(row->child())->setEntry(rank, e); });
    }
    if (!recent.empty()) listLayout_->addWidget(recentHeading_);
    for (const SessionEntry* e : recent) {
        const QString key = QStringLiteral("recent-") + QString::fromStdString(e->id);
        place(
            key,
            [&] {
                auto* card = new RecentRow(*e);
                return makeRow(key, card, [card]() -> const SessionEntry& { return card->entry(); });
            },
            [&](SwipeToDismiss* row) { static_cast<RecentRow*>(row->child())->setEntry(*e); });
    }
    // The stretch keeps the cards packed at the top when the list is shorter than the view.
    listLayout_->addStretch(1);
    // Rows whose record left their part of the list go, with any edit in progress.
    for (auto& [key, row] : rows_) {
        row->hide();
        row->deleteLater();
    }
    // rows_ now holds exactly the rows in the layout, keyed as in order_.
    rows_ = std::move(kept);
    topHeading_->setVisible(!board.empty());
    recentHeading_->setVisible(!recent.empty());
    empty_->setVisible(entries_.empty());
    scroll_->setVisible(!entries_.empty());

    // entries_ is trimmed to the records on screen and keeps its input order, not the display
    // order. board and recent point into the old storage and are not used after the moves.
    std::set<const SessionEntry*> shown(board.begin(), board.end());
    shown.insert(recent.begin(), recent.end());
    std::vector<SessionEntry> shownEntries;
    shownEntries.reserve(shown.size());
    for (SessionEntry& e : entries_)
        if (shown.count(&e) != 0) shownEntries.push_back(std::move(e));
    entries_ = std::move(shownEntries);
}

// Gives the keys in display order: board keys first, then recent keys.
QStringList HistoryScreen::rowKeys() const {
    return order_;
}

SwipeToDismiss* HistoryScreen::row(const QString& key) const {
    auto it = rows_.find(key);
    // An unknown key, or one whose row was deleted by a swipe, gives null.
    return it == rows_.end() ? nullptr : it->second;
}

}  // namespace pestrel
