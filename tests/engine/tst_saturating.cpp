// Totals that stop at the ends of std::int64_t: sums on both sides of each end, and the ends themselves.

#include <QtTest>

#include <limits>

#include "engine/saturating.h"

using pestrel::saturatingAdd;

namespace {
// The qint64 limits that every sum in the table must stop at instead of wrapping.
constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();
}  // namespace

class TestSaturating final : public QObject {
    Q_OBJECT

private slots:
    void add_data() {
        QTest::addColumn<qint64>("a");
        QTest::addColumn<qint64>("b");
        QTest::addColumn<qint64>("sum");
        QTest::newRow("small") << qint64(2) << qint64(-5) << qint64(-3);
        // Reaching the top exactly gives kMax, and one more (next row) still gives kMax.
        QTest::newRow("up to the top exactly") << kMax - 7 << qint64(7) << kMax;
        QTest::newRow("one past the top") << kMax - 7 << qint64(8) << kMax;
        QTest::newRow("top plus top") << kMax << kMax << kMax;
        QTest::newRow("down to the bottom exactly") << kMin + 7 << qint64(-7) << kMin;
        QTest::newRow("one past the bottom") << kMin + 7 << qint64(-8) << kMin;
        QTest::newRow("bottom plus bottom") << kMin << kMin << kMin;
        // Opposite signs cannot overflow, so kMax + kMin yields the exact -1.
        QTest::newRow("top plus bottom") << kMax << kMin << qint64(-1);
    }
    void add() {
        QFETCH(qint64, a);
        QFETCH(qint64, b);
        QFETCH(qint64, sum);
        QCOMPARE(saturatingAdd(a, b), sum);
        // Each row is checked in both operand orders, so a saturation test that looked at only one
        // operand would fail here.
        QCOMPARE(saturatingAdd(b, a), sum);
    }
};

QTEST_APPLESS_MAIN(TestSaturating)
#include "tst_saturating.moc"
