#pragma once

// The statistics page, opened from the history page: today and this week at a glance, focus minutes per day over
// the last 14 or 30 days, the on-task score per session with its moving average, the current and longest streak,
// and when in the week sessions end. The figures are computed from the history off the UI thread; the page loads
// them when it opens and again on reload() (a finished session).

#include <QDate>
#include <QWidget>

#include <functional>

#include "store/history_stats.h"

class QAbstractButton;
class QLabel;

namespace pestrel {

class Clock;
class DailyFocusChart;
class EndingsHeatMap;
class LocalStore;
class ScoreTrendChart;

class StatsScreen final : public QWidget {
    Q_OBJECT
public:
    // `clock` tells the page which day it is: the app's clock, which tests set.
    explicit StatsScreen(LocalStore& store, const Clock& clock, QWidget* parent = nullptr);

    // Reads the history and computes the figures again; the newest request wins.
    void reload();
    // Shows figures computed elsewhere.
    void showStats(HistoryStats stats);
    const HistoryStats& stats() const { return stats_; }

    // The span of the daily chart and the score line: 14 or 30 days.
    void setSpanDays(int days);
    int spanDays() const { return spanDays_; }

    DailyFocusChart* dailyChart() const { return daily_; }
    ScoreTrendChart* scoreChart() const { return scores_; }
    EndingsHeatMap* heatMap() const { return heatMap_; }

signals:
    // New figures are shown.
    void reloaded();

private:
    void showSpan();
    QDate today() const;

    LocalStore& store_;
    const Clock& clock_;
    Qt::DayOfWeek firstDayOfWeek_;
    HistoryStats stats_;
    int spanDays_ = 14;
    quint64 generation_ = 0;

    QLabel* todayFocus_;
    QLabel* todayDetail_;
    QLabel* weekFocus_;
    QLabel* weekDetail_;
    QLabel* currentStreak_;
    QLabel* longestStreak_;
    QAbstractButton* span14_;
    QAbstractButton* span30_;
    DailyFocusChart* daily_;
    ScoreTrendChart* scores_;
    EndingsHeatMap* heatMap_;
    QLabel* note_;
};

}  // namespace pestrel
