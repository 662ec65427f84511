// The statistics page's figures from fixture histories: calendar days of the stored local time (midnight, the
// daylight-saving changes), streaks across a missing day, an empty week, unreadable dates, a long history.

#include <QtTest>

#include "store/history_stats.h"

using namespace pestrel;

namespace {

// Builds one session with a fixed name, an empty label and one window; the default focus of 25 ×
// 60,000 ms is 1,500,000 ms. Most tests vary only completedAt, the text the figures take their
// dates from.
SessionRecord at(const std::string& completedAt, int score = 80, std::int64_t focusMs = 25 * 60'000,
                 const std::string& id = "1") {
    return SessionRecord{id, "Focus", "", score, 1, focusMs, completedAt};
}

// Finds a date's figures in stats.days; for a date not in the list it returns one
// default-constructed DayFigures instead of failing the lookup.
const DayFigures& day(const HistoryStats& stats, QDate date) {
    for (const DayFigures& d : stats.days)
        if (d.date == date) return d;
    static const DayFigures none;
    return none;
}

}  // namespace

class TestHistoryStats : public QObject {
    Q_OBJECT
private slots:
    // Runs once before all tests; TZ has to be set before tzset() so the C library's local-time
    // conversions use this zone for the whole run.
    void initTestCase() {
        // Central European time: the clocks go forward on 2025-03-30 and back on 2025-10-26.
        qputenv("TZ", "Europe/Berlin");
        tzset();
    }

    void dayBoundaries_data();
    void dayBoundaries();
    void localDateOfAnInstant_data();
    void localDateOfAnInstant();
    void streaks_data();
    void streaks();
    void weekWithoutSessions();
    void unreadableDates();
    void scoreLineAndMovingAverage();
    void longHistory();
};

void TestHistoryStats::dayBoundaries_data() {
    QTest::addColumn<QString>("completedAt");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<int>("hour");
    // Six and three fraction digits on either side of midnight; the leap-day and pre-1970 rows
    // have none.
    QTest::newRow("last moment of a day") << "2025-03-04T23:59:59.999999" << QDate(2025, 3, 4) << 23;
    QTest::newRow("first moment of the next") << "2025-03-05T00:00:00.000" << QDate(2025, 3, 5) << 0;
    // The record's id (UTC) falls on 2025-03-29 here; the day is the one on the user's clock.
    QTest::newRow("after midnight, UTC still the day before") << "2025-03-30T00:30:00.000" << QDate(2025, 3, 30) << 0;
    QTest::newRow("spring forward: the hour after the gap") << "2025-03-30T03:10:00.000" << QDate(2025, 3, 30) << 3;
    QTest::newRow("fall back: the repeated hour") << "2025-10-26T02:30:00.000" << QDate(2025, 10, 26) << 2;
    QTest::newRow("leap day") << "2024-02-29T12:00:00" << QDate(2024, 2, 29) << 12;
    QTest::newRow("before 1970") << "1969-12-31T23:00:00" << QDate(1969, 12, 31) << 23;
}

void TestHistoryStats::dayBoundaries() {
    QFETCH(QString, completedAt);
    QFETCH(QDate, day);
    QFETCH(int, hour);
    // The session's own date is passed as today, so it lands on the last of the shown days.
    const HistoryStats stats = computeHistoryStats({at(completedAt.toStdString())}, day);
    QCOMPARE(stats.todayFigures.sessions, 1);
    QCOMPARE(stats.days.back().date, day);
    QCOMPARE(stats.days.back().sessions, 1);
    // Rows run Monday to Sunday and QDate::dayOfWeek() counts Monday as 1, hence the -1;
    // 2025-03-04 is a Tuesday, so the first row checks endings[1][23].
    QCOMPARE(stats.endings[std::size_t(day.dayOfWeek() - 1)][std::size_t(hour)], 1);
    // The day before shows nothing.
    QCOMPARE(stats.days[stats.days.size() - 2].sessions, 0);
    QCOMPARE(stats.days[stats.days.size() - 2].date, day.addDays(-1));
}

void TestHistoryStats::localDateOfAnInstant_data() {
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QDate>("today");
    // Winter time is UTC+1, so 23:30 on the 29th is 00:30 on the 30th; summer time is UTC+2, so
    // 22:30 on 25 October is 00:30 on the 26th; after the clocks go back, 22:59 UTC is 23:59
    // local, one minute before the 27th.
    QTest::newRow("23:30 UTC is half past midnight in winter")
        << QDateTime(QDate(2025, 3, 29), QTime(23, 30), Qt::UTC) << QDate(2025, 3, 30);
    QTest::newRow("22:30 UTC is half past midnight in summer")
        << QDateTime(QDate(2025, 10, 25), QTime(22, 30), Qt::UTC) << QDate(2025, 10, 26);
    QTest::newRow("the day the clocks go back, late evening")
        << QDateTime(QDate(2025, 10, 26), QTime(22, 59), Qt::UTC) << QDate(2025, 10, 26);
}

void TestHistoryStats::localDateOfAnInstant() {
    QFETCH(QDateTime, now);
    QFETCH(QDate, today);
    QCOMPARE(localDateOf(now), today);
}

void TestHistoryStats::streaks_data() {
    QTest::addColumn<QStringList>("days");  // days with a session, as offsets from today ("-1" is yesterday)
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("longest");
    QTest::newRow("none") << QStringList{} << 0 << 0;
    QTest::newRow("today only") << QStringList{"0"} << 1 << 1;
    // A run still counts as current when its last day is yesterday, and the current streak is 0
    // once the day before yesterday is the last.
    QTest::newRow("until yesterday: still current") << QStringList{"-3", "-2", "-1"} << 3 << 3;
    QTest::newRow("ended the day before yesterday") << QStringList{"-4", "-3", "-2"} << 0 << 3;
    QTest::newRow("a missing day splits the run") << QStringList{"-5", "-4", "-2", "-1", "0"} << 3 << 3;
    QTest::newRow("longest in the past") << QStringList{"-20", "-19", "-18", "-17", "-1", "0"} << 2 << 4;
    QTest::newRow("several sessions a day count once") << QStringList{"-1", "-1", "0", "0", "0"} << 2 << 2;
    // Days after today are not part of the current streak, which stops at today (2), yet the run
    // from -1 to 2 counts as the longest (4).
    QTest::newRow("a day after today does not extend it") << QStringList{"-1", "0", "1", "2"} << 2 << 4;
    QTest::newRow("across a month and the spring change") << QStringList{"-3", "-2", "-1", "0"} << 4 << 4;
}

void TestHistoryStats::streaks() {
    QFETCH(QStringList, days);
    QFETCH(int, current);
    QFETCH(int, longest);
    const QDate today(2025, 4, 1);  // the last row runs 2025-03-29 to 2025-04-01, over the change to summer time
    std::vector<SessionRecord> records;
    for (const QString& offset : days)
        records.push_back(at(today.addDays(offset.toInt()).toString(Qt::ISODate).toStdString() + "T23:59:00"));
    const HistoryStats stats = computeHistoryStats(records, today);
    QCOMPARE(stats.currentStreak, current);
    QCOMPARE(stats.longestStreak, longest);
}

void TestHistoryStats::weekWithoutSessions() {
    // Sessions in the week before this one (Monday 2025-03-10 to today, Wednesday the 12th) and none in it.
    const HistoryStats stats = computeHistoryStats(
        {at("2025-03-08T10:00:00", 90), at("2025-03-09T23:59:59.999", 70), at("2025-03-13T08:00:00", 50)},
        QDate(2025, 3, 12));
    QCOMPARE(stats.week.sessions, 0);
    QCOMPARE(stats.week.focusMs, 0);
    // With no sessions the averages hold no value rather than 0.
    QVERIFY(!stats.week.averageScore());
    QVERIFY(!stats.todayFigures.averageScore());
    QCOMPARE(day(stats, QDate(2025, 3, 9)).sessions, 1);
    QCOMPARE(day(stats, QDate(2025, 3, 10)).sessions, 0);
    // A week that starts on Sunday holds the session of the 9th.
    const HistoryStats sundayWeeks = computeHistoryStats(
        {at("2025-03-09T23:59:59.999", 70), at("2025-03-10T10:00:00", 81)}, QDate(2025, 3, 12), Qt::Sunday);
    QCOMPARE(sundayWeeks.week.sessions, 2);
    QCOMPARE(sundayWeeks.week.averageScore(), std::optional<int>(76));
}

void TestHistoryStats::unreadableDates() {
    const QDate today(2025, 3, 4);
    // Five completedAt texts are not read as dates: an empty one, a word, 30 February, hour 24 and
    // one with a trailing Z.
    const HistoryStats stats = computeHistoryStats(
        {at("2025-03-04T09:00:00", 60), at(""), at("yesterday"), at("2025-02-30T10:00:00"), at("2025-03-04T24:00:00"),
         at("2025-03-04T10:00:00Z"), at("2025-03-04T11:00:00", 91, 90'000)},
        today);
    QCOMPARE(stats.unreadable, 5);
    QCOMPARE(stats.readable, 2);
    QCOMPARE(stats.todayFigures.sessions, 2);
    // Only the two readable sessions of today add up: 1,500,000 + 90,000 = 1,590,000 ms.
    QCOMPARE(stats.todayFigures.focusMs, 25 * 60'000 + 90'000);
    QCOMPARE(stats.todayFigures.averageScore(), std::optional<int>(76));  // 75.5 rounds up
    // Records with unreadable dates give no score point.
    QCOMPARE(stats.scores.size(), std::size_t{2});
}

void TestHistoryStats::scoreLineAndMovingAverage() {
    const QDate today(2025, 3, 31);
    // Stored out of order (an import appends older sessions); one session is older than the 30 days shown but
    // still counts in the first shown point's average.
    std::vector<SessionRecord> records = {at("2025-03-20T10:00:00", 30), at("2025-03-21T10:00:00", 40),
                                          at("2025-01-01T10:00:00", 10), at("2025-03-22T10:00:00", 50),
                                          at("2025-03-10T10:00:00", 20), at("2025-03-23T10:00:00", 60),
                                          at("2025-04-02T10:00:00", 99)};
    // The points come out sorted by date, with 2025-04-02, after today, left out. The averages
    // match the mean of up to five scores by date ending at each point: 15 is (10 + 20) / 2,
    // including the January score, and 40 is (20 + 30 + 40 + 50 + 60) / 5.
    const HistoryStats stats = computeHistoryStats(records, today);
    std::vector<int> scores;
    std::vector<double> averages;
    for (const ScorePoint& p : stats.scores) {
        scores.push_back(p.score);
        averages.push_back(p.movingAverage);
    }
    QCOMPARE(scores, (std::vector<int>{20, 30, 40, 50, 60}));
    QCOMPARE(averages, (std::vector<double>{15, 20, 25, 30, 40}));
    // Fourteen days ending on the 31st start on the 18th, which holds the points of the 20th to
    // the 23rd.
    QCOMPARE(stats.lastScores(14).size(), std::size_t{4});  // from the 18th
    QCOMPARE(stats.lastDays(14).front().date, QDate(2025, 3, 18));
    QCOMPARE(stats.lastDays(14).size(), std::size_t{14});
}

void TestHistoryStats::longHistory() {
    // 100,000 sessions: 100 a day for 1,000 days ending today, in file order, every hour of the day used.
    const QDate today(2025, 6, 1);
    // Today minus 999 days gives 1,000 days with today included.
    const QDate first = today.addDays(-999);
    std::vector<SessionRecord> records;
    records.reserve(100'000);
    for (int d = 0; d < 1000; ++d) {
        const std::string date = first.addDays(d).toString(Qt::ISODate).toStdString();
        for (int k = 0; k < 100; ++k) {
            char time[32];
            // Hour k % 24 and minute k % 60 repeat together only every 120 values of k, so the 100
            // times of a day are all distinct and cover every hour.
            std::snprintf(time, sizeof time, "T%02d:%02d:00.000", k % 24, k % 60);
            // Ids d * 100 + k are unique across the whole history.
            records.push_back(at(date + time, k, 60'000, std::to_string(d * 100 + k)));
        }
    }
    const HistoryStats stats = computeHistoryStats(records, today);
    QCOMPARE(stats.readable, 100'000);
    // Every day from the first to today has sessions, so one run spans all 1,000 days.
    QCOMPARE(stats.longestStreak, 1000);
    QCOMPARE(stats.currentStreak, 1000);
    QCOMPARE(stats.todayFigures.sessions, 100);
    QCOMPARE(stats.todayFigures.focusMs, 100 * 60'000);
    QCOMPARE(stats.todayFigures.averageScore(), std::optional<int>(50));  // 0..99: 49.5 rounds up
    // 2025-06-01 is a Sunday, dayOfWeek() 7, so the week from Monday holds 700 sessions.
    QCOMPARE(stats.week.sessions, 100 * today.dayOfWeek());
    for (const DayFigures& d : stats.days) QCOMPARE(d.sessions, 100);
    // 100 points for each of the 30 shown days.
    QCOMPARE(stats.scores.size(), std::size_t{3000});
    int endings = 0;
    for (const auto& row : stats.endings)
        for (const int n : row) endings += n;
    // Each session is counted once across all weekday and hour cells.
    QCOMPARE(endings, 100'000);
}

QTEST_GUILESS_MAIN(TestHistoryStats)
#include "tst_history_stats.moc"
