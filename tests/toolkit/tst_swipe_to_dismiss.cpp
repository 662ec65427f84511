#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "toolkit/widgets/swipe_to_dismiss.h"

using namespace pestrel;

namespace {

// A 300-pixel row holding a button, whose confirmation answers with `yes` (or never, when unset).
struct Fixture {
    QWidget window;
    QPushButton* button = new QPushButton(QStringLiteral("Row"));
    SwipeToDismiss* row = nullptr;
    std::optional<bool> yes;
    int asked = 0;
    int dismissed = 0;
    int clicks = 0;

    Fixture() {
        row = new SwipeToDismiss(
            button, [](QPainter& p, const QRect& r) { p.fillRect(r, Qt::red); },
            [this](std::function<void(bool)> answer) {
                ++asked;
                if (yes) answer(*yes);
            },
            [this] { ++dismissed; }, &window);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        row->setGeometry(0, 0, 300, 40);
        window.resize(300, 40);
        window.show();
    }

    // Drags from the right end of the button by (dx, dy) in four moves, then releases. The pointer moves on the
    // screen; the button under it moves with the swipe.
    void drag(int dx, int dy) {
        const QPoint start = button->mapToGlobal(QPoint(290, 20));
        auto send = [&](QEvent::Type type, QPoint global, Qt::MouseButton button_, Qt::MouseButtons buttons) {
            QMouseEvent e(type, button->mapFromGlobal(global), global, button_, buttons, Qt::NoModifier);
            QCoreApplication::sendEvent(button, &e);
        };
        send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        for (int i = 1; i <= 4; ++i)
            send(QEvent::MouseMove, start + QPoint(dx * i / 4, dy * i / 4), Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, start + QPoint(dx, dy), Qt::LeftButton, Qt::NoButton);
    }
};

}  // namespace

class TestSwipeToDismiss : public QObject {
    Q_OBJECT
private slots:
    void swipeOutcome_data();
    void swipeOutcome();
    void deleteKeyAsksToo();
    void backgroundOnlyWhereTheRowMovedAway();
};

void TestSwipeToDismiss::swipeOutcome_data() {
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("dy");
    QTest::addColumn<int>("answer");  // -1: no answer needed, 0: no, 1: yes
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("dismissed");
    QTest::addColumn<int>("clicks");

    QTest::newRow("past a third, confirmed") << -200 << 0 << 1 << 1 << 1 << 0;
    QTest::newRow("past a third, refused") << -200 << 0 << 0 << 1 << 0 << 0;
    QTest::newRow("short swipe slides back") << -60 << 0 << -1 << 0 << 0 << 0;
    QTest::newRow("to the right") << 200 << 0 << -1 << 0 << 0 << 0;  // released off the button: no click
    QTest::newRow("mostly vertical") << -12 << 15 << -1 << 0 << 0 << 1;
    QTest::newRow("a tap stays a tap") << -3 << 0 << -1 << 0 << 0 << 1;
}

void TestSwipeToDismiss::swipeOutcome() {
    QFETCH(int, dx);
    QFETCH(int, dy);
    QFETCH(int, answer);
    QFETCH(int, asked);
    QFETCH(int, dismissed);
    QFETCH(int, clicks);
    Fixture f;
    if (answer >= 0) f.yes = answer == 1;
    f.drag(dx, dy);
    QTRY_COMPARE(f.asked, asked);
    QCOMPARE(f.dismissed, dismissed);
    QCOMPARE(f.clicks, clicks);
    QCOMPARE(f.row->dismissed(), dismissed == 1);
    if (dismissed) {
        QCOMPARE(f.row->offset(), 300);
    } else {
        QTRY_COMPARE(f.row->offset(), 0);
        QCOMPARE(f.button->pos(), QPoint(0, 0));
    }
}

void TestSwipeToDismiss::deleteKeyAsksToo() {
    Fixture f;
    f.yes = true;
    QTest::keyClick(f.button, Qt::Key_Delete);
    QTRY_COMPARE(f.dismissed, 1);
    // Once gone, nothing asks again.
    QTest::keyClick(f.button, Qt::Key_Delete);
    f.drag(-200, 0);
    QTest::qWait(300);
    QCOMPARE(f.asked, 1);
}

// Painted under the row as well, the background would tint the row's soft edges, which at a fractional screen scale
// fall inside device pixels: it shows only where the row has moved away (and just under its rounded end).
void TestSwipeToDismiss::backgroundOnlyWhereTheRowMovedAway() {
    QWidget window;
    auto* content = new QWidget;  // paints nothing of its own: whatever lies under it shows through
    auto* row = new SwipeToDismiss(
        content, [](QPainter& p, const QRect& r) { p.fillRect(r, Qt::red); }, [](const std::function<void(bool)>&) {},
        [] {}, &window);
    row->setGeometry(0, 0, 300, 40);
    window.resize(300, 40);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // A swipe held part of the way, not released.
    const QPoint start = content->mapToGlobal(QPoint(290, 20));
    auto send = [&](QEvent::Type type, QPoint global, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent e(type, content->mapFromGlobal(global), global, button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(content, &e);
    };
    send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    for (int i = 1; i <= 4; ++i) send(QEvent::MouseMove, start - QPoint(25 * i, 0), Qt::NoButton, Qt::LeftButton);
    QTRY_VERIFY(row->offset() >= 60);

    const QImage image = row->grab().toImage();
    QCOMPARE(image.pixelColor(295, 20), QColor(Qt::red));
    QVERIFY(image.pixelColor(20, 20) != QColor(Qt::red));
    send(QEvent::MouseButtonRelease, start - QPoint(100, 0), Qt::LeftButton, Qt::NoButton);
}

QTEST_MAIN(TestSwipeToDismiss)
#include "tst_swipe_to_dismiss.moc"
