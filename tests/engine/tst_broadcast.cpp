/*
 * Tests Broadcast<int> by having listeners write what they receive into one shared log.
 * changesDuringDelivery publishes events 1 and 2 to two listeners, A and B. On event 1 only, A
 * changes the stream in the way its data row names, and the expected log shows who was reached and
 * in what order. handleLifetime checks that a Subscription handle ties its listener to the
 * handle's scope. It also checks that moving the handle leaves the source inactive, and that
 * cancelling after the Broadcast itself is destroyed leaves the handle inactive.
 */
#include <QTest>

#include <memory>
#include <optional>

#include "engine/broadcast.h"

using namespace pestrel;

class TestBroadcast : public QObject {
    Q_OBJECT
private slots:
    void changesDuringDelivery_data();
    void changesDuringDelivery();
    void handleLifetime();
};

void TestBroadcast::changesDuringDelivery_data() {
    QTest::addColumn<QString>("onFirstEvent");  // what listener A does while event 1 is delivered
    QTest::addColumn<QStringList>("log");

    QTest::newRow("nothing") << "" << QStringList{"A1", "B1", "A2", "B2"};
    // A cancelled inside its own call still lets B receive event 1, but A gets no event 2.
    QTest::newRow("A cancels itself") << "cancel A" << QStringList{"A1", "B1", "B2"};
    // B cancelled before its turn receives neither event, so a cancel takes effect within the
    // delivery already under way.
    QTest::newRow("A cancels B before B's turn") << "cancel B" << QStringList{"A1", "A2"};
    // C, added while event 1 is delivered, hears only event 2, and after A and B.
    QTest::newRow("A subscribes C: only later events") << "subscribe C" << QStringList{"A1", "B1", "A2", "B2", "C2"};
    // The nested publish(9) reaches both A and B before the outer delivery of event 1 goes on to
    // B; A logs A9 but does nothing more, since only event 1 triggers the row's action.
    QTest::newRow("A emits again: nested delivery") << "emit 9" << QStringList{"A1", "A9", "B9", "B1", "A2", "B2"};
    // Closing during event 1 keeps B from getting it and runs the done callbacks in subscription
    // order; the follow-up block then checks a listen on the closed stream.
    QTest::newRow("A closes the stream") << "close"
                                         << QStringList{"A1", "done A", "done B", "listen after close: done D"};
}

void TestBroadcast::changesDuringDelivery() {
    QFETCH(QString, onFirstEvent);
    Broadcast<int> broadcast;
    QStringList log;
    // Declared before the listen calls so A's lambda can capture them by reference, cancel b, and
    // assign c while delivering.
    Subscription a, b, c;
    a = broadcast.listen(
        [&](int event) {
            log << QStringLiteral("A%1").arg(event);
            if (event != 1) return;
            if (onFirstEvent == "cancel A") a.cancel();
            if (onFirstEvent == "cancel B") b.cancel();
            if (onFirstEvent == "subscribe C")
                c = broadcast.listen([&](int e) { log << QStringLiteral("C%1").arg(e); });
            if (onFirstEvent == "emit 9") broadcast.publish(9);
            if (onFirstEvent == "close") broadcast.close();
        },
        [&] { log << "done A"; });
    b = broadcast.listen([&](int event) { log << QStringLiteral("B%1").arg(event); }, [&] { log << "done B"; });

    broadcast.publish(1);
    broadcast.publish(2);
    // Only the "close" row gets here: D's done callback runs at once, its handle is inactive, and
    // publish(3) reaches nobody.
    if (broadcast.closed()) {
        Subscription d = broadcast.listen([&](int) { log << "D"; }, [&] { log << "listen after close: done D"; });
        QVERIFY(!d.active());
        broadcast.publish(3);
    }
    QTEST(log, "log");
}

void TestBroadcast::handleLifetime() {
    auto broadcast = std::make_unique<Broadcast<int>>();
    int received = 0;
    {
        Subscription scoped = broadcast->listen([&](int) { ++received; });
        broadcast->publish(1);
    }
    // The scoped handle was destroyed at the end of the block, so event 2 reaches no one and the
    // count stays at 1.
    broadcast->publish(2);  // the handle is gone, so is the listener
    QCOMPARE(received, 1);
    // The listener is removed from the stream, not just silenced.
    QCOMPARE(broadcast->listenerCount(), std::size_t{0});

    Subscription outliving = broadcast->listen([&](int) { ++received; });
    Subscription moved = std::move(outliving);
    // The moved-from handle is inactive, and publish(3) is counted once (received goes from 1 to
    // 2), so moving does not duplicate the listener.
    QVERIFY(!outliving.active());
    broadcast->publish(3);
    QCOMPARE(received, 2);
    broadcast.reset();
    moved.cancel();  // the stream is gone; cancelling must be harmless
    QVERIFY(!moved.active());
}

QTEST_APPLESS_MAIN(TestBroadcast)
#include "tst_broadcast.moc"
