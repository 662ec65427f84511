/*
 * Tests PressGesture on a plain widget. A quick click counts as a tap; a press held in place fires
 * a long press and no tap on release; a press that moves away fires neither, even when held. The
 * fixture wires both callbacks to counters.
 */
#include <QTest>
#include <QWidget>

#include "toolkit/widgets/long_press.h"

using namespace pestrel;

class TestLongPress : public QObject {
    Q_OBJECT
private slots:
    void shortPressIsATap();
    void heldPressIsALongPressAndNoTap();
    void dragIsNeither();
};

namespace {
struct Counted {
    QWidget widget;
    PressGesture* gesture = new PressGesture(&widget);
    int taps = 0;
    int longs = 0;
    Counted() {
        widget.resize(200, 100);
        gesture->setOnTap([this] { ++taps; });
        gesture->setOnLongPress([this] { ++longs; });
    }
};
}  // namespace

void TestLongPress::shortPressIsATap() {
    Counted c;
    QTest::mouseClick(&c.widget, Qt::LeftButton, {}, QPoint(50, 50));
    QCOMPARE(c.taps, 1);
    QCOMPARE(c.longs, 0);
}

void TestLongPress::heldPressIsALongPressAndNoTap() {
    Counted c;
    QTest::mousePress(&c.widget, Qt::LeftButton, {}, QPoint(50, 50));
    // The five-second timeout leaves room for the hold delay, whatever its length.
    QTRY_COMPARE_WITH_TIMEOUT(c.longs, 1, 5000);
    QTest::mouseRelease(&c.widget, Qt::LeftButton, {}, QPoint(50, 50));
    QCOMPARE(c.taps, 0);
}

void TestLongPress::dragIsNeither() {
    Counted c;
    QTest::mousePress(&c.widget, Qt::LeftButton, {}, QPoint(10, 10));
    // The pointer moves 110 pixels before the long wait, which is what must cancel both outcomes.
    QTest::mouseMove(&c.widget, QPoint(120, 10));
    QTest::qWait(700);
    QTest::mouseRelease(&c.widget, Qt::LeftButton, {}, QPoint(120, 10));
    QCOMPARE(c.taps, 0);
    QCOMPARE(c.longs, 0);
}

QTEST_MAIN(TestLongPress)
#include "tst_long_press.moc"
