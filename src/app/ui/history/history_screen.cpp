#include "ui/history/history_screen.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cmath>
#include <set>

#include "store/timer_prefs.h"
#include "toolkit/widgets/modal_dialog.h"
#include "toolkit/widgets/navigator.h"
#include "toolkit/widgets/swipe_to_dismiss.h"
#include "ui/style/border_side.h"
#include "ui/style/display_text.h"
#include "ui/style/focus_ring.h"
#include "ui/style/icons.h"
#include "ui/style/labels.h"
#include "ui/style/tabular_figures.h"
#include "ui/style/theme.h"
#include "ui/style/themed_dialog.h"

namespace pestrel {

namespace {

constexpr std::size_t kLeaderboardSize = 10;
constexpr std::size_t kRecentSize = 5;

// Figures in the page's texts are the typeface's default ones, which are equal-width in the app's text faces.

void paintCard(QWidget* widget, int radius) {
    QPainter p(widget);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(widget->rect()), radius, radius);
    p.fillPath(path, Theme::surface);
}

// Numbers (rank, score, date) with every digit in a cell of the same width, so that columns of them line up and
// nothing shifts when a value changes: the countdown's way of drawing tabular figures.
class FiguresLabel final : public QLabel {
public:
    FiguresLabel(const QString& name, const QColor& color, qreal pointSize, QFont::Weight weight) {
        setObjectName(name);
        styleText(this, color, pointSize, weight);
    }
    QSize sizeHint() const override {
        const QMargins m = contentsMargins();
        return {static_cast<int>(std::ceil(style().advance(text()))) + m.left() + m.right(),
                fontMetrics().height() + m.top() + m.bottom()};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        const TabularFigures figures = style();
        const qreal width = figures.advance(text());
        const QRect r = contentsRect();
        const qreal x = alignment() & Qt::AlignRight ? r.right() + 1 - width : r.left();
        const QFontMetricsF metrics(font());
        const qreal baseline = r.top() + (r.height() - metrics.height()) / 2 + metrics.ascent();
        figures.draw(p, QPointF(x, baseline), text());
    }

private:
    TabularFigures style() const { return TabularFigures{palette().color(QPalette::WindowText), font()}; }
};

// What shows behind a row while it is swiped away: a red card with a white trash can at its right end.
void deleteBackground(QPainter& painter, const QRect& rect) {
    QPainterPath path;
    path.addRoundedRect(QRectF(rect), 12, 12);
    painter.fillPath(path, Theme::danger);
    const int size = 22;
    painter.drawPixmap(QRect(rect.right() - 20 - size, rect.center().y() - size / 2, size, size),
                       iconPixmap(IconKind::trash, Qt::white, size, painter.device()->devicePixelRatioF()));
}

QString scoreText(int percent) {
    return QString::number(percent) + QStringLiteral("%");
}

}  // namespace

std::optional<SessionEntry> toEntry(const SessionRecord& record) {
    const auto completedAt = parseIsoLocal(record.completedAt);
    if (!completedAt) return std::nullopt;
    return SessionEntry{record.id, record.name, record.label, record.scorePercent, *completedAt};
}

bool compareForLeaderboard(const SessionEntry& a, const SessionEntry& b) {
    if (a.scorePercent != b.scorePercent) return a.scorePercent > b.scorePercent;
    return a.completedAt > b.completedAt;
}

QString formatDate(LocalDateTime time) {
    const std::string text = formatIsoLocal(time);
    return QString::fromStdString(text.substr(0, text.find('T')));
}

void confirmDeleteDialog(QWidget* context, const std::string& name, std::function<void(bool)> done) {
    auto* dialog = themedDialog(QStringLiteral("Delete session?"), context);
    dialog->setObjectName(QStringLiteral("confirmDeleteDialog"));
    dialog->setMessage(QStringLiteral("This removes \"") + shortenedForDisplay(QString::fromStdString(name)) +
                       QStringLiteral("\" from your history."));
    dialog->addButton(QStringLiteral("Cancel"), false);
    dialog->addButton(QStringLiteral("Delete"), true, ModalDialog::ButtonRole::destructive);
    dialog->present([done = std::move(done)](std::optional<QVariant> value) {
        if (done) done(value && value->toBool());
    });
}

// ---- TextButton -----------------------------------------------------------------------------------------------

TextButton::TextButton(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TextButton::setPlaceholder(const QString& placeholder) {
    placeholder_ = placeholder;
    update();
}

QSize TextButton::sizeHint() const {
    const QString shown = text().isEmpty() ? placeholder_ : text();
    return {fontMetrics().horizontalAdvance(shown) + 4, fontMetrics().height() + 2};
}

QSize TextButton::minimumSizeHint() const {
    return {20, fontMetrics().height() + 2};
}

void TextButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const bool empty = text().isEmpty();
    QColor color = palette().color(QPalette::WindowText);
    if (empty) color = Theme::textMuted;
    if (underMouse()) color = color.lighter(125);
    p.setPen(color);
    QFont font = this->font();
    if (empty) font.setItalic(true);
    p.setFont(font);
    const QString shown = empty ? placeholder_ : text();
    p.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft, QFontMetrics(font).elidedText(shown, Qt::ElideRight, width()));
    const BorderSide ring = focusRingSide(this);
    if (ring.width > 0) {
        p.setPen(QPen(ring.color, ring.width));
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
    }
}

// ---- LeaderboardRow -------------------------------------------------------------------------------------------

namespace {

// A compact field with a check mark at its end; both are created hidden inside `editor`.
QLineEdit* buildEditor(QWidget* editor, qreal pointSize, const QColor& color, int checkSize,
                       std::function<void()> save) {
    auto* layout = new QHBoxLayout(editor);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* field = new QLineEdit(editor);
    styleText(field, color, pointSize, QFont::Normal);
    field->setStyleSheet(QStringLiteral("QLineEdit { padding: 1px 6px; } QLineEdit:focus { padding: 0px 5px; }"));
    auto* check = new QToolButton(editor);
    check->setObjectName(QStringLiteral("saveEdit"));
    check->setAccessibleName(QStringLiteral("Save"));
    check->setToolTip(QStringLiteral("Save"));
    check->setAutoRaise(true);
    check->setIcon(makeIcon(IconKind::check, Theme::accent));
    check->setIconSize(QSize(checkSize, checkSize));
    QObject::connect(field, &QLineEdit::returnPressed, editor, save);
    QObject::connect(check, &QToolButton::clicked, editor, save);
    layout->addWidget(field, 1);
    layout->addWidget(check);
    return field;
}

}  // namespace

LeaderboardRow::LeaderboardRow(int rank, SessionEntry entry, const HistoryActions& actions, QWidget* parent)
    : QWidget(parent),
      rank_(rank),
      entry_(std::move(entry)),
      actions_(actions),
      rankLabel_(new FiguresLabel(QStringLiteral("rankText"), Theme::accent, 16, QFont::Bold)),
      nameButton_(new TextButton),
      labelButton_(new TextButton),
      nameEditor_(new QWidget),
      labelEditor_(new QWidget),
      score_(new FiguresLabel(QStringLiteral("scoreText"), Theme::textPrimary, 15, QFont::Bold)),
      date_(new FiguresLabel(QStringLiteral("dateText"), Theme::textSecondary, 12, QFont::Normal)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 10, 16, 10);
    layout->setSpacing(12);
    rankLabel_->setFixedWidth(32);
    rankLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(rankLabel_);

    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    nameButton_->setObjectName(QStringLiteral("nameButton"));
    styleText(nameButton_, Theme::textPrimary, 16, QFont::DemiBold);
    connect(nameButton_, &QAbstractButton::clicked, this, [this] { startEditing(true); });
    labelButton_->setObjectName(QStringLiteral("labelButton"));
    labelButton_->setPlaceholder(QStringLiteral("Add label"));
    styleText(labelButton_, Theme::textMuted, 12, QFont::Normal);
    connect(labelButton_, &QAbstractButton::clicked, this, [this] { startEditing(false); });
    nameEditor_->hide();
    labelEditor_->hide();
    column->addWidget(nameButton_);
    column->addWidget(nameEditor_);
    column->addWidget(labelButton_);
    column->addWidget(labelEditor_);
    layout->addLayout(column, 1);
    layout->addWidget(score_);
    layout->addWidget(date_);
    showState();
}

void LeaderboardRow::setEntry(int rank, SessionEntry entry) {
    rank_ = rank;
    entry_ = std::move(entry);
    showState();
}

void LeaderboardRow::showState() {
    rankLabel_->setText(QStringLiteral("#") + QString::number(rank_));
    const QString name = QString::fromStdString(entry_.name);
    const QString label = QString::fromStdString(entry_.label);
    nameButton_->setText(shortenedForDisplay(name));
    nameButton_->setToolTip(fullTextToolTip(name));
    nameButton_->setAccessibleName(QStringLiteral("Rename ") + shortenedForDisplay(name, kToolTipLimit));
    labelButton_->setText(shortenedForDisplay(label));
    labelButton_->setToolTip(fullTextToolTip(label));
    labelButton_->setAccessibleName(QStringLiteral("Edit label, currently ") +
                                    shortenedForDisplay(label, kToolTipLimit));
    score_->setText(scoreText(entry_.scorePercent));
    date_->setText(formatDate(entry_.completedAt));
    nameButton_->setVisible(!editingName_);
    nameEditor_->setVisible(editingName_);
    labelButton_->setVisible(!editingLabel_);
    labelEditor_->setVisible(editingLabel_);
}

void LeaderboardRow::startEditing(bool name) {
    QLineEdit*& field = name ? nameField_ : labelField_;
    if (!field) {
        field = name ? buildEditor(nameEditor_, 16, Theme::textPrimary, 18, [this] { saveName(); })
                     : buildEditor(labelEditor_, 12, Theme::textSecondary, 14, [this] { saveLabel(); });
        field->setObjectName(name ? QStringLiteral("nameField") : QStringLiteral("labelField"));
        field->setAccessibleName(name ? QStringLiteral("Name") : QStringLiteral("Label"));
        const QString text = QString::fromStdString(name ? entry_.name : entry_.label);
        // A field keeps 32767 characters unless told otherwise; saving it unchanged must not cut a longer text.
        field->setMaxLength(std::max<int>(field->maxLength(), int(std::min<qsizetype>(text.size(), INT_MAX))));
        field->setText(text);
    }
    (name ? editingName_ : editingLabel_) = true;
    showState();
    field->setFocus(Qt::OtherFocusReason);
    // A press anywhere outside the field saves it.
    qApp->installEventFilter(this);
}

void LeaderboardRow::saveName() {
    if (!editingName_) return;
    editingName_ = false;
    const QString text = nameField_->text().trimmed();
    if (!text.isEmpty() && text.toStdString() != entry_.name && actions_.onRename) {
        actions_.onRename(entry_.id, text.toStdString());
    }
    if (!editingLabel_) qApp->removeEventFilter(this);
    showState();
}

void LeaderboardRow::saveLabel() {
    if (!editingLabel_) return;
    editingLabel_ = false;
    const QString text = labelField_->text().trimmed();
    if (text.toStdString() != entry_.label && actions_.onRelabel) actions_.onRelabel(entry_.id, text.toStdString());
    if (!editingName_) qApp->removeEventFilter(this);
    showState();
}

bool LeaderboardRow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        auto outside = [&](QWidget* editor) {
            return editor->isVisible() && !QRect(editor->mapToGlobal(QPoint(0, 0)), editor->size()).contains(at);
        };
        // Saving here, before the press reaches its target, so a tap on another row's name starts that edit
        // after this one has ended.
        if (editingName_ && outside(nameEditor_)) saveName();
        if (editingLabel_ && outside(labelEditor_)) saveLabel();
    }
    return QWidget::eventFilter(watched, event);
}

void LeaderboardRow::paintEvent(QPaintEvent*) {
    paintCard(this, 12);
}

// ---- RecentRow ------------------------------------------------------------------------------------------------

RecentRow::RecentRow(SessionEntry entry, QWidget* parent)
    : QWidget(parent),
      entry_(std::move(entry)),
      name_(textLabel({}, Theme::textSecondary, 13, QFont::Normal)),
      score_(new FiguresLabel(QStringLiteral("scoreText"), Theme::textSecondary, 13, QFont::Normal)),
      date_(new FiguresLabel(QStringLiteral("dateText"), Theme::textMuted, 12, QFont::Normal)) {
    // A recent row has no control of its own: it takes focus itself, so that Delete can reach it.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleDescription(QStringLiteral("Press Delete to remove it from your history."));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 8);
    layout->setSpacing(12);
    name_->setMinimumWidth(20);
    name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(name_, 1);
    layout->addWidget(score_);
    layout->addWidget(date_);
    setEntry(entry_);
}

void RecentRow::setEntry(SessionEntry entry) {
    entry_ = std::move(entry);
    const QString name = shortenedForDisplay(QString::fromStdString(entry_.name));
    name_->setText(name_->fontMetrics().elidedText(name, Qt::ElideRight, std::max(name_->width(), 200)));
    name_->setToolTip(fullTextToolTip(QString::fromStdString(entry_.name)));
    name_->setAccessibleName(shortenedForDisplay(QString::fromStdString(entry_.name), kToolTipLimit));
    score_->setText(scoreText(entry_.scorePercent));
    date_->setText(formatDate(entry_.completedAt));
    setAccessibleName(name + QStringLiteral(", ") + score_->text() + QStringLiteral(", ") + date_->text());
}

void RecentRow::paintEvent(QPaintEvent*) {
    // The name is cut to the width it has now.
    const QString name = shortenedForDisplay(QString::fromStdString(entry_.name));
    const QString cut = name_->fontMetrics().elidedText(name, Qt::ElideRight, name_->width());
    if (name_->text() != cut) name_->setText(cut);
    paintCard(this, 10);
    const BorderSide ring = focusRingSide(this);
    if (ring.width > 0) {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(ring.color, ring.width));
        const qreal inset = ring.width / 2.0;
        p.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), 10 - inset, 10 - inset);
    }
}

// ---- HistoryScreen --------------------------------------------------------------------------------------------

HistoryScreen::HistoryScreen(HistoryActions actions, QWidget* parent)
    : QWidget(parent),
      actions_(std::move(actions)),
      scroll_(new QScrollArea),
      list_(new QWidget),
      listLayout_(new QVBoxLayout(list_)),
      empty_(textLabel(QStringLiteral("No sessions yet \u2014 finish a focus session to get on the board."),
                       Theme::textSecondary, 16, QFont::Normal)),
      topHeading_(textLabel(QStringLiteral("Top 10"), Theme::textPrimary, 18, QFont::DemiBold)),
      recentHeading_(textLabel(QStringLiteral("Recent"), Theme::textPrimary, 18, QFont::DemiBold)) {
    setObjectName(QStringLiteral("historyScreen"));
    setAccessibleName(QStringLiteral("History"));
    pageBackground(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QWidget;
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(12, 10, 12, 10);
    auto* back = new QToolButton;
    back->setObjectName(QStringLiteral("backButton"));
    back->setAccessibleName(QStringLiteral("Back"));
    back->setToolTip(QStringLiteral("Back"));
    back->setArrowType(Qt::LeftArrow);
    back->setAutoRaise(true);
    connect(back, &QToolButton::clicked, this, [this] {
        if (Navigator* navigator = Navigator::of(this)) navigator->pop();
    });
    barLayout->addWidget(back);
    auto* title = textLabel(QStringLiteral("History"), Theme::textPrimary, 18, QFont::DemiBold);
    title->setAccessibleName(title->text());
    barLayout->addWidget(title, 1);
    if (actions_.onStats) {
        auto* stats = new QToolButton;
        stats->setObjectName(QStringLiteral("statsButton"));
        stats->setText(QStringLiteral("Stats"));
        stats->setAccessibleName(QStringLiteral("Stats"));
        stats->setToolTip(QStringLiteral("Statistics"));
        stats->setAutoRaise(true);
        stats->setFocusPolicy(Qt::StrongFocus);
        connect(stats, &QToolButton::clicked, this, [this] { actions_.onStats(); });
        barLayout->addWidget(stats);
    }
    if (actions_.onExport || actions_.onImport) {
        auto* more = new QToolButton;
        more->setObjectName(QStringLiteral("historyMenuButton"));
        more->setAccessibleName(QStringLiteral("More"));
        more->setToolTip(QStringLiteral("Export or import"));
        more->setAutoRaise(true);
        more->setFocusPolicy(Qt::StrongFocus);
        more->setIconSize(QSize(22, 22));
        more->setIcon(makeIcon(IconKind::more, Theme::textPrimary));
        more->setPopupMode(QToolButton::InstantPopup);
        auto* menu = new QMenu(more);
        const auto add = [&](const QString& text, const char* name, std::function<void()> run) {
            QAction* action = menu->addAction(text);
            action->setObjectName(QLatin1String(name));
            connect(action, &QAction::triggered, this, std::move(run));
        };
        if (actions_.onExport) {
            add(QStringLiteral("Export as CSV\u2026"), "exportCsvAction",
                [this] { actions_.onExport(ExportFormat::csv); });
            add(QStringLiteral("Export as JSON\u2026"), "exportJsonAction",
                [this] { actions_.onExport(ExportFormat::json); });
        }
        if (actions_.onImport) add(QStringLiteral("Import\u2026"), "importAction", [this] { actions_.onImport(); });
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
    setEntries({});
}

SwipeToDismiss* HistoryScreen::makeRow(const QString& key, QWidget* card,
                                       std::function<const SessionEntry&()> entryOf) {
    card->setObjectName(key);
    const std::string id = entryOf().id;
    auto* row = new SwipeToDismiss(
        card, deleteBackground,
        [this, entryOf](std::function<void(bool)> answer) {
            confirmDeleteDialog(this, entryOf().name, std::move(answer));
        },
        [this, key, id] {
            // The row leaves the list at once; the reload after the delete brings the rest up to date.
            if (auto it = rows_.find(key); it != rows_.end()) {
                it->second->hide();
                it->second->deleteLater();
                rows_.erase(it);
                order_.removeAll(key);
            }
            if (actions_.onDelete) actions_.onDelete(id);
        });
    row->setObjectName(QStringLiteral("row:") + key);
    return row;
}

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
        if (auto it = rows_.find(key); it != rows_.end() && !it->second->dismissed()) {
            row = it->second;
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
    listLayout_->addStretch(1);
    // Rows whose record left their part of the list go, with any edit in progress.
    for (auto& [key, row] : rows_) {
        row->hide();
        row->deleteLater();
    }
    rows_ = std::move(kept);
    topHeading_->setVisible(!board.empty());
    recentHeading_->setVisible(!recent.empty());
    empty_->setVisible(entries_.empty());
    scroll_->setVisible(!entries_.empty());
}

QStringList HistoryScreen::rowKeys() const {
    return order_;
}

SwipeToDismiss* HistoryScreen::row(const QString& key) const {
    auto it = rows_.find(key);
    return it == rows_.end() ? nullptr : it->second;
}

}  // namespace pestrel
