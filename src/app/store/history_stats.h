#pragma once

// The figures of the statistics page, computed from the history in one pass.
//
// Days are the calendar days of the completion time as stored: local wall-clock text, so a session counts on the
// day it completed, also when it began the evening before, and days before and after a daylight-saving change are
// whole calendar days. Records whose completion time cannot be read count in `unreadable` and nowhere else.

#include <QDate>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/models.h"
#include "store/session_record.h"

class QDateTime;

namespace pestrel {

// Sessions, focus time and average score over some span of days.
struct PeriodFigures {
    int sessions = 0;
    std::int64_t focusMs = 0;
    std::int64_t scoreSum = 0;

    // The mean on-task score rounded to whole percent, or nothing without sessions.
    std::optional<int> averageScore() const;
};

struct DayFigures {
    QDate date;
    int sessions = 0;
    std::int64_t focusMs = 0;
};

// One finished session on the score line.
struct ScorePoint {
    LocalDateTime completedAt;
    int score = 0;
    double movingAverage = 0;  // mean of this session and up to kMovingAverageSessions - 1 before it
};

struct HistoryStats {
    static constexpr int kDays = 30;  // the longest span of the daily chart
    static constexpr int kMovingAverageSessions = 5;

    QDate today;
    PeriodFigures todayFigures;
    PeriodFigures week;  // from the first day of today's week to today
    // The last kDays days, oldest first, ending with today.
    std::vector<DayFigures> days;
    // The sessions of the last kDays days in order of completion; the average also counts sessions before them.
    std::vector<ScorePoint> scores;
    // Days in a row with a session, ending today (or yesterday, while today has none yet).
    int currentStreak = 0;
    int longestStreak = 0;
    // How many sessions ended on each weekday (0 is Monday) in each hour, all time.
    std::array<std::array<int, 24>, 7> endings{};
    int unreadable = 0;
    int readable = 0;

    // The last `count` days of `days` (count at most kDays).
    std::vector<DayFigures> lastDays(int count) const;
    // The points of `scores` on the last `count` days.
    std::vector<ScorePoint> lastScores(int count) const;
};

// The figures of `records` as seen on `today`, with weeks starting on `firstDayOfWeek`.
HistoryStats computeHistoryStats(const std::vector<SessionRecord>& records, QDate today,
                                 Qt::DayOfWeek firstDayOfWeek = Qt::Monday);

// The local calendar date of an instant.
QDate localDateOf(const QDateTime& now);

// The calendar date and hour of a wall-clock time.
QDate dateOf(LocalDateTime time);
int hourOf(LocalDateTime time);

}  // namespace pestrel
