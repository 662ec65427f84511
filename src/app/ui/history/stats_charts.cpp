/*
 * Draws the statistics page's three charts with QPainter and makes each one readable by assistive
 * tools. ChartWidget keeps a list of Parts, each a spoken name and a rectangle. Each chart's
 * setter builds the names from its data, and then layoutParts gives them rectangles in widget
 * coordinates; resizeEvent repeats the layout. A factory, installed once, gives the accessibility
 * framework a ChartInterface for each ChartWidget, which exposes each part as a child whose text
 * and screen rectangle are read from parts(). Painting uses the same geometry helpers, plotRect or
 * cellRect.
 */
#include "ui/history/stats_charts.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/saturating.h"
#include "ui/style/labels.h"
#include "ui/style/theme.h"

namespace pestrel {

namespace {

// Milliseconds in a minute.
constexpr int kMinutesMs = 60'000;
// More minutes than any figure shows (about 1900 years); the chart's own sums over them stay within an int.
constexpr std::int64_t kMostMinutes = 1'000'000'000;

// Rounds to the nearest minute, half up: 89 999 ms gives 1 (remainder 29 999 is below 30 000), and
// 90 000 ms gives 2. The cap keeps the result inside an int.
int wholeMinutes(std::int64_t ms) {
    const std::int64_t minutes = ms / kMinutesMs + (ms % kMinutesMs >= kMinutesMs / 2 ? 1 : 0);
    return int(std::min(minutes, kMostMinutes));
}

// Counts in words; English counts 1 apart, the %n forms carry every language's plural forms.
QString minutesText(int n) {
    return n == 1 ? ChartWidget::tr("1 minute") : ChartWidget::tr("%n minutes", nullptr, n);
}

QString sessionsText(int n) {
    return n == 1 ? ChartWidget::tr("1 session") : ChartWidget::tr("%n sessions", nullptr, n);
}

// The widest short weekday name of the locale, for the heat map's row labels.
qreal weekdayColumn(const QFontMetrics& fm) {
    // Measures Monday to Sunday (dayName 1 to 7) on every call.
    int widest = 0;
    for (int day = 1; day <= 7; ++day)
        widest = std::max(widest, fm.horizontalAdvance(QLocale().dayName(day, QLocale::ShortFormat)));
    return widest;
}

// Nine points unless told otherwise, in the widget's own font family.
QFont smallFont(const QWidget* widget, qreal points = 9) {
    return sizedFont(widget->font(), points, QFont::Normal);
}

// ---- Accessibility: the chart and its parts ------------------------------------------------------------------

class ChartPartInterface final : public QAccessibleInterface {
public:
    // One part of the chart as an accessible child. It has no QObject of its own and reads the
    // chart's parts on every call, so it follows part lists that change later. The QPointer makes
    // it invalid, rather than dangling, once the chart is deleted.
    ChartPartInterface(ChartWidget* chart, int index) : chart_(chart), index_(index) {}

    // The parts list can shrink after this interface is made, so the index is checked on every
    // call, and text and rect are empty when it is out of range.
    bool isValid() const override { return chart_ && index_ < int(chart_->parts().size()); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return chart_ ? chart_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(chart_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        // Both the name and the description give the part's name.
        if (!isValid() || (t != QAccessible::Name && t != QAccessible::Description)) return {};
        return chart_->parts()[std::size_t(index_)].name;
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid()) return {};
        const QRect local = chart_->parts()[std::size_t(index_)].rect.toAlignedRect();
        // Accessibility expects screen coordinates, so the part's widget rectangle is moved to
        // global.
        return QRect(chart_->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QAccessible::State state() const override {
        QAccessible::State s;
        s.readOnly = true;
        // Hidden once the chart is gone or not visible.
        s.invisible = !chart_ || !chart_->isVisible();
        return s;
    }

private:
    QPointer<ChartWidget> chart_;
    int index_;
};

// The chart's node in the accessibility tree, with role Chart. It creates one registered child
// interface for each part index, lazily, and caches its id in children_, so repeated queries
// return the same child. The destructor releases them.
class ChartInterface final : public QAccessibleWidget {
public:
    explicit ChartInterface(ChartWidget* chart) : QAccessibleWidget(chart, QAccessible::Chart) {}
    ~ChartInterface() override {
        for (const auto& [index, id] : children_) QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return int(chart()->parts().size()); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount()) return nullptr;
        auto it = children_.find(index);
        // A miss registers a new ChartPartInterface for this index; the cache is mutable because
        // child() is const.
        if (it == children_.end())
            it = children_
                     .emplace(index, QAccessible::registerAccessibleInterface(new ChartPartInterface(chart(), index)))
                     .first;
        return QAccessible::accessibleInterface(it->second);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (const auto& [index, id] : children_)
            if (QAccessible::accessibleInterface(id) == child) return index;
        return -1;
    }
    // x and y are screen coordinates. The first part whose rectangle contains the point wins.
    QAccessibleInterface* childAt(int x, int y) const override {
        const QPointF local = chart()->mapFromGlobal(QPoint(x, y));
        const auto& parts = chart()->parts();
        for (std::size_t i = 0; i < parts.size(); ++i)
            if (parts[i].rect.contains(local)) return child(int(i));
        return nullptr;
    }

private:
    ChartWidget* chart() const { return static_cast<ChartWidget*>(widget()); }

    mutable std::map<int, QAccessible::Id> children_;
};

// Returning null for any other object leaves it to Qt's other factories.
QAccessibleInterface* chartFactory(const QString&, QObject* object) {
    if (auto* chart = qobject_cast<ChartWidget*>(object)) return new ChartInterface(chart);
    return nullptr;
}

// The format is translatable, so each language can order the weekday, month and day number its own
// way.
QString dayName(QDate date) {
    //: The date format of a day in the charts' spoken descriptions (see QDate::toString)
    return QLocale().toString(date, ChartWidget::tr("dddd, MMMM d"));
}

}  // namespace

// Negative times count as zero. For example, 59 minutes gives "59 min", 90 gives "1 h 30 min" and
// 120 gives "2 h".
QString formatFocusTime(std::int64_t ms) {
    const int minutes = wholeMinutes(std::max<std::int64_t>(0, ms));
    if (minutes < 60) return ChartWidget::tr("%1 min").arg(minutes);
    const int rest = minutes % 60;
    if (rest == 0) return ChartWidget::tr("%1 h").arg(minutes / 60);
    return ChartWidget::tr("%1 h %2 min").arg(minutes / 60).arg(rest);
}

// ---- ChartWidget ---------------------------------------------------------------------------------------------

ChartWidget::ChartWidget(QWidget* parent, int height) : QWidget(parent), height_(height) {
    // The function-local static runs the lambda once, so the first chart constructed installs the
    // factory for the whole process.
    static const bool installed = [] {
        QAccessible::installFactory(chartFactory);
        return true;
    }();
    Q_UNUSED(installed);
    // The width follows the layout, and the height stays fixed at height_.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The whole list is replaced. Cached child interfaces keep their indices, so they read the new
// names.
void ChartWidget::setParts(std::vector<Part> parts) {
    parts_ = std::move(parts);
    // ObjectReorder tells assistive tools that the children changed. It is sent only while
    // accessibility is active.
    if (QAccessible::isActive()) {
        QAccessibleEvent reorder(this, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&reorder);
    }
    update();
}

void ChartWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Part rectangles depend on the width, so they are laid out again after every resize.
    layoutParts();
}

int ChartWidget::heightForWidth(int) const {
    return height_;
}

void ChartWidget::paintEmpty(QPainter& painter, const QString& text) const {
    painter.setPen(Theme::textMuted);
    painter.setFont(smallFont(this, 11));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, text);
}

// ---- DailyFocusChart -----------------------------------------------------------------------------------------

DailyFocusChart::DailyFocusChart(QWidget* parent) : ChartWidget(parent, 180) {
    setObjectName(QStringLiteral("dailyFocusChart"));
}

void DailyFocusChart::setDays(std::vector<DayFigures> days) {
    days_ = std::move(days);
    std::int64_t total = 0;
    // Saturating addition keeps a huge total from overflowing.
    for (const DayFigures& d : days_) total = saturatingAdd(total, d.focusMs);
    setAccessibleName(
        tr("Focus minutes per day, last %1 days: %2 in total").arg(days_.size()).arg(minutesText(wholeMinutes(total))));
    std::vector<Part> parts;
    parts.reserve(days_.size());
    for (const DayFigures& d : days_) {
        //: A day of the chart: its date, its focus minutes and the sessions they took
        const QString name =
            d.sessions > 0 ? tr("%1: %2 in %3")
                                 .arg(dayName(d.date), minutesText(wholeMinutes(d.focusMs)), sessionsText(d.sessions))
                           //: A day of the chart: its date and its focus minutes
                           : tr("%1: %2").arg(dayName(d.date), minutesText(wholeMinutes(d.focusMs)));
        // Each rectangle is left empty here; layoutParts fills them.
        parts.push_back({name, {}});
    }
    setParts(std::move(parts));
    layoutParts();
}

QRectF DailyFocusChart::plotRect() const {
    const QFontMetrics fm(smallFont(this));
    const qreal left = fm.horizontalAdvance(tr("%1 m").arg(QStringLiteral("000"))) + 6;
    // The left margin fits a "000 m" label plus 6 pixels. The top leaves half a line so the top
    // label is not cut, and the bottom leaves two lines plus 6 for the day labels.
    return QRectF(left, fm.height() / 2.0, width() - left - 2, height() - fm.height() * 2.0 - 6);
}

// The minutes at the top of the scale: a round figure above the busiest day (at least an hour).
int DailyFocusChart::scaleMinutes() const {
    // For example, a busiest day of 95 minutes gives 120, and 1500 minutes passes every step and
    // gives (1500 + 239) / 240 × 240 = 1680. No days at all gives 60.
    int most = 0;
    for (const DayFigures& d : days_) most = std::max(most, wholeMinutes(d.focusMs));
    for (const int step : {60, 90, 120, 180, 240, 300, 360, 480, 600, 720, 960, 1200, 1440})
        if (most <= step) return step;
    return (most + 239) / 240 * 240;
}

void DailyFocusChart::layoutParts() {
    const QRectF plot = plotRect();
    if (days_.empty()) return;
    // Each day gets an equal slot. For example, 30 days on 300 pixels gives 10-pixel slots, a
    // 2-pixel gap and 8-pixel bars.
    const qreal slot = plot.width() / qreal(days_.size());
    const int scale = scaleMinutes();
    std::vector<Part> parts = this->parts();
    for (std::size_t i = 0; i < days_.size() && i < parts.size(); ++i) {
        const qreal h = plot.height() * std::min(1.0, wholeMinutes(days_[i].focusMs) / qreal(scale));
        const qreal gap = std::max<qreal>(1.0, slot * 0.2);
        // A day without focus still has a place to point at: its whole column.
        parts[i].rect = h > 0 ? QRectF(plot.left() + slot * qreal(i) + gap / 2, plot.bottom() - h, slot - gap, h)
                              : QRectF(plot.left() + slot * qreal(i), plot.top(), slot, plot.height());
    }
    // The parts are re-stored with their new rectangles, and the names are kept.
    ChartWidget::setParts(std::move(parts));
}

void DailyFocusChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF plot = plotRect();
    const QFont font = smallFont(this);
    const QFontMetrics fm(font);
    p.setFont(font);
    const int scale = scaleMinutes();
    // Three grid lines with their minutes.
    for (int k = 0; k <= 2; ++k) {
        const qreal y = plot.bottom() - plot.height() * k / 2.0;
        p.setPen(QPen(Theme::outline, 1));
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        const int minutes = scale * k / 2;
        //: Hours and minutes on the scale of the daily chart, kept short
        const QString text =
            minutes >= 120 && minutes % 60 == 0 ? tr("%1 h").arg(minutes / 60) : tr("%1 m").arg(minutes);
        p.setPen(Theme::textMuted);
        p.drawText(QRectF(0, y - fm.height() / 2.0, plot.left() - 6, fm.height()), Qt::AlignRight | Qt::AlignVCenter,
                   text);
    }
    if (days_.empty()) return;
    const qreal slot = plot.width() / qreal(days_.size());
    // Labels every few days so they never touch: the day of the month, and the weekday's letter for short spans.
    const bool shortSpan = days_.size() <= 14;
    // The label spacing is a day-number's width times 1.4, divided by the slot and rounded up. For
    // example, 15 pixels gives 21, so 10-pixel slots label every third day.
    const int every = std::max(1, int(std::ceil(fm.horizontalAdvance(QStringLiteral("30 ")) * 1.4 / slot)));
    for (std::size_t i = 0; i < days_.size(); ++i) {
        const DayFigures& d = days_[i];
        // The last day is drawn as today: full accent colour and the primary text colour.
        const bool today = i + 1 == days_.size();
        const QRectF bar = parts()[i].rect;
        // Only days with at least one whole minute after rounding get a bar. The others keep their
        // column as an accessible part but draw nothing.
        if (d.focusMs > 0 && wholeMinutes(d.focusMs) > 0) {
            QPainterPath path;
            // The corner radius is at most 3 and at most half the bar's width, so thin bars still
            // round properly.
            path.addRoundedRect(bar, std::min<qreal>(3, bar.width() / 2), std::min<qreal>(3, bar.width() / 2));
            QColor fill = Theme::accent;
            if (!today) fill.setAlphaF(0.75);
            p.fillPath(path, fill);
        }
        // Counted back from the last day, so today always has a label.
        if ((days_.size() - 1 - i) % std::size_t(every) != 0) continue;
        const QString label = shortSpan && every == 1 ? QLocale().dayName(d.date.dayOfWeek(), QLocale::NarrowFormat)
                                                      : QString::number(d.date.day());
        p.setPen(today ? Theme::textPrimary : Theme::textMuted);
        // The text box is three slots wide and centred on this day's slot, so a label may spread
        // over its neighbours.
        const QRectF cell(plot.left() + slot * qreal(i) - slot, plot.bottom() + 4, slot * 3, fm.height());
        p.drawText(cell, Qt::AlignHCenter | Qt::AlignTop, label);
    }
}

// ---- ScoreTrendChart -----------------------------------------------------------------------------------------

ScoreTrendChart::ScoreTrendChart(QWidget* parent) : ChartWidget(parent, 170) {
    setObjectName(QStringLiteral("scoreTrendChart"));
}

// spanDays is used only in the texts. The summary gives the lowest and highest score, the latest
// score and the last point's moving average, rounded.
void ScoreTrendChart::setPoints(std::vector<ScorePoint> points, int spanDays) {
    points_ = std::move(points);
    spanDays_ = spanDays;
    QString summary;
    if (points_.empty()) {
        summary = tr("On-task score per session, last %1 days: no sessions").arg(spanDays_);
    } else {
        const auto [lo, hi] = std::minmax_element(points_.begin(), points_.end(),
                                                  [](const auto& a, const auto& b) { return a.score < b.score; });
        //: %1 days, %2 sessions, scores from %3 to %4 percent, the latest %5, the average of the last %6 sessions %7
        summary = tr("On-task score per session, last %1 days: %2, from %3% to %4%, latest %5%, %6-session average %7%")
                      .arg(spanDays_)
                      .arg(sessionsText(int(points_.size())))
                      .arg(lo->score)
                      .arg(hi->score)
                      .arg(points_.back().score)
                      .arg(HistoryStats::kMovingAverageSessions)
                      .arg(std::lround(points_.back().movingAverage));
    }
    setAccessibleName(summary);
    std::vector<Part> parts;
    parts.reserve(points_.size());
    for (const ScorePoint& point : points_) {
        const QDateTime at = toQDateTime(point.completedAt);
        parts.push_back(
            //: A session of the score chart: when it ended, its score and the moving average there
            {tr("%1: %2%, average %3%")
                 //: The date and time format of a session in the score chart (see QDateTime::toString)
                 .arg(QLocale().toString(at, tr("MMMM d, HH:mm")))
                 .arg(point.score)
                 .arg(std::lround(point.movingAverage)),
             {}});
    }
    setParts(std::move(parts));
    layoutParts();
}

QRectF ScoreTrendChart::plotRect() const {
    const QFontMetrics fm(smallFont(this));
    // The left margin fits a "100%" label plus 8 pixels.
    const qreal left = fm.horizontalAdvance(tr("%1%").arg(100)) + 8;
    return QRectF(left, fm.height() / 2.0, width() - left - 8, height() - fm.height() * 2.0 - 6);
}

QPointF ScoreTrendChart::at(std::size_t i, double score) const {
    const QRectF plot = plotRect();
    // Points are spaced by index, not by time. A single point sits in the middle. For example, 5
    // points on a plot 400 wide starting at 40 put point 2 at 40 + 400 × 2 / 4 = 240.
    const qreal x =
        points_.size() == 1 ? plot.center().x() : plot.left() + plot.width() * qreal(i) / qreal(points_.size() - 1);
    // Scores outside 0 to 100 are clamped to the plot's edges.
    return {x, plot.bottom() - plot.height() * std::clamp(score, 0.0, 100.0) / 100.0};
}

void ScoreTrendChart::layoutParts() {
    std::vector<Part> parts = this->parts();
    // Half the side of each point's hit box: width / (count + 1) / 2, kept between 3 and 8. For
    // example, 10 points on 330 pixels gives 15, and so 8.
    const qreal half = std::max<qreal>(3, std::min<qreal>(8, plotRect().width() / qreal(points_.size() + 1) / 2));
    for (std::size_t i = 0; i < points_.size() && i < parts.size(); ++i) {
        const QPointF c = at(i, points_[i].score);
        // A point on the top or bottom line keeps its place inside the chart.
        parts[i].rect = QRectF(c.x() - half, c.y() - half, 2 * half, 2 * half).intersected(QRectF(rect()));
    }
    ChartWidget::setParts(std::move(parts));
}

void ScoreTrendChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF plot = plotRect();
    const QFont font = smallFont(this);
    const QFontMetrics fm(font);
    p.setFont(font);
    for (const int score : {0, 50, 100}) {
        // Only the y of at() is used, so the index passed does not matter.
        const qreal y = at(0, score).y();
        p.setPen(QPen(Theme::outline, 1));
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        p.setPen(Theme::textMuted);
        p.drawText(QRectF(0, y - fm.height() / 2.0, plot.left() - 8, fm.height()), Qt::AlignRight | Qt::AlignVCenter,
                   //: A score on the chart's scale, in percent
                   tr("%1%").arg(score));
    }
    // With no points, only the grid and this message are drawn.
    if (points_.empty()) {
        p.setPen(Theme::textMuted);
        p.setFont(smallFont(this, 11));
        p.drawText(plot, Qt::AlignCenter | Qt::TextWordWrap, tr("No sessions in the last %1 days").arg(spanDays_));
        return;
    }
    // First and last dates under the line.
    p.setPen(Theme::textMuted);
    const QRectF under(plot.left(), plot.bottom() + 4, plot.width(), fm.height());
    p.drawText(under, Qt::AlignLeft | Qt::AlignTop,
               //: The short date format under the score chart (see QDate::toString)
               QLocale().toString(toQDateTime(points_.front().completedAt).date(), tr("MMM d")));
    // A second date is drawn only when there is a later point to date.
    if (points_.size() > 1)
        p.drawText(under, Qt::AlignRight | Qt::AlignTop,
                   QLocale().toString(toQDateTime(points_.back().completedAt).date(), tr("MMM d")));

    QPainterPath scores;
    QPainterPath average;
    for (std::size_t i = 0; i < points_.size(); ++i) {
        const QPointF s = at(i, points_[i].score);
        const QPointF a = at(i, points_[i].movingAverage);
        if (i == 0) {
            scores.moveTo(s);
            average.moveTo(a);
        } else {
            scores.lineTo(s);
            average.lineTo(a);
        }
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Theme::textSecondary, 1.2));
    p.drawPath(scores);
    // Smaller dots once there are more than 60 points, so they do not merge into one another.
    const qreal dot = points_.size() > 60 ? 1.5 : 2.5;
    p.setBrush(Theme::textSecondary);
    p.setPen(Qt::NoPen);
    for (std::size_t i = 0; i < points_.size(); ++i) p.drawEllipse(at(i, points_[i].score), dot, dot);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Theme::accent, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The average is drawn last, so it lies over the scores.
    p.drawPath(average);
}

// ---- EndingsHeatMap ------------------------------------------------------------------------------------------

namespace {
// Seven weekday rows by 24 hour columns, with 2 pixels between cells.
constexpr int kRows = 7;
constexpr int kHours = 24;
constexpr qreal kGap = 2;
}  // namespace

EndingsHeatMap::EndingsHeatMap(QWidget* parent) : ChartWidget(parent) {
    setObjectName(QStringLiteral("endingsHeatMap"));
    // Starts at the height for a width of 480; resizeEvent corrects it once the real width is
    // known.
    setFixedHeight(heightForWidth(480));
}

void EndingsHeatMap::resizeEvent(QResizeEvent* event) {
    ChartWidget::resizeEvent(event);
    // The cells grow with the width, and the height follows so that every row shows.
    if (const int h = heightForWidth(width()); h != height()) setFixedHeight(h);
}

int EndingsHeatMap::heightForWidth(int width) const {
    const QFontMetrics fm(smallFont(this));
    const qreal left = weekdayColumn(fm) + 8;
    // Cells are square: the width left after the weekday column, divided by 24, kept between 8 and
    // 36 pixels. With a 600-pixel width, a 40-pixel column and a 15-pixel line, the cell is 23.3
    // and the height is ceil(163.3 + 15 + 6) = 185.
    const qreal cell = std::clamp((width - left) / kHours, 8.0, 36.0);
    return int(std::ceil(cell * kRows + fm.height() + 6));
}

int EndingsHeatMap::weekdayOfRow(int row) const {
    // Maps a shown row to an index of endings_, where 0 is Monday. With Sunday first (7), row 0
    // gives 6 and row 1 gives 0.
    return (int(firstDayOfWeek_) - 1 + row) % 7;
}

QRectF EndingsHeatMap::cellRect(int row, int hour) const {
    const QFontMetrics fm(smallFont(this));
    const qreal left = weekdayColumn(fm) + 8;
    const qreal cell = std::clamp((width() - left) / kHours, 8.0, 36.0);
    // The gap is cut from each cell's right and bottom sides, and rows start at y = 0.
    return QRectF(left + cell * hour, cell * row, cell - kGap, cell - kGap);
}

void EndingsHeatMap::setEndings(const std::array<std::array<int, 24>, 7>& endings, Qt::DayOfWeek firstDayOfWeek) {
    endings_ = endings;
    firstDayOfWeek_ = firstDayOfWeek;
    max_ = 0;
    int total = 0;
    int busiestDay = 0;
    int busiestHour = 0;
    for (int d = 0; d < kRows; ++d) {
        for (int h = 0; h < kHours; ++h) {
            const int n = endings_[std::size_t(d)][std::size_t(h)];
            total += n;
            // Only a strictly larger count replaces the busiest cell, so on a tie the earliest
            // cell in endings_ order (Monday first, then earlier hours) is named.
            if (n > max_) {
                max_ = n;
                busiestDay = d;
                busiestHour = h;
            }
        }
    }
    const QString summary = total == 0
                                ? tr("When sessions end, by weekday and hour: no sessions")
                                //: %1 sessions in all, the most on weekday %2 in the hour from %3:00, %4 sessions there
                                : tr("When sessions end, by weekday and hour: %1, most on %2 from %3:00 (%4)")
                                      .arg(sessionsText(total), QLocale().dayName(busiestDay + 1))
                                      .arg(busiestHour, 2, 10, QLatin1Char('0'))
                                      .arg(sessionsText(max_));
    setAccessibleName(summary);
    std::vector<Part> parts;
    parts.reserve(kRows * kHours);
    // Parts go in shown order, 24 for each row, so part row × 24 + hour is that cell. layoutParts
    // relies on this.
    for (int row = 0; row < kRows; ++row) {
        const int weekday = weekdayOfRow(row);
        for (int h = 0; h < kHours; ++h) {
            //: A cell of the heat map: the weekday, the hour from %2:00 to %3:00 and the sessions that ended then
            parts.push_back({tr("%1 %2:00 to %3:00: %4")
                                 .arg(QLocale().dayName(weekday + 1))
                                 .arg(h, 2, 10, QLatin1Char('0'))
                                 .arg((h + 1) % 24, 2, 10, QLatin1Char('0'))
                                 .arg(sessionsText(endings_[std::size_t(weekday)][std::size_t(h)])),
                             {}});
        }
    }
    setParts(std::move(parts));
    layoutParts();
}

void EndingsHeatMap::layoutParts() {
    std::vector<Part> parts = this->parts();
    for (int row = 0; row < kRows; ++row)
        for (int h = 0; h < kHours; ++h)
            if (const auto i = std::size_t(row) * std::size_t(kHours) + std::size_t(h); i < parts.size())
                parts[i].rect = cellRect(row, h);
    ChartWidget::setParts(std::move(parts));
}

void EndingsHeatMap::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont font = smallFont(this);
    const QFontMetrics fm(font);
    p.setFont(font);
    for (int row = 0; row < kRows; ++row) {
        const int weekday = weekdayOfRow(row);
        const QRectF first = cellRect(row, 0);
        p.setPen(Theme::textMuted);
        p.drawText(QRectF(0, first.top(), first.left() - 6, first.height()), Qt::AlignRight | Qt::AlignVCenter,
                   QLocale().dayName(weekday + 1, QLocale::ShortFormat));
        for (int h = 0; h < kHours; ++h) {
            const int n = endings_[std::size_t(weekday)][std::size_t(h)];
            QColor fill = Theme::surfaceRaised;
            if (n > 0) {
                fill = Theme::accent;
                // Even one session shows; the busiest hour is full amber.
                fill.setAlphaF(0.25 + 0.75 * std::sqrt(qreal(n) / qreal(std::max(1, max_))));
            }
            QPainterPath path;
            const QRectF cell = cellRect(row, h);
            path.addRoundedRect(cell, 2, 2);
            p.fillPath(path, fill);
        }
    }
    p.setPen(Theme::textMuted);
    // The hour labels sit under the last row, past its gap, with 4 pixels of space.
    const qreal y = cellRect(kRows - 1, 0).bottom() + kGap + 4;
    for (const int h : {0, 6, 12, 18}) {
        const QRectF c = cellRect(0, h);
        // Each label starts 2 pixels left of its hour's first cell.
        p.drawText(QRectF(c.left() - 2, y, 40, fm.height()), Qt::AlignLeft | Qt::AlignTop,
                   QStringLiteral("%1:00").arg(h, 2, 10, QLatin1Char('0')));
    }
}

}  // namespace pestrel
