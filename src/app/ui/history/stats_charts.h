#pragma once

// The statistics page's charts, drawn with QPainter in the app's palette. Each chart states its figures to
// assistive technology: the chart's accessible name sums it up, and every bar, point or cell is an accessible
// child whose name says what it shows ("Tuesday, March 4: 75 minutes in 3 sessions").

#include <QDate>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <array>
#include <vector>

#include "store/history_stats.h"

namespace pestrel {

// A painted chart whose parts are accessible children.
class ChartWidget : public QWidget {
    Q_OBJECT
public:
    // One part of the chart as assistive technology sees it: its name and where it is drawn.
    struct Part {
        QString name;
        QRectF rect;
    };

    // The parts in reading order, placed for the current size.
    const std::vector<Part>& parts() const { return parts_; }

    // As wide as the statistics column likes, and as narrow as it goes; the height follows heightForWidth.
    QSize sizeHint() const override { return {480, heightForWidth(480)}; }
    QSize minimumSizeHint() const override { return {240, heightForWidth(240)}; }
    // The height given to the constructor, whatever the width.
    int heightForWidth(int width) const override;

protected:
    // `height`: the chart's height, for a chart whose height does not follow its width.
    explicit ChartWidget(QWidget* parent, int height = 0);

    // Replaces the parts and tells assistive technology.
    void setParts(std::vector<Part> parts);
    // Places the parts again for the current size (their names do not change).
    virtual void layoutParts() = 0;
    void resizeEvent(QResizeEvent* event) override;
    // The text drawn over an empty chart, centred.
    void paintEmpty(QPainter& painter, const QString& text) const;

private:
    std::vector<Part> parts_;
    int height_ = 0;
};

// Focus minutes per day, one bar a day, today last.
class DailyFocusChart final : public ChartWidget {
    Q_OBJECT
public:
    explicit DailyFocusChart(QWidget* parent = nullptr);
    void setDays(std::vector<DayFigures> days);
    const std::vector<DayFigures>& days() const { return days_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void layoutParts() override;

private:
    QRectF plotRect() const;
    int scaleMinutes() const;

    std::vector<DayFigures> days_;
};

// The on-task score of each session in order of completion, and its moving average.
class ScoreTrendChart final : public ChartWidget {
    Q_OBJECT
public:
    explicit ScoreTrendChart(QWidget* parent = nullptr);
    void setPoints(std::vector<ScorePoint> points, int spanDays);
    const std::vector<ScorePoint>& points() const { return points_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void layoutParts() override;

private:
    QRectF plotRect() const;
    QPointF at(std::size_t i, double score) const;

    std::vector<ScorePoint> points_;
    int spanDays_ = 14;
};

// When sessions end: a week of days by the 24 hours, each cell shaded by how many sessions ended in it.
class EndingsHeatMap final : public ChartWidget {
    Q_OBJECT
public:
    explicit EndingsHeatMap(QWidget* parent = nullptr);
    // `endings` by weekday (0 is Monday) and hour; rows start with `firstDayOfWeek`.
    void setEndings(const std::array<std::array<int, 24>, 7>& endings, Qt::DayOfWeek firstDayOfWeek = Qt::Monday);
    // The height that shows every row at `width`.
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void layoutParts() override;

private:
    QRectF cellRect(int row, int hour) const;
    int weekdayOfRow(int row) const;  // 0 is Monday

    std::array<std::array<int, 24>, 7> endings_{};
    Qt::DayOfWeek firstDayOfWeek_ = Qt::Monday;
    int max_ = 0;
};

// "1 h 25 min", "25 min", "0 min": a focus time rounded to whole minutes.
QString formatFocusTime(std::int64_t ms);

}  // namespace pestrel
