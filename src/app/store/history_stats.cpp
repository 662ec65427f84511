/*
 * Turns the stored session records into the statistics page's figures. computeHistoryStats reads
 * each record's completion text as a wall-clock time and turns it into a Julian day; it skips
 * records that cannot be read. In one pass it fills today's figures, the week's figures, the daily
 * chart and the weekday-by-hour grid. It then derives both streaks from the sorted distinct active
 * days, and builds the score line from a time-sorted timeline. dateOf and hourOf use the same
 * floor-based day split as that pass, and lastDays and lastScores cut the finished figures down to
 * shorter spans.
 */
#include "store/history_stats.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

#include "engine/saturating.h"
#include "store/timer_prefs.h"

namespace pestrel {

namespace {

constexpr std::int64_t kMicrosPerHour = 3'600'000'000;
constexpr std::int64_t kMicrosPerDay = 24 * kMicrosPerHour;
// Julian day number of 1970-01-01, the zero of LocalDateTime.
constexpr qint64 kEpochJulianDay = 2'440'588;

// Rounds toward negative infinity rather than zero, so floorDiv(-1, kMicrosPerDay) is -1 and a
// time one microsecond before 1970 falls on the previous day.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// A record's figures as counted: in range as the store loads them, whatever the caller passed.
std::int64_t focusMsOf(const SessionRecord& record) {
    return std::clamp<std::int64_t>(record.totalFocusDuration, 0, kMaxFocusDurationMs);
}
int scoreOf(const SessionRecord& record) {
    return std::clamp(record.scorePercent, 0, kMaxScorePercent);
}

// The totals saturate besides: no history, however made, wraps a sum round to a small or negative figure.
void add(PeriodFigures& period, const SessionRecord& record) {
    ++period.sessions;
    period.focusMs = saturatingAdd(period.focusMs, focusMsOf(record));
    period.scoreSum = saturatingAdd(period.scoreSum, scoreOf(record));
}

}  // namespace

std::optional<int> PeriodFigures::averageScore() const {
    if (sessions == 0) return std::nullopt;
    // Rounds to the nearest percent, for example a scoreSum of 250 over 3 sessions gives 83.33,
    // which becomes 83.
    return int(std::lround(double(scoreSum) / sessions));
}

QDate dateOf(LocalDateTime time) {
    return QDate::fromJulianDay(kEpochJulianDay + floorDiv(time.microsecondsSinceEpoch, kMicrosPerDay));
}

int hourOf(LocalDateTime time) {
    const std::int64_t inDay =
        time.microsecondsSinceEpoch - floorDiv(time.microsecondsSinceEpoch, kMicrosPerDay) * kMicrosPerDay;
    return int(inDay / kMicrosPerHour);
}

QDate localDateOf(const QDateTime& now) {
    return now.toLocalTime().date();
}

std::vector<DayFigures> HistoryStats::lastDays(int count) const {
    // A negative count yields no days, and one above days.size() yields them all.
    count = std::clamp(count, 0, int(days.size()));
    return {days.end() - count, days.end()};
}

std::vector<ScorePoint> HistoryStats::lastScores(int count) const {
    // Relies on scores being sorted by completion time; with count 7 and today the 10th, points
    // from the 4th onward are returned.
    const QDate first = today.addDays(1 - count);
    const auto from =
        std::find_if(scores.begin(), scores.end(), [&](const ScorePoint& p) { return dateOf(p.completedAt) >= first; });
    return {from, scores.end()};
}

HistoryStats computeHistoryStats(const std::vector<SessionRecord>& records, QDate today, Qt::DayOfWeek firstDayOfWeek) {
    HistoryStats stats;
    stats.today = today;
    const qint64 todayJd = today.toJulianDay();
    const qint64 firstShownJd = todayJd - (HistoryStats::kDays - 1);
    // Qt numbers Monday 1 to Sunday 7; on a Wednesday (3) with weeks from Sunday (7), (3 - 7 + 7)
    // % 7 = 3, so the week starts three days back.
    const qint64 weekStartJd = todayJd - ((today.dayOfWeek() - int(firstDayOfWeek) + 7) % 7);
    stats.days.resize(HistoryStats::kDays);
    for (int i = 0; i < HistoryStats::kDays; ++i)
        stats.days[std::size_t(i)].date = QDate::fromJulianDay(firstShownJd + i);

    // Every day with a session, as Julian day numbers, and every session's time and score for the score line.
    std::vector<qint64> activeDays;
    std::vector<std::pair<LocalDateTime, int>> timeline;
    activeDays.reserve(records.size());
    timeline.reserve(records.size());
    for (const SessionRecord& record : records) {
        const auto completedAt = parseIsoLocal(record.completedAt);
        if (!completedAt) {
            ++stats.unreadable;
            continue;
        }
        ++stats.readable;
        const qint64 jd = kEpochJulianDay + floorDiv(completedAt->microsecondsSinceEpoch, kMicrosPerDay);
        activeDays.push_back(jd);
        timeline.emplace_back(*completedAt, scoreOf(record));
        // A record may count in today, the week and the chart at once; days after today count in
        // none of them.
        if (jd == todayJd) add(stats.todayFigures, record);
        if (jd >= weekStartJd && jd <= todayJd) add(stats.week, record);
        if (jd >= firstShownJd && jd <= todayJd) {
            DayFigures& day = stats.days[std::size_t(jd - firstShownJd)];
            ++day.sessions;
            day.focusMs = saturatingAdd(day.focusMs, focusMsOf(record));
        }
        // Julian day 0 was a Monday.
        const auto weekday = std::size_t(((jd % 7) + 7) % 7);
        // Counts every readable record, including those dated after today.
        stats.endings[weekday][std::size_t(hourOf(*completedAt))] += 1;
    }

    std::sort(activeDays.begin(), activeDays.end());
    // Several sessions on one day must count as one day of a streak.
    activeDays.erase(std::unique(activeDays.begin(), activeDays.end()), activeDays.end());
    int run = 0;
    for (std::size_t i = 0; i < activeDays.size(); ++i) {
        // Days 10, 11, 12, 14 give runs 1, 2, 3, 1, so longestStreak is 3.
        run = (i > 0 && activeDays[i] == activeDays[i - 1] + 1) ? run + 1 : 1;
        stats.longestStreak = std::max(stats.longestStreak, run);
    }
    // Count back from today, or from yesterday while today has no session yet; later days (a clock set back,
    // an imported history) do not count.
    auto it = std::upper_bound(activeDays.begin(), activeDays.end(), todayJd);
    if (it != activeDays.begin()) {
        --it;
        // With active days 8, 9, 10 and today the 11th, the last day is yesterday, so the streak
        // counts back to 3; a last day of the 9th gives 0.
        if (*it >= todayJd - 1) {
            stats.currentStreak = 1;
            while (it != activeDays.begin() && *(it - 1) == *it - 1) {
                --it;
                ++stats.currentStreak;
            }
        }
    }

    // The score line: sessions in order of completion, equal times in history order.
    std::stable_sort(timeline.begin(), timeline.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const LocalDateTime firstShown{(firstShownJd - kEpochJulianDay) * kMicrosPerDay};
    const LocalDateTime afterToday{(todayJd + 1 - kEpochJulianDay) * kMicrosPerDay};
    // Keeps sessions from the first shown day through the end of today; later ones are not
    // plotted.
    const auto from = std::lower_bound(timeline.begin(), timeline.end(), firstShown,
                                       [](const auto& p, LocalDateTime t) { return p.first < t; });
    const auto to =
        std::lower_bound(from, timeline.end(), afterToday, [](const auto& p, LocalDateTime t) { return p.first < t; });
    const auto window = std::ptrdiff_t(HistoryStats::kMovingAverageSessions);
    for (auto p = from; p != to; ++p) {
        // Starts at timeline.begin(), not from, so the average also reaches sessions before the
        // chart; the third session ever averages only 3 scores.
        const auto start = std::max(timeline.begin(), p - (window - 1));
        double sum = 0;
        for (auto q = start; q <= p; ++q) sum += q->second;
        stats.scores.push_back({p->first, p->second, sum / double(p - start + 1)});
    }
    return stats;
}

}  // namespace pestrel
