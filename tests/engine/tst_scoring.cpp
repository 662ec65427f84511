/*
 * Drives SessionScoreTracker the way the ticker does. It feeds one rest span before focus, then
 * off-task and on-task focus in 200 ms steps, then another rest span. It then checks that only
 * focus time is counted, that off-task time is kept apart, and what the on-task fraction and whole
 * percent come to. Rows cover the empty case and rounding of halves.
 */
#include <QTest>

#include "engine/scoring.h"

using namespace pestrel;

namespace {
// Counts are in millionths of a second (1e6 per second) and the cast truncates, so 0.2 gives
// 200000.
Duration seconds(double s) {
    return Duration(static_cast<Duration::rep>(s * 1e6));
}
}  // namespace

class TestScoring : public QObject {
    Q_OBJECT
private slots:
    void score_data();
    void score();
};

void TestScoring::score_data() {
    QTest::addColumn<double>("onTaskSeconds");   // focus, on task
    QTest::addColumn<double>("offTaskSeconds");  // focus, off task
    QTest::addColumn<double>("restSeconds");     // rest (focus not active), off task
    QTest::addColumn<double>("fraction");
    QTest::addColumn<int>("percent");

    // No focus time at all scores full marks rather than dividing by zero.
    QTest::newRow("no ticks") << 0.0 << 0.0 << 0.0 << 1.0 << 100;
    QTest::newRow("rest only, even off task") << 0.0 << 0.0 << 30.0 << 1.0 << 100;
    QTest::newRow("60 s, 15 off") << 45.0 << 15.0 << 0.0 << 0.75 << 75;
    QTest::newRow("3 s, 1 off") << 2.0 << 1.0 << 10.0 << 2.0 / 3.0 << 67;
    // 7 of 8 s on task is 87.5 %, and the half rounds up to 88.
    QTest::newRow("8 s, 1 off: half rounds up") << 7.0 << 1.0 << 0.0 << 0.875 << 88;
    // 29 / 200 = 0.145, i.e. 14.5 %, which rounds up to 15.
    QTest::newRow("200 s, 171 off: 14.5 rounds to 15") << 29.0 << 171.0 << 0.0 << 0.145 << 15;
    QTest::newRow("200 s, 1 off: 99.5 rounds to 100") << 199.0 << 1.0 << 0.0 << 0.995 << 100;
    QTest::newRow("all off task") << 0.0 << 12.0 << 5.0 << 0.0 << 0;
}

void TestScoring::score() {
    QFETCH(double, onTaskSeconds);
    QFETCH(double, offTaskSeconds);
    QFETCH(double, restSeconds);

    SessionScoreTracker tracker;
    tracker.onTask = false;
    // focusActive is still false, so this span counts neither as focus nor as off task, even
    // though onTask is false.
    tracker.tick(seconds(restSeconds));  // before the first focus segment: not counted
    tracker.focusActive = true;
    // 200 ms steps, as the ticker feeds them
    for (double t = 0; t < offTaskSeconds - 1e-9; t += 0.2) tracker.tick(seconds(0.2));
    tracker.onTask = true;
    for (double t = 0; t < onTaskSeconds - 1e-9; t += 0.2) tracker.tick(seconds(0.2));
    tracker.focusActive = false;
    tracker.onTask = false;
    tracker.tick(seconds(restSeconds));

    // Whole 200000-unit steps add up exactly, so an exact equality can be asserted.
    QCOMPARE(tracker.focusTime, seconds(onTaskSeconds + offTaskSeconds));
    QCOMPARE(tracker.offTaskTime, seconds(offTaskSeconds));
    QTEST(tracker.onTaskFraction(), "fraction");
    QTEST(tracker.scorePercent(), "percent");
}

QTEST_APPLESS_MAIN(TestScoring)
#include "tst_scoring.moc"
