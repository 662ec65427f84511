#include "ui/history/stats_screen.h"

#include <QButtonGroup>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "store/local_store.h"
#include "toolkit/core/continuation.h"
#include "toolkit/widgets/navigator.h"
#include "ui/history/stats_charts.h"
#include "ui/style/fonts.h"
#include "ui/style/labels.h"
#include "ui/style/page_bar.h"
#include "ui/style/theme.h"

namespace pestrel {

namespace {

// The widest the page's column grows; on larger windows it stays centred.
constexpr int kMaxColumnWidth = 880;

// A panel of the page: the surface colour with rounded corners.
class Card final : public QWidget {
public:
    explicit Card(QWidget* parent = nullptr) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 12, 12);
        p.fillPath(path, Theme::surface);
    }
};

// Keeps its one child at most kMaxColumnWidth wide, centred.
class CentredColumn final : public QWidget {
public:
    explicit CentredColumn(QWidget* child) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->addStretch(0);
        row->addWidget(child, 1);
        row->addStretch(0);
        child->setMaximumWidth(kMaxColumnWidth);
    }
};

QVBoxLayout* cardLayout(Card* card) {
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(8);
    return layout;
}

QLabel* heading(const QString& text) {
    auto* label = textLabel(text, Theme::textPrimary, 14, QFont::DemiBold);
    label->setAccessibleName(text);
    return label;
}

QLabel* caption(const QString& text) {
    return textLabel(text, Theme::textSecondary, 11, QFont::DemiBold);
}

// A big figure in the app's rounded display face.
QLabel* figure() {
    auto* label = textLabel({}, Theme::accent, 22, QFont::Bold);
    QFont f = label->font();
    f.setFamily(displayFontFamily(QStringLiteral("Fredoka")));
    label->setFont(f);
    return label;
}

QString sessionsText(int n) {
    return n == 0 ? QStringLiteral("No sessions")
                  : QString::number(n) + (n == 1 ? QStringLiteral(" session") : QStringLiteral(" sessions"));
}

QString daysText(int n) {
    return QString::number(n) + (n == 1 ? QStringLiteral(" day") : QStringLiteral(" days"));
}

// The two segments of the span switch.
QPushButton* segment(const QString& text, const QString& accessibleName) {
    auto* button = new QPushButton(text);
    button->setCheckable(true);
    button->setAccessibleName(accessibleName);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral(
        "QPushButton { background: #1E242E; color: #9AA4B2; border: none; border-radius: 8px; padding: 4px 10px;"
        " font-weight: 600; min-height: 0; min-width: 0; }"
        "QPushButton:checked { background: #FFB02E; color: #1A1205; }"
        "QPushButton:focus { border: 2px solid #FFB02E; }"));
    return button;
}

}  // namespace

StatsScreen::StatsScreen(LocalStore& store, std::function<QDate()> today, QWidget* parent)
    : QWidget(parent),
      store_(store),
      today_(today ? std::move(today)
                   : std::function<QDate()>([] { return localDateOf(QDateTime::currentDateTime()); })),
      firstDayOfWeek_(QLocale().firstDayOfWeek()),
      todayFocus_(figure()),
      todayDetail_(textLabel({}, Theme::textSecondary, 11, QFont::Normal)),
      weekFocus_(figure()),
      weekDetail_(textLabel({}, Theme::textSecondary, 11, QFont::Normal)),
      currentStreak_(figure()),
      longestStreak_(figure()),
      span14_(segment(QStringLiteral("14 days"), QStringLiteral("Last 14 days"))),
      span30_(segment(QStringLiteral("30 days"), QStringLiteral("Last 30 days"))),
      daily_(new DailyFocusChart),
      scores_(new ScoreTrendChart),
      heatMap_(new EndingsHeatMap),
      note_(wrappedLabel({}, Theme::textMuted)) {
    setObjectName(QStringLiteral("statsPage"));
    setAccessibleName(QStringLiteral("Statistics"));
    pageBackground(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makePageBar(QStringLiteral("Statistics"), [this] {
        if (Navigator* navigator = Navigator::of(this)) navigator->pop();
    }));

    auto* column = new QWidget;
    auto* content = new QVBoxLayout(column);
    content->setContentsMargins(16, 4, 16, 20);
    content->setSpacing(12);

    // Today and this week.
    auto* glance = new QHBoxLayout;
    glance->setSpacing(12);
    const auto glanceCard = [&](const QString& title, QLabel* focus, QLabel* detail, const char* name) {
        auto* card = new Card;
        card->setObjectName(QLatin1String(name));
        auto* l = cardLayout(card);
        l->setSpacing(2);
        l->addWidget(caption(title));
        focus->setObjectName(QLatin1String(name) + QStringLiteral("Focus"));
        detail->setWordWrap(true);
        detail->setObjectName(QLatin1String(name) + QStringLiteral("Detail"));
        l->addWidget(focus);
        l->addWidget(detail);
        glance->addWidget(card, 1);
    };
    glanceCard(QStringLiteral("TODAY"), todayFocus_, todayDetail_, "today");
    glanceCard(QStringLiteral("THIS WEEK"), weekFocus_, weekDetail_, "week");
    content->addLayout(glance);

    // Streaks.
    auto* streaks = new Card;
    streaks->setObjectName(QStringLiteral("streaks"));
    auto* streakRow = new QHBoxLayout(streaks);
    streakRow->setContentsMargins(16, 12, 16, 12);
    const auto streak = [&](const QString& title, QLabel* value, const char* name) {
        auto* box = new QVBoxLayout;
        box->setSpacing(2);
        box->addWidget(caption(title));
        value->setObjectName(QLatin1String(name));
        box->addWidget(value);
        streakRow->addLayout(box, 1);
    };
    streak(QStringLiteral("CURRENT STREAK"), currentStreak_, "currentStreak");
    streak(QStringLiteral("LONGEST STREAK"), longestStreak_, "longestStreak");
    content->addWidget(streaks);

    // Focus per day, with the span switch.
    auto* dailyCard = new Card;
    auto* dailyLayout = cardLayout(dailyCard);
    auto* dailyHead = new QHBoxLayout;
    dailyHead->addWidget(heading(QStringLiteral("Focus per day")), 1);
    span14_->setObjectName(QStringLiteral("span14"));
    span30_->setObjectName(QStringLiteral("span30"));
    auto* spans = new QButtonGroup(this);
    spans->setExclusive(true);
    spans->addButton(span14_);
    spans->addButton(span30_);
    span14_->setChecked(true);
    dailyHead->addWidget(span14_);
    dailyHead->addWidget(span30_);
    // Toggled, not clicked: assistive technology switches a checkable button without a click.
    connect(span14_, &QAbstractButton::toggled, this, [this](bool on) {
        if (on) setSpanDays(14);
    });
    connect(span30_, &QAbstractButton::toggled, this, [this](bool on) {
        if (on) setSpanDays(30);
    });
    dailyLayout->addLayout(dailyHead);
    dailyLayout->addWidget(daily_);
    content->addWidget(dailyCard);

    // Score per session.
    auto* scoreCard = new Card;
    auto* scoreLayout = cardLayout(scoreCard);
    scoreLayout->addWidget(heading(QStringLiteral("On-task score")));
    scoreLayout->addWidget(scores_);
    // The legend: a grey dot for each session, an amber line for the moving average.
    auto* legend = new QWidget;
    auto* legendRow = new QHBoxLayout(legend);
    legendRow->setContentsMargins(0, 0, 0, 0);
    legendRow->setSpacing(4);
    const auto legendPart = [&](const QString& text, const QColor& color) {
        QLabel* part = textLabel(text, color, 10, QFont::Normal);
        legendRow->addWidget(part);
    };
    legendPart(QStringLiteral("\u25CF"), Theme::textSecondary);
    legendPart(QStringLiteral("each session"), Theme::textSecondary);
    legendRow->addSpacing(12);
    legendPart(QStringLiteral("\u2501"), Theme::accent);
    legendPart(QStringLiteral("average of the last %1").arg(HistoryStats::kMovingAverageSessions),
               Theme::textSecondary);
    legendRow->addStretch(1);
    legend->setAccessibleName(QStringLiteral("Grey dots: each session; amber line: the average of the last %1")
                                  .arg(HistoryStats::kMovingAverageSessions));
    scoreLayout->addWidget(legend);
    content->addWidget(scoreCard);

    // When sessions end.
    auto* heatCard = new Card;
    auto* heatLayout = cardLayout(heatCard);
    heatLayout->addWidget(heading(QStringLiteral("When sessions end")));
    heatLayout->addWidget(heatMap_);
    content->addWidget(heatCard);

    note_->setObjectName(QStringLiteral("statsNote"));
    note_->hide();
    content->addWidget(note_);
    content->addStretch(1);

    auto* scroll = new QScrollArea;
    scroll->setWidget(new CentredColumn(column));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->widget()->setAutoFillBackground(false);
    layout->addWidget(scroll, 1);

    showStats(computeHistoryStats({}, today_(), firstDayOfWeek_));
    reload();
}

void StatsScreen::reload() {
    const quint64 generation = ++generation_;
    const QDate today = today_();
    const Qt::DayOfWeek firstDay = firstDayOfWeek_;
    // The history is read on the store's worker and the figures computed on the shared pool, from the records as
    // the future holds them (a continuation given the records themselves would be given a copy).
    QFuture<HistoryStats> figures = store_.loadSessions().then(
        QtFuture::Launch::Async, [today, firstDay](QFuture<std::vector<SessionRecord>> read) {
            return computeHistoryStats(*read.constBegin(), today, firstDay);
        });
    onFinished(this, std::move(figures), [this, generation](const HistoryStats& stats) {
        if (generation == generation_) showStats(stats);
    });
}

void StatsScreen::showStats(HistoryStats stats) {
    stats_ = std::move(stats);
    const auto glance = [](const QString& when, const PeriodFigures& period, QLabel* focus, QLabel* detail) {
        focus->setText(formatFocusTime(period.focusMs));
        focus->setAccessibleName(when + QStringLiteral(": ") + formatFocusTime(period.focusMs) +
                                 QStringLiteral(" of focus"));
        QString text = sessionsText(period.sessions);
        QString spoken = when + QStringLiteral(": ") + sessionsText(period.sessions);
        if (const auto score = period.averageScore()) {
            text += QStringLiteral("\n%1% on task").arg(*score);
            spoken += QStringLiteral(", average on-task score %1%").arg(*score);
        }
        detail->setText(text);
        detail->setAccessibleName(spoken);
    };
    glance(QStringLiteral("Today"), stats_.todayFigures, todayFocus_, todayDetail_);
    glance(QStringLiteral("This week"), stats_.week, weekFocus_, weekDetail_);
    currentStreak_->setText(daysText(stats_.currentStreak));
    currentStreak_->setAccessibleName(QStringLiteral("Current streak: ") + daysText(stats_.currentStreak));
    longestStreak_->setText(daysText(stats_.longestStreak));
    longestStreak_->setAccessibleName(QStringLiteral("Longest streak: ") + daysText(stats_.longestStreak));
    heatMap_->setEndings(stats_.endings, firstDayOfWeek_);
    if (stats_.unreadable > 0) {
        note_->setText(stats_.unreadable == 1
                           ? QStringLiteral("1 session has a completion time that cannot be read; it is not counted.")
                           : QStringLiteral("%1 sessions have a completion time that cannot be read; they are not "
                                            "counted.")
                                 .arg(stats_.unreadable));
        note_->setAccessibleName(note_->text());
    }
    note_->setVisible(stats_.unreadable > 0);
    showSpan();
    emit reloaded();
}

void StatsScreen::setSpanDays(int days) {
    const int span = days <= 14 ? 14 : 30;
    QAbstractButton* button = span == 14 ? span14_ : span30_;
    if (span == spanDays_ && button->isChecked()) return;
    spanDays_ = span;
    button->setChecked(true);  // the group releases the other one
    showSpan();
}

void StatsScreen::showSpan() {
    daily_->setDays(stats_.lastDays(spanDays_));
    scores_->setPoints(stats_.lastScores(spanDays_), spanDays_);
}

}  // namespace pestrel
