/*
 * Tests Navigator's stack of pages over a home page. push stacks a page, and pop removes the top
 * one and hands its value to the callback given when that page was pushed. The home page can never
 * be popped.
 */
#include <QLabel>
#include <QTest>

#include "toolkit/widgets/navigator.h"

using namespace pestrel;

class TestNavigator : public QObject {
    Q_OBJECT
private slots:
    void popHandsTheValueToThePusher();
    void homeIsNeverPopped();
};

void TestNavigator::popHandsTheValueToThePusher() {
    Navigator nav;
    auto* home = new QLabel("home");
    nav.setHome(home);
    QVariant got;
    int calls = 0;
    auto* page = new QLabel("page");
    nav.push(page, [&](const QVariant& v) {
        got = v;
        ++calls;
    });
    QCOMPARE(nav.top(), page);
    // A pushed page can find its navigator.
    QCOMPARE(Navigator::of(page), &nav);
    // A page pushed from a pushed page returns to it, not to home.
    auto* second = new QLabel("second");
    // Pushed without a callback, so popping it must not call the first page's callback.
    nav.push(second);
    QVERIFY(nav.pop());
    QCOMPARE(nav.top(), page);
    QCOMPARE(calls, 0);
    QVERIFY(nav.pop(QStringLiteral("saved")));
    QCOMPARE(calls, 1);
    QCOMPARE(got.toString(), QStringLiteral("saved"));
    QCOMPARE(nav.top(), home);
}

void TestNavigator::homeIsNeverPopped() {
    Navigator nav;
    nav.setHome(new QLabel("home"));
    QVERIFY(!nav.pop());
    // depth counts only pushed pages, so it is 0 with just the home page.
    QCOMPARE(nav.depth(), 0);
    QVERIFY(nav.top());
}

QTEST_MAIN(TestNavigator)
#include "tst_navigator.moc"
