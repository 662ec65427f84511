#include "ui/history/stats_screen.h"

#include <QButtonGroup>
#include <QDateTime>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "store/local_store.h"
#include "toolkit/core/clock.h"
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

// Captions and figures wrap: in a narrow window or a language of longer words the cards grow taller, not wider.
QLabel* caption(const QString& text) {
    QLabel* label = textLabel(text, Theme::textSecondary, 11, QFont::DemiBold);
    label->setWordWrap(true);
    return label;
}

// A big figure in the app's rounded display face.
QLabel* figure() {
    auto* label = textLabel({}, Theme::accent, 22, QFont::Bold);
    label->setWordWrap(true);
    QFont f = label->font();
    f.setFamily(displayFontFamily(QStringLiteral("Fredoka")));
    label->setFont(f);
    return label;
}

// English counts 1 apart; the %n forms carry every language's plural forms.
QString sessionsText(int n) {
    if (n == 0) return StatsScreen::tr("No sessions");
    return n == 1 ? StatsScreen::tr("1 session") : StatsScreen::tr("%n sessions", nullptr, n);
}

QString daysText(int n) {
    return n == 1 ? StatsScreen::tr("1 day") : StatsScreen::tr("%n days", nullptr, n);
}

// The two segments of the span switch: radio buttons drawn as segments, so assistive technology announces one
// choice of two.
QRadioButton* segment(const QString& text, const QString& accessibleName) {
    auto* button = new QRadioButton(text);
    button->setAccessibleName(accessibleName);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral(
        "QRadioButton { background: #1E242E; color: #9AA4B2; border: none; border-radius: 8px; padding: 4px 10px;"
        " font-weight: 600; spacing: 0; }"
        "QRadioButton::indicator { width: 0; height: 0; border: none; image: none; }"
        "QRadioButton:checked { background: #FFB02E; color: #1A1205; }"
        "QRadioButton:focus { border: 2px solid #FFB02E; padding: 2px 8px; }"));
    return button;
}

}  // namespace

StatsScreen::StatsScreen(LocalStore& store, const Clock& clock, QWidget* parent)
    : QWidget(parent),
      store_(store),
      clock_(clock),
      firstDayOfWeek_(QLocale().firstDayOfWeek()),
      todayFocus_(figure()),
      todayDetail_(textLabel({}, Theme::textSecondary, 11, QFont::Normal)),
      weekFocus_(figure()),
      weekDetail_(textLabel({}, Theme::textSecondary, 11, QFont::Normal)),
      currentStreak_(figure()),
      longestStreak_(figure()),
      span14_(segment(tr("14 days"), tr("Last 14 days"))),
      span30_(segment(tr("30 days"), tr("Last 30 days"))),
      daily_(new DailyFocusChart),
      scores_(new ScoreTrendChart),
      heatMap_(new EndingsHeatMap),
      note_(wrappedLabel({}, Theme::textMuted)) {
    setObjectName(QStringLiteral("statsPage"));
    setAccessibleName(tr("Statistics"));
    pageBackground(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makePageBar(tr("Statistics"), [this] {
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
        // The two cards take the taller one's height; the rest stays below, so both headings sit on one line.
        l->addStretch(1);
        glance->addWidget(card, 1);
    };
    glanceCard(tr("TODAY"), todayFocus_, todayDetail_, "today");
    glanceCard(tr("THIS WEEK"), weekFocus_, weekDetail_, "week");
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
    streak(tr("CURRENT STREAK"), currentStreak_, "currentStreak");
    streak(tr("LONGEST STREAK"), longestStreak_, "longestStreak");
    content->addWidget(streaks);

    // Focus per day, with the span switch.
    auto* dailyCard = new Card;
    auto* dailyLayout = cardLayout(dailyCard);
    auto* dailyHead = new QHBoxLayout;
    // The heading wraps before the switch leaves the card.
    QLabel* dailyHeading = heading(tr("Focus per day"));
    dailyHeading->setWordWrap(true);
    dailyHead->addWidget(dailyHeading, 1);
    span14_->setObjectName(QStringLiteral("span14"));
    span30_->setObjectName(QStringLiteral("span30"));
    // One choice of two, named as a whole: a group box without a frame holds the two radio buttons.
    auto* spanBox = new QGroupBox;
    spanBox->setObjectName(QStringLiteral("spanChoice"));
    spanBox->setAccessibleName(tr("Days shown"));
    spanBox->setFlat(true);
    spanBox->setStyleSheet(QStringLiteral("QGroupBox { border: none; margin: 0; padding: 0; }"));
    auto* spanRow = new QHBoxLayout(spanBox);
    spanRow->setContentsMargins(0, 0, 0, 0);
    spanRow->setSpacing(6);
    auto* spans = new QButtonGroup(this);
    spans->setExclusive(true);
    spans->addButton(span14_);
    spans->addButton(span30_);
    span14_->setChecked(true);
    spanRow->addWidget(span14_);
    spanRow->addWidget(span30_);
    dailyHead->addWidget(spanBox);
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
    scoreLayout->addWidget(heading(tr("On-task score")));
    scoreLayout->addWidget(scores_);
    // The legend: a grey dot for each session, an amber line for the moving average.
    auto* legend = new QWidget;
    auto* legendRow = new QHBoxLayout(legend);
    legendRow->setContentsMargins(0, 0, 0, 0);
    legendRow->setSpacing(4);
    const auto legendPart = [&](const QString& text, const QColor& color) {
        QLabel* part = textLabel(text, color, 10, QFont::Normal);
        part->setWordWrap(true);
        legendRow->addWidget(part);
    };
    legendPart(QStringLiteral("\u25CF"), Theme::textSecondary);
    legendPart(tr("each session"), Theme::textSecondary);
    legendRow->addSpacing(12);
    legendPart(QStringLiteral("\u2501"), Theme::accent);
    legendPart(tr("average of the last %1").arg(HistoryStats::kMovingAverageSessions), Theme::textSecondary);
    legendRow->addStretch(1);
    legend->setAccessibleName(tr("Grey dots: each session; amber line: the average of the last %1")
                                  .arg(HistoryStats::kMovingAverageSessions));
    scoreLayout->addWidget(legend);
    content->addWidget(scoreCard);

    // When sessions end.
    auto* heatCard = new Card;
    auto* heatLayout = cardLayout(heatCard);
    heatLayout->addWidget(heading(tr("When sessions end")));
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

    showStats(computeHistoryStats({}, today(), firstDayOfWeek_));
    reload();
}

void StatsScreen::reload() {
    const quint64 generation = ++generation_;
    const QDate today = this->today();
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
        //: %1 is Today or This week, %2 a time such as 1 h 15 min
        focus->setAccessibleName(tr("%1: %2 of focus").arg(when, formatFocusTime(period.focusMs)));
        QString text = sessionsText(period.sessions);
        //: %1 is Today or This week, %2 the number of sessions
        QString spoken = tr("%1: %2").arg(when, sessionsText(period.sessions));
        if (const auto score = period.averageScore()) {
            //: The second line under the number of sessions
            text = tr("%1\n%2% on task").arg(text).arg(*score);
            //: %1 is Today or This week, %2 the number of sessions, %3 the score
            spoken = tr("%1: %2, average on-task score %3%").arg(when, sessionsText(period.sessions)).arg(*score);
        }
        detail->setText(text);
        detail->setAccessibleName(spoken);
    };
    glance(tr("Today"), stats_.todayFigures, todayFocus_, todayDetail_);
    glance(tr("This week"), stats_.week, weekFocus_, weekDetail_);
    currentStreak_->setText(daysText(stats_.currentStreak));
    currentStreak_->setAccessibleName(tr("Current streak: %1").arg(daysText(stats_.currentStreak)));
    longestStreak_->setText(daysText(stats_.longestStreak));
    longestStreak_->setAccessibleName(tr("Longest streak: %1").arg(daysText(stats_.longestStreak)));
    heatMap_->setEndings(stats_.endings, firstDayOfWeek_);
    if (stats_.unreadable > 0) {
        note_->setText(stats_.unreadable == 1
                           ? tr("1 session has a completion time that cannot be read; it is not counted.")
                           : tr("%n sessions have a completion time that cannot be read; they are not counted.",
                                nullptr, stats_.unreadable));
        note_->setAccessibleName(note_->text());
    }
    note_->setVisible(stats_.unreadable > 0);
    showSpan();
    emit reloaded();
}

QDate StatsScreen::today() const {
    return localDateOf(clock_.localNow());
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
