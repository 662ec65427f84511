/*
 * Tests a dialog drawn inside its window as a full-window layer with a centred card. It closes
 * exactly once, with a button's value or with nothing after a click outside the card or Escape. It
 * reports only after it no longer counts as open, and then gives focus back to the opener. Tests
 * also check that Tab stays within the card, that the card fits and follows the window, and that
 * the dialog is destroyed along with its opener without reporting. Nested dialogs close from the
 * top one down, and assistive technology sees a dialog with named buttons. The fixture builds the
 * dialog with a field, "Cancel" and a primary "Save", turns off motion and records each report.
 */
#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "toolkit/widgets/modal_dialog.h"

using namespace pestrel;

namespace {

// A window with an opener button, and a dialog over it holding a field, "Cancel" (closes with false) and "Save"
// (the primary button, closes with true).
struct Fixture {
    QWidget window;
    // The opener holds focus before the dialog opens and is what the dialog is built on. Deleting
    // it takes the dialog with it.
    QPushButton* opener = new QPushButton(QStringLiteral("Open"), &window);
    ModalDialog* dialog = nullptr;
    QLineEdit* field = nullptr;
    int calls = 0;
    std::optional<QVariant> result;
    bool openInCallback = true;

    explicit Fixture(QSize size = {500, 400}) {
        window.resize(size);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        opener->setFocus();
        // Although it is built on the opener, the dialog ends up as a child of the window covering
        // its whole area, as the first test checks.
        dialog = new ModalDialog(QStringLiteral("Rename"), opener);
        dialog->setMotionDuration(std::chrono::milliseconds(0));
        field = new QLineEdit(QStringLiteral("Morning"));
        dialog->setContent(field);
        dialog->addButton(QStringLiteral("Cancel"), false);
        // Marked primary, which makes Save the button that Enter in the field triggers.
        dialog->addButton(QStringLiteral("Save"), true, ModalDialog::ButtonRole::primary);
        dialog->present([this](std::optional<QVariant> value) {
            ++calls;
            result = std::move(value);
            openInCallback = ModalDialog::openOn(&window) != nullptr;
        });
    }
    // Buttons are looked up by the object name "dialogButton_" plus their text. An unknown text
    // gives null.
    QAbstractButton* button(const QString& text) const {
        return dialog->findChild<QAbstractButton*>(QStringLiteral("dialogButton_") + text);
    }
};

}  // namespace

class TestModalDialog : public QObject {
    Q_OBJECT
private slots:
    void closesWithAValueOrNothing_data();
    void closesWithAValueOrNothing();
    void tabStaysInsideTheCard();
    void cardFitsTheWindow_data();
    void cardFitsTheWindow();
    void goesWithWhatOpenedIt();
    void nestedDialogClosesFirst();
    void assistiveTechnologySeesADialog();
};

void TestModalDialog::closesWithAValueOrNothing_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QVariant>("expected");  // invalid: closed without a value
    QTest::newRow("primary button") << "save" << QVariant(true);
    QTest::newRow("other button") << "cancel" << QVariant(false);
    QTest::newRow("enter in the field: default button") << "enter" << QVariant(true);
    QTest::newRow("enter on a focused button: that button") << "enter on cancel" << QVariant(false);
    QTest::newRow("click on the scrim") << "scrim" << QVariant();
    QTest::newRow("escape") << "escape" << QVariant();
    QTest::newRow("click on the card keeps it open, then escape") << "card" << QVariant();
}

void TestModalDialog::closesWithAValueOrNothing() {
    QFETCH(QString, how);
    QFETCH(QVariant, expected);
    Fixture f;
    QCOMPARE(ModalDialog::openOn(&f.window), f.dialog);
    QCOMPARE(f.dialog->parentWidget(), &f.window);  // inside the window, not a window of its own
    QVERIFY(!f.dialog->isWindow());
    QCOMPARE(f.dialog->geometry(), f.window.rect());
    QPointer<ModalDialog> dialog = f.dialog;
    QCOMPARE(QApplication::focusWidget(), f.field);  // focus moved into the dialog
    if (how == "save") {
        QTest::mouseClick(f.button("Save"), Qt::LeftButton);
    } else if (how == "cancel") {
        QTest::mouseClick(f.button("Cancel"), Qt::LeftButton);
    } else if (how == "enter") {
        QTest::keyClick(f.field, Qt::Key_Return);
    } else if (how == "enter on cancel") {
        // With Cancel focused, Enter goes to that button instead of the primary one.
        f.button("Cancel")->setFocus(Qt::TabFocusReason);
        QTest::keyClick(f.button("Cancel"), Qt::Key_Return);
    } else if (how == "scrim") {
        // The point (5, 5) is the window's top-left corner, outside the centred card.
        QTest::mouseClick(f.dialog, Qt::LeftButton, {}, QPoint(5, 5));
    } else if (how == "escape") {
        QTest::keyClick(f.field, Qt::Key_Escape);
    } else {
        // The offset (30, 10) lands inside the card. A click there must not close the dialog.
        QTest::mouseClick(f.dialog, Qt::LeftButton, {}, f.dialog->card()->geometry().topLeft() + QPoint(30, 10));
        QCOMPARE(f.calls, 0);
        QTest::keyClick(f.field, Qt::Key_Escape);
    }
    QCOMPARE(f.calls, 1);
    QCOMPARE(f.result.has_value(), expected.isValid());
    if (expected.isValid()) QCOMPARE(*f.result, expected);
    QVERIFY(!f.openInCallback);                       // closed before reporting
    QCOMPARE(QApplication::focusWidget(), f.opener);  // focus handed back
    QTRY_VERIFY(dialog.isNull());
    QCOMPARE(f.calls, 1);
}

void TestModalDialog::tabStaysInsideTheCard() {
    Fixture f;
    // Focus starts on the field, so Tab number i lands on ring[i % 3]: Cancel, Save, field, then
    // Cancel. From Cancel, Backtab gives the field, and a second Backtab wraps back to Save.
    const QList<QWidget*> ring{f.field, f.button("Cancel"), f.button("Save")};
    for (int i = 1; i <= 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), ring.at(i % 3));  // wraps, never reaching the opener below
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), f.field);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), f.button("Save"));
    f.dialog->dismiss();
}

void TestModalDialog::cardFitsTheWindow_data() {
    QTest::addColumn<QSize>("window");
    QTest::newRow("roomy window") << QSize(900, 700);
    QTest::newRow("narrow window") << QSize(300, 400);
    QTest::newRow("low window") << QSize(500, 150);
}

void TestModalDialog::cardFitsTheWindow() {
    QFETCH(QSize, window);
    Fixture f(window);
    const QString message = QStringLiteral(
        "A long message that has to wrap over several lines in a narrow window, and "
        "still be read whole without anything cut off at its end.");
    // The long message makes the content wrap, which makes the card taller in the narrow and low
    // windows.
    f.dialog->setMessage(message);
    // Lets the layout react to the new message before the card's geometry is read.
    QApplication::processEvents();
    const QRect card = f.dialog->card()->geometry();
    QVERIFY(f.window.rect().contains(card));
    QVERIFY(card.width() <= ModalDialog::kMaxCardWidth);
    QCOMPARE(card.center().x(), f.window.rect().center().x());
    // Nothing is cut off: where the window has room, every button lies inside the card; in a window too low
    // for it, the card scrolls to each one.
    for (int i = 0; i < 3; ++i) {
        // Three Tabs from the field visit Cancel, Save and the field in turn, each of which must
        // end up fully inside the card.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* b = QApplication::focusWidget();
        // The widget's rectangle in the card's coordinates. It lies inside the card's own rect
        // only if none of it is clipped.
        const QRect shown(b->mapTo(f.dialog->card(), QPoint(0, 0)), b->size());
        QVERIFY2(f.dialog->card()->rect().contains(shown), b->metaObject()->className());
    }
    // The card follows the window.
    f.window.resize(window + QSize(100, 100));
    QCOMPARE(f.dialog->geometry(), f.window.rect());
    // After a resize the card is centred on both axes.
    QCOMPARE(f.dialog->card()->geometry().center(), f.window.rect().center());
    f.dialog->dismiss();
}

void TestModalDialog::goesWithWhatOpenedIt() {
    Fixture f;
    QPointer<ModalDialog> dialog = f.dialog;
    // The guarded pointer is null straight after the delete, without an event loop turn, so the
    // dialog goes down with its opener at once.
    delete f.opener;
    QVERIFY(dialog.isNull());
    QCOMPARE(f.calls, 0);  // what opened it is gone: nobody is left to hear a result
}

void TestModalDialog::nestedDialogClosesFirst() {
    Fixture f;
    // The inner dialog is built on the outer one's Save button, so it is the one found open on the
    // window.
    auto* inner = new ModalDialog(QStringLiteral("Sure?"), f.button("Save"));
    inner->setMotionDuration(std::chrono::milliseconds(0));
    inner->addButton(QStringLiteral("Yes"), true);
    std::optional<QVariant> innerResult;
    inner->present([&](std::optional<QVariant> v) { innerResult = std::move(v); });
    QCOMPARE(ModalDialog::openOn(&f.window), inner);
    // Escape reaches the focused widget inside the inner dialog and closes only that dialog,
    // without a value.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!innerResult);
    QCOMPARE(ModalDialog::openOn(&f.window), f.dialog);  // only the top one closed
    QCOMPARE(f.calls, 0);
    f.dialog->dismiss();
}

void TestModalDialog::assistiveTechnologySeesADialog() {
    Fixture f;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(f.dialog);
    QVERIFY(iface);
    // The dialog's accessible name comes from its title.
    QCOMPARE(iface->role(), QAccessible::Dialog);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Rename"));
    QStringList buttons;
    for (auto* b : f.dialog->findChildren<QAbstractButton*>()) {
        QAccessibleInterface* bi = QAccessible::queryAccessibleInterface(b);
        QCOMPARE(bi->role(), QAccessible::Button);
        buttons << bi->text(QAccessible::Name);
    }
    // Sorting makes the check independent of the order in which the buttons are found.
    buttons.sort();
    QCOMPARE(buttons, QStringList({"Cancel", "Save"}));
    f.dialog->dismiss();
}

QTEST_MAIN(TestModalDialog)
#include "tst_modal_dialog.moc"
