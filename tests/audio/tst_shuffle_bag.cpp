/*
 * Checks ShuffleBag over 300 seeds. Every cycle of draws must hold each item exactly once, and
 * different seeds must give different orders. The guard flag decides whether a cycle may begin
 * with the item that ended the previous cycle.
 */
#include <QTest>

#include <algorithm>
#include <numeric>

#include "audio/shuffle_bag.h"

using namespace pestrel;

class TestShuffleBag : public QObject {
    Q_OBJECT
private slots:
    void cycles_data();
    void cycles();
    void singleItem();
};

void TestShuffleBag::cycles_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("guard");
    QTest::addColumn<bool>("repeatsAcrossSeam");  // whether some seed shows the same item on both sides of a seam

    QTest::newRow("2 items, guarded") << 2 << true << false;
    QTest::newRow("2 items, unguarded") << 2 << false << true;
    QTest::newRow("13 items, guarded") << 13 << true << false;
    QTest::newRow("30 items, unguarded") << 30 << false << true;
}

void TestShuffleBag::cycles() {
    QFETCH(int, size);
    QFETCH(bool, guard);
    std::vector<int> items(static_cast<std::size_t>(size));
    std::iota(items.begin(), items.end(), 1);

    bool sawRepeat = false;
    bool sawDifferentOrders = false;
    std::vector<int> firstCycleOfSeed0;
    // Each seed gives five seams between its six cycles; sawRepeat records whether any seam
    // repeats an item.
    for (unsigned seed = 0; seed < 300; ++seed) {
        ShuffleBag<int> bag(items, guard, RandomEngine(seed));
        QCOMPARE(bag.remaining().size(), items.size());  // shuffled and ready before the first draw
        std::optional<int> previous;
        for (int cycle = 0; cycle < 6; ++cycle) {
            std::vector<int> drawn;
            for (int i = 0; i < size; ++i) {
                const int item = bag.draw();
                // previous holds the last item of the earlier cycle, so this check spans the seam;
                // in the first cycle previous is empty and never matches.
                if (i == 0 && previous == item) sawRepeat = true;
                drawn.push_back(item);
            }
            previous = drawn.back();
            QCOMPARE(*bag.lastDrawn(), drawn.back());
            if (seed == 0 && cycle == 0) firstCycleOfSeed0 = drawn;
            // Only first cycles are compared with seed 0's, to show that the seed changes the
            // order.
            if (cycle == 0 && seed > 0 && drawn != firstCycleOfSeed0) sawDifferentOrders = true;
            std::sort(drawn.begin(), drawn.end());
            QCOMPARE(drawn, items);  // every item exactly once per cycle
        }
    }
    QTEST(sawRepeat, "repeatsAcrossSeam");
    QVERIFY(sawDifferentOrders);
}

void TestShuffleBag::singleItem() {
    // With one item, even a guarded bag must keep returning it.
    for (bool guard : {true, false}) {
        ShuffleBag<std::string> bag({"only"}, guard, RandomEngine(1));
        for (int i = 0; i < 5; ++i) QCOMPARE(bag.draw(), std::string("only"));
    }
}

QTEST_APPLESS_MAIN(TestShuffleBag)
#include "tst_shuffle_bag.moc"
