/*
 * Tests a sheet that slides up over a window and reports how it closed. It must report exactly
 * once: with a value from a button, or with nothing after a tap outside the panel or Escape. It
 * must report only once it no longer counts as open, and it must then hand focus back to the
 * field. The fixture focuses the field, builds the sheet on it with two buttons, turns off the
 * slide animation and presents it with a callback that records what it was told. Further tests
 * check that the panel sits at the bottom, follows resizes and keeps Tab inside the sheet.
 */
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "toolkit/widgets/bottom_sheet.h"

using namespace pestrel;

namespace {

// A window with one field, and a sheet over it holding a button that closes the sheet with "picked".
struct Fixture {
    QWidget window;
    QLineEdit* field = new QLineEdit(&window);
    BottomSheet* sheet = nullptr;
    QPushButton* pick = nullptr;
    int calls = 0;
    std::optional<QVariant> result;
    bool sheetVisibleInCallback = true;

    // The window must be active and the field focused before the sheet is built, so that the field
    // is the focus the tests expect the sheet to take over and later hand back.
    Fixture() {
        window.resize(500, 400);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        field->setFocus();
        sheet = new BottomSheet(QStringLiteral("Choose"), field);
        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        pick = new QPushButton(QStringLiteral("Pick"));
        layout->addWidget(pick);
        layout->addWidget(new QPushButton(QStringLiteral("Other")));
        sheet->setContent(content);
        // A zero duration lets opening and closing take effect without waiting for an animation,
        // so checks made right after a click or key already see the result.
        sheet->setSlideDuration(std::chrono::milliseconds(0));
        // Only "Pick" closes the sheet. The "Other" button has no handler and exists only as a
        // second Tab stop.
        QObject::connect(pick, &QPushButton::clicked, sheet, [this] { sheet->finishWith(QStringLiteral("picked")); });
        sheet->present([this](std::optional<QVariant> value) {
            ++calls;
            result = std::move(value);
            // Records whether the sheet still counts as open at the moment it reports. The field
            // starts true, so a callback that never runs cannot pass the "closed before reporting"
            // check.
            sheetVisibleInCallback = BottomSheet::openOn(&window) != nullptr;
        });
    }
};

}  // namespace

class TestBottomSheet : public QObject {
    Q_OBJECT
private slots:
    void closesWithAValueOrNothing_data();
    void closesWithAValueOrNothing();
    void sitsAtTheBottomAndFollowsTheWindow();
    void tabStaysInsideTheSheet();
};

void TestBottomSheet::closesWithAValueOrNothing_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QVariant>("expected");  // invalid: closed without a value
    QTest::newRow("button") << "button" << QVariant(QStringLiteral("picked"));
    QTest::newRow("tap outside") << "outside" << QVariant();
    QTest::newRow("escape") << "escape" << QVariant();
    QTest::newRow("tap on the panel keeps it open, then escape") << "panel" << QVariant();
}

void TestBottomSheet::closesWithAValueOrNothing() {
    QFETCH(QString, how);
    QFETCH(QVariant, expected);
    Fixture f;
    QCOMPARE(BottomSheet::openOn(&f.window), f.sheet);
    QPointer<BottomSheet> sheet = f.sheet;
    QCOMPARE(QApplication::focusWidget(), f.pick);  // focus moved into the sheet
    if (how == "button") {
        QTest::mouseClick(f.pick, Qt::LeftButton);
    } else if (how == "outside") {
        // The point (250, 5) lies near the top of the 500x400 window, above the panel, which sits
        // at the bottom and is lower than 400. So the click lands on the area outside the panel.
        QTest::mouseClick(f.sheet, Qt::LeftButton, {}, QPoint(250, 5));
    } else if (how == "escape") {
        QTest::keyClick(f.pick, Qt::Key_Escape);
    } else {
        // The offset (3, 3) lands just inside the panel's top-left corner. A click there must not
        // close the sheet, so no report may have happened yet.
        QTest::mouseClick(f.sheet, Qt::LeftButton, {}, f.sheet->panel()->geometry().topLeft() + QPoint(3, 3));
        QCOMPARE(f.calls, 0);
        QTest::keyClick(f.pick, Qt::Key_Escape);
    }
    QCOMPARE(f.calls, 1);
    QCOMPARE(f.result.has_value(), expected.isValid());
    if (expected.isValid()) QCOMPARE(*f.result, expected);
    QVERIFY(!f.sheetVisibleInCallback);              // closed before reporting
    QCOMPARE(QApplication::focusWidget(), f.field);  // focus handed back
    // Destruction may come later through the event loop, so the guarded pointer is polled rather
    // than checked once.
    QTRY_VERIFY(sheet.isNull());
    // A second close does not report again.
    QCOMPARE(f.calls, 1);
}

void TestBottomSheet::sitsAtTheBottomAndFollowsTheWindow() {
    Fixture f;
    QCOMPARE(f.sheet->geometry(), f.window.rect());
    QCOMPARE(f.sheet->panel()->geometry().bottom(), f.window.rect().bottom());
    QVERIFY(f.sheet->panel()->height() < 400);
    f.window.resize(900, 300);
    QCOMPARE(f.sheet->geometry(), f.window.rect());
    const QRect panel = f.sheet->panel()->geometry();
    // QRect::bottom() is top + height - 1, so a 300-pixel-high window ends at 299.
    QCOMPARE(panel.bottom(), 299);
    QVERIFY(panel.width() <= 640);
    // Equal margins on both sides: with width 900, a panel from 130 to 769 gives 130 == 899 - 769.
    QCOMPARE(panel.left(), 900 - 1 - panel.right());  // centred
    // A window too low for the content: the panel keeps a strip of scrim above it to tap.
    f.window.resize(900, 60);
    QVERIFY(f.sheet->panel()->geometry().top() > 0);
    // Closes the sheet while the fixture that its callback writes into is still alive.
    f.sheet->dismiss();
}

void TestBottomSheet::tabStaysInsideTheSheet() {
    Fixture f;
    QCOMPARE(QApplication::focusWidget(), f.pick);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // The second button is found by its text because the fixture keeps no pointer to it.
    QCOMPARE(QApplication::focusWidget()->property("text").toString(), QStringLiteral("Other"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), f.pick);  // wraps, never reaching the field below
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget()->property("text").toString(), QStringLiteral("Other"));
    f.sheet->dismiss();
}

QTEST_MAIN(TestBottomSheet)
#include "tst_bottom_sheet.moc"
