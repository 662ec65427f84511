// The flow layout: items fill a line in order and wrap to the next, starting at the right edge right to left.
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include "toolkit/widgets/flow_layout.h"

using pestrel::FlowLayout;

class TestFlowLayout : public QObject {
    Q_OBJECT
private slots:
    void linesStartAtTheReadingEdge_data();
    void linesStartAtTheReadingEdge();
};

void TestFlowLayout::linesStartAtTheReadingEdge_data() {
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::newRow("left to right") << Qt::LeftToRight;
    QTest::newRow("right to left") << Qt::RightToLeft;
}

void TestFlowLayout::linesStartAtTheReadingEdge() {
    QFETCH(Qt::LayoutDirection, direction);
    QWidget page;
    page.setLayoutDirection(direction);
    auto* flow = new FlowLayout(10, 5, &page);
    QList<QPushButton*> chips;
    for (int i = 0; i < 3; ++i) {
        auto* chip = new QPushButton(&page);
        chip->setFixedSize(100, 20);
        flow->addWidget(chip);
        chips << chip;
    }
    // Two chips fit a line of 250; the third wraps.
    flow->setGeometry(QRect(0, 0, 250, 100));
    const bool leftToRight = direction == Qt::LeftToRight;
    QCOMPARE(chips[0]->geometry(), leftToRight ? QRect(0, 0, 100, 20) : QRect(150, 0, 100, 20));
    QCOMPARE(chips[1]->geometry(), leftToRight ? QRect(110, 0, 100, 20) : QRect(40, 0, 100, 20));
    QCOMPARE(chips[2]->geometry(), leftToRight ? QRect(0, 25, 100, 20) : QRect(150, 25, 100, 20));
}

QTEST_MAIN(TestFlowLayout)
#include "tst_flow_layout.moc"
