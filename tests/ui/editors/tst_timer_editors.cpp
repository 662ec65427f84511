// The edit timer screen and the stream builder as pages on their own, with recording callbacks.

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QtTest>

#include "support/dialogs.h"
#include "toolkit/widgets/modal_dialog.h"
#include "toolkit/widgets/reorderable_list.h"
#include "ui/editors/edit_timer_screen.h"
#include "ui/editors/stream_builder_screen.h"
#include "ui/style/controls.h"
#include "ui/style/theme.h"

using namespace pestrel;
using namespace std::chrono_literals;

namespace {

// Finds the open modal dialog with this title through the shared test support; the tests treat a
// null result as the dialog being closed, which is what the QTRY_VERIFY(!dialog(...)) checks wait
// for.
ModalDialog* dialog(const QString& title) {
    return test::openDialog(title);
}

// Presses the button labelled with this text in the given dialog, again through the shared test
// support.
void press(ModalDialog* d, const QString& button) {
    test::pressDialogButton(d, button);
}

// Writes a segment list as one string for comparing: each focus window by its name, each rest as
// "R", joined by spaces. For example, a window, a rest and a window become "Focus #1 R Focus #2".
QString shape(const std::vector<Segment>& segments) {
    QStringList parts;
    for (const Segment& s : segments) {
        // asFocusWindow gives null for a segment that is not a focus window, so a rest falls
        // through to "R".
        const FocusWindowRef* w = asFocusWindow(s);
        parts << (w ? QString::fromStdString((*w)->name) : QStringLiteral("R"));
    }
    return parts.join(' ');
}

// Delivers a mouse event straight to the widget with sendEvent, so no real pointer or event-loop
// pass is involved. The button is always the left one; the caller passes the held buttons, so
// moves carrying Qt::LeftButton count as drags.
void send(QWidget* target, QEvent::Type type, QPoint local, Qt::MouseButtons buttons) {
    QMouseEvent e(type, local, target->mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &e);
}

}  // namespace

class TestTimerEditors : public QObject {
    Q_OBJECT
private slots:
    void parseDurationInput_data();
    void parseDurationInput();
    void typedDurationIsClamped_data();
    void typedDurationIsClamped();
    void newTimerDefaults();
    void storedDurationIsClampedAndUnknownTickKept();
    void blankNameDisablesSaveAndNamesAreTrimmed();
    void deleteNeedsConfirmation();
    void builderStartsEmptyWithTodaysName();
    void addingWindowsInsertsRests();
    void savingStripsEndRests_data();
    void savingStripsEndRests();
    void blankRenameKeepsTheName();
    void durationDialogClampsToNinety();
    void modeCyclesBackToTaunt();
    void dragFromTheHandleReordersAndKeepsCards();
    void swipeDeletesTheEntry();
    void altArrowsMoveTheFocusedRow();
    void pressOutsideTheFieldSavesTheName_data();
    void pressOutsideTheFieldSavesTheName();
    void screenshots();
};

// A bare number is read as minutes and "m:ss" as minutes and seconds; the seconds column is the
// expected result in whole seconds. In "-5:30" the sign belongs to the minutes alone: -5 * 60 + 30
// = -270.
void TestTimerEditors::parseDurationInput_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<bool>("parses");
    QTest::newRow("minutes") << "25" << qint64(1500) << true;
    QTest::newRow("mm:ss") << "12:30" << qint64(750) << true;
    QTest::newRow("negative mm:ss") << "-5:30" << qint64(-270) << true;
    QTest::newRow("signed minutes") << " -3 " << qint64(-180) << true;
    QTest::newRow("fraction refused") << "2.5" << qint64(0) << false;
    QTest::newRow("seconds above 59") << "12:75" << qint64(0) << false;
    QTest::newRow("three parts") << "1:2:3" << qint64(0) << false;
    QTest::newRow("empty") << "" << qint64(0) << false;
    QTest::newRow("too large to hold") << "999999999999999999" << qint64(0) << false;
}

void TestTimerEditors::parseDurationInput() {
    QFETCH(QString, text);
    QFETCH(qint64, seconds);
    QFETCH(bool, parses);
    const auto d = EditTimerScreen::parseDurationInput(text);
    QCOMPARE(d.has_value(), parses);
    // Compared against seconds times one million, so a Duration counts microseconds: "12:30" is
    // 750 s, or 750'000'000.
    if (parses) QCOMPARE(d->count(), seconds * 1'000'000);
}

// The label is the duration button's text after "Set", and the thumb is the slider value in whole
// minutes. "12:30" keeps its seconds in the label but puts the thumb at 12; 0, -3 and 0:30 rise to
// 1 min, and 200 falls to 90. "2.5" does not parse, so the dialog stays open and the thumb stays
// at the default 20.
void TestTimerEditors::typedDurationIsClamped_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("label");  // empty: the dialog stays open with the error
    QTest::addColumn<int>("thumb");
    QTest::newRow("25") << "25"
                        << "25 min" << 25;
    QTest::newRow("12:30") << "12:30"
                           << "12:30" << 12;
    QTest::newRow("0") << "0"
                       << "1 min" << 1;
    QTest::newRow("-3") << "-3"
                        << "1 min" << 1;
    QTest::newRow("0:30") << "0:30"
                          << "1 min" << 1;
    QTest::newRow("200") << "200"
                         << "90 min" << 90;
    QTest::newRow("2.5") << "2.5"
                         << "" << 20;
}

void TestTimerEditors::typedDurationIsClamped() {
    QFETCH(QString, typed);
    QFETCH(QString, label);
    QFETCH(int, thumb);
    // Empty args describe a new timer, which starts at 20 minutes; the dialog's field is expected
    // to open holding that value.
    EditTimerScreen screen({});
    auto* value = screen.findChild<QPushButton*>("durationValue");
    value->click();
    ModalDialog* d = dialog("Set duration");
    QVERIFY(d);
    QCOMPARE(d->findChild<QLineEdit*>("valueField")->text(), QStringLiteral("20"));
    d->findChild<QLineEdit*>("valueField")->setText(typed);
    press(d, "Set");
    auto* slider = screen.findChild<QSlider*>("valueSlider");
    // The error case: the dialog is still open, and its error line stays visible even after the
    // text changes.
    if (label.isEmpty()) {
        QVERIFY(dialog("Set duration"));
        QVERIFY(d->findChild<QLabel*>("errorLine")->isVisibleTo(d));
        d->findChild<QLineEdit*>("valueField")->setText("2");
        QVERIFY(d->findChild<QLabel*>("errorLine")->isVisibleTo(d));  // stays until the next "Set"
        // Cancelling leaves the duration at its starting 20 min.
        press(d, "Cancel");
        QTRY_VERIFY(!dialog("Set duration"));
        QCOMPARE(value->text(), QStringLiteral("20 min"));
    } else {
        QTRY_VERIFY(!dialog("Set duration"));
        QCOMPARE(value->text(), label);
        // The accessible name repeats the label inside a fixed sentence, so a screen reader hears
        // the same value that is shown.
        QCOMPARE(value->accessibleName(), "Duration, " + label + ". Tap to set exact value.");
    }
    // Afterwards the slider still drives the duration: moving it to 13 gives exactly 13 minutes,
    // whatever was typed before.
    QCOMPARE(slider->value(), thumb);
    slider->setValue(13);
    QCOMPARE(screen.duration(), Duration(13min));
}

// With no window passed in, the screen shows the "New Timer" title and default choices, and it has
// no delete button.
void TestTimerEditors::newTimerDefaults() {
    EditTimerScreen screen({});
    QCOMPARE(screen.findChild<QLabel*>("pageTitle")->text(), QStringLiteral("New Timer"));
    QCOMPARE(screen.findChild<QLineEdit*>("timerNameField")->text(), QStringLiteral("Focus Session"));
    QCOMPARE(screen.duration(), Duration(20min));
    QVERIFY(qobject_cast<QAbstractButton*>(screen.findChild<QWidget*>("modeRow_taunt"))->isChecked());
    QVERIFY(qobject_cast<QAbstractButton*>(screen.findChild<QWidget*>("tickRow_clocktick"))->isChecked());
    QVERIFY(qobject_cast<QAbstractButton*>(screen.findChild<QWidget*>("alarmRow_bell"))->isChecked());
    QVERIFY(!screen.findChild<QWidget*>("deleteButton"));
}

// Runs twice, once with a stored duration above the 90-minute top and once below one minute; each
// is shown clamped (90 min, 1 min). The stored tick "tock" matches none of the three tick rows, so
// none is checked, yet saving still carries "tock" and "chime" through while only the mode
// changes.
void TestTimerEditors::storedDurationIsClampedAndUnknownTickKept() {
    for (const auto& [stored, shown] :
         {std::pair{Duration(120min), QStringLiteral("90 min")}, std::pair{Duration(30s), QStringLiteral("1 min")}}) {
        FocusWindowRef saved;
        EditTimerScreenArgs args;
        args.window = makeFocusWindow({"Old", stored, FeedbackMode::drill, "tock", "chime"});
        args.onSave = [&](FocusWindowRef w) { saved = std::move(w); };
        EditTimerScreen screen(std::move(args));
        QCOMPARE(screen.findChild<QLabel*>("pageTitle")->text(), QStringLiteral("Edit Timer"));
        QCOMPARE(screen.findChild<QPushButton*>("durationValue")->text(), shown);
        for (const char* key : {"tickRow_clocktick", "tickRow_metronome", "tickRow_beep"}) {
            QVERIFY(!qobject_cast<QAbstractButton*>(screen.findChild<QWidget*>(key))->isChecked());
        }
        qobject_cast<QAbstractButton*>(screen.findChild<QWidget*>("modeRow_explicit"))->click();
        screen.save();
        QVERIFY(saved);
        QCOMPARE(saved->tickSound, std::optional<std::string>("tock"));
        QCOMPARE(saved->alarmSound, std::optional<std::string>("chime"));
        QCOMPARE(saved->mode, FeedbackMode::explicit_);
    }
}

// A name made only of spaces leaves save unavailable: the test reads a false onPressed() that way.
// A name with spaces around it is saved trimmed.
void TestTimerEditors::blankNameDisablesSaveAndNamesAreTrimmed() {
    FocusWindowRef saved;
    EditTimerScreenArgs args;
    args.onSave = [&](FocusWindowRef w) { saved = std::move(w); };
    EditTimerScreen screen(std::move(args));
    auto* name = screen.findChild<QLineEdit*>("timerNameField");
    auto* save = screen.findChild<PrimaryButton*>("saveButton");
    name->setText("   ");
    QVERIFY(!save->onPressed());
    name->setText("  Deep work ");
    QVERIFY(save->onPressed());
    save->click();
    QCOMPARE(saved->name, std::string("Deep work"));
}

// Cancel and dismiss both leave the timer in place. Only the dialog's "Delete" button calls
// onDelete, and it does so once.
void TestTimerEditors::deleteNeedsConfirmation() {
    int deleted = 0;
    EditTimerScreenArgs args;
    args.window = makeFocusWindow({"A", 10min, FeedbackMode::taunt, {}, {}});
    args.onDelete = [&] { ++deleted; };
    EditTimerScreen screen(std::move(args));
    auto* del = screen.findChild<QAbstractButton*>("deleteButton");
    QVERIFY(del);
    del->click();
    ModalDialog* d = dialog("Delete timer?");
    QCOMPARE(d->findChild<QLabel*>("dialogMessage")->text(), QStringLiteral("This cannot be undone."));
    press(d, "Cancel");
    QTRY_VERIFY(!dialog("Delete timer?"));
    del->click();
    dialog("Delete timer?")->dismiss();
    QTRY_VERIFY(!dialog("Delete timer?"));
    QCOMPARE(deleted, 0);
    del->click();
    press(dialog("Delete timer?"), "Delete");
    QTRY_COMPARE(deleted, 1);
}

// The injected date makes the default stream name predictable ("2024-03-07"). With no items, the
// empty hint shows and save is unavailable.
void TestTimerEditors::builderStartsEmptyWithTodaysName() {
    StreamBuilderScreenArgs args;
    args.today = [] { return QDate(2024, 3, 7); };
    StreamBuilderScreen screen(std::move(args));
    QCOMPARE(screen.findChild<QLineEdit*>("streamNameField")->text(), QStringLiteral("2024-03-07"));
    QVERIFY(screen.items().empty());
    QVERIFY(!screen.findChild<QLabel*>("emptyHint")->isHidden());
    QVERIFY(!screen.findChild<PrimaryButton*>("saveButton")->onPressed());
}

// The first window gets the defaults Focus #1, 20 min, taunt. Adding a second puts a 5-minute rest
// between them, so three items follow with ids 0, 1, 2; the rest takes id 1.
void TestTimerEditors::addingWindowsInsertsRests() {
    StreamBuilderScreen screen({});
    screen.addFocusWindow();
    QCOMPARE(shape({screen.items()[0].segment}), QStringLiteral("Focus #1"));
    const FocusWindow& first = **asFocusWindow(screen.items()[0].segment);
    QCOMPARE(first.duration, Duration(20min));
    QCOMPARE(first.mode, FeedbackMode::taunt);
    screen.addFocusWindow();
    std::vector<Segment> all;
    for (const auto& i : screen.items()) all.push_back(i.segment);
    QCOMPARE(shape(all), QStringLiteral("Focus #1 R Focus #2"));
    QCOMPARE(segmentDuration(all[1]), Duration(5min));
    QCOMPARE(screen.items()[2].id, 2);
}

// The layout builds the starting stream with F and R tokens. A saved shape that is empty means
// canSave is false and nothing reaches onSave. Rests at either end are dropped from what is saved,
// rests between windows stay, and a blank name falls back to the injected date.
void TestTimerEditors::savingStripsEndRests_data() {
    QTest::addColumn<QString>("layout");  // F: focus window, R: rest
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("savedShape");  // empty: nothing saved
    QTest::addColumn<QString>("savedName");
    QTest::newRow("rest focus rest rest") << "R F R R"
                                          << "Evening"
                                          << "Focus #1"
                                          << "Evening";
    QTest::newRow("rests between stay") << "F R R F"
                                        << "  Evening "
                                        << "Focus #1 R R Focus #2"
                                        << "Evening";
    QTest::newRow("only rests") << "R R"
                                << "x"
                                << ""
                                << "";
    QTest::newRow("blank name") << "F"
                                << "   "
                                << "Focus #1"
                                << "2024-03-07";
}

void TestTimerEditors::savingStripsEndRests() {
    QFETCH(QString, layout);
    QFETCH(QString, name);
    QFETCH(QString, savedShape);
    QFETCH(QString, savedName);
    SessionStream start{"S", {}};
    int focus = 0;
    // Focus windows are numbered in layout order, so "F R R F" gives Focus #1 and Focus #2.
    for (const QString& k : layout.split(' ')) {
        if (k == "F") {
            start.segments.emplace_back(
                makeFocusWindow({"Focus #" + std::to_string(++focus), 20min, FeedbackMode::taunt, {}, {}}));
        } else {
            start.segments.emplace_back(makeRestInterval(5min));
        }
    }
    SessionStreamRef saved;
    StreamBuilderScreenArgs args;
    args.stream = std::make_shared<const SessionStream>(start);
    args.onSave = [&](SessionStreamRef s) { saved = std::move(s); };
    args.today = [] { return QDate(2024, 3, 7); };
    StreamBuilderScreen screen(std::move(args));
    screen.findChild<QLineEdit*>("streamNameField")->setText(name);
    // canSave has to agree with whether save() actually hands a stream to onSave.
    QCOMPARE(screen.canSave(), !savedShape.isEmpty());
    screen.save();
    if (savedShape.isEmpty()) {
        QVERIFY(!saved);
        return;
    }
    QVERIFY(saved);
    QCOMPARE(shape(saved->segments), savedShape);
    QCOMPARE(QString::fromStdString(saved->name), savedName);
    // Only the saved copy loses its end rests; the screen keeps every item. For example, "R F R R"
    // saves one segment but still shows four.
    QCOMPARE(static_cast<int>(screen.items().size()), static_cast<int>(start.segments.size()));
}

// A blank rename sent through editingFinished keeps the old name. A padded name confirmed with the
// Done button is saved trimmed, and the rename button's accessible name follows it.
void TestTimerEditors::blankRenameKeepsTheName() {
    StreamBuilderScreen screen({});
    screen.addFocusWindow();
    QWidget* card = screen.card(0);
    card->findChild<QPushButton*>("focusName")->click();
    auto* editor = card->findChild<QLineEdit*>("focusNameField");
    editor->setText("   ");
    emit editor->editingFinished();
    QCOMPARE((*asFocusWindow(screen.items()[0].segment))->name, std::string("Focus #1"));
    card->findChild<QPushButton*>("focusName")->click();
    editor->setText("  Draft ");
    card->findChild<QAbstractButton*>("renameDone")->click();
    QCOMPARE((*asFocusWindow(screen.items()[0].segment))->name, std::string("Draft"));
    QCOMPARE(card->findChild<QPushButton*>("focusName")->accessibleName(), QStringLiteral("Rename Draft"));
}

// A stored 120-minute window opens the dialog's 1-90 slider at its top, 90. Saving 45 rewrites the
// window with no tick sound, even though "beep" was stored.
void TestTimerEditors::durationDialogClampsToNinety() {
    SessionStreamRef saved;
    StreamBuilderScreenArgs args;
    args.stream = SessionStream::single(makeFocusWindow({"Long", 120min, FeedbackMode::taunt, "beep", {}}));
    args.onSave = [&](SessionStreamRef s) { saved = std::move(s); };
    StreamBuilderScreen screen(std::move(args));
    screen.card(0)->findChild<QPushButton*>("focusDuration")->click();
    ModalDialog* d = dialog("Focus duration");
    QVERIFY(d);
    auto* slider = d->findChild<QSlider*>("valueSlider");
    QCOMPARE(slider->value(), 90);
    QCOMPARE(slider->minimum(), 1);
    QCOMPARE(slider->maximum(), 90);
    QCOMPARE(d->findChild<QLabel*>("minutesValue")->text(), QStringLiteral("90 min"));
    slider->setValue(45);
    press(d, "Save");
    QTRY_VERIFY(!dialog("Focus duration"));
    const FocusWindow& w = **asFocusWindow(screen.items()[0].segment);
    QCOMPARE(w.duration, Duration(45min));
    QVERIFY(!w.tickSound);  // an edited window carries no sounds
}

// One click on the badge moves explicit_ on to taunt, so the mode cycle wraps around.
void TestTimerEditors::modeCyclesBackToTaunt() {
    StreamBuilderScreenArgs args;
    args.stream = SessionStream::single(makeFocusWindow({"X", 20min, FeedbackMode::explicit_, {}, {}}));
    StreamBuilderScreen screen(std::move(args));
    screen.card(0)->findChild<ModeBadge*>("modeBadge")->click();
    QCOMPARE((*asFocusWindow(screen.items()[0].segment))->mode, FeedbackMode::taunt);
}

// Three adds give items whose ids match their starting positions (F0 R1 F2 R3 F4). A rename is
// left half-typed on the first card to show that reordering does not rebuild cards.
void TestTimerEditors::dragFromTheHandleReordersAndKeepsCards() {
    StreamBuilderScreen screen({});
    screen.resize(480, 900);
    screen.show();
    for (int i = 0; i < 3; ++i) screen.addFocusWindow();  // ids: F0 R1 F2 R3 F4
    QApplication::processEvents();
    QWidget* first = screen.card(0);
    first->findChild<QPushButton*>("focusName")->click();  // a rename in progress
    first->findChild<QLineEdit*>("focusNameField")->setText("Half-typed");
    ReorderableList* list = screen.list();

    // A press outside the handle drags nothing.
    auto* name = screen.card(4)->findChild<QPushButton*>("focusName");
    // The press lands on the name button, not the handle, so even a 300-pixel upward move starts
    // no drag.
    send(name, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton);
    send(name, QEvent::MouseMove, QPoint(5, -300), Qt::LeftButton);
    send(name, QEvent::MouseButtonRelease, QPoint(5, -300), Qt::NoButton);
    QCOMPARE(list->dragIndex(), -1);

    // The last card, dragged by its handle above the first, lands first.
    QWidget* handle = screen.card(4)->findChild<QWidget*>("dragHandle");
    const QPoint start(4, 4);
    send(handle, QEvent::MouseButtonPress, start, Qt::LeftButton);
    send(handle, QEvent::MouseMove, start + QPoint(0, -20), Qt::LeftButton);
    // Moving up by the card's own y plus 10 puts the pointer above where the list's first card
    // begins, so the drop index is 0.
    send(handle, QEvent::MouseMove, start + QPoint(0, -screen.card(4)->y() - 10), Qt::LeftButton);
    QCOMPARE(list->dragIndex(), 4);
    QCOMPARE(list->dropIndex(), 0);
    if (qEnvironmentVariableIsSet("PESTREL_SCREENSHOT_DIR"))
        screen.grab().save(qEnvironmentVariable("PESTREL_SCREENSHOT_DIR") + "/stream_builder_drag.png");
    send(handle, QEvent::MouseButtonRelease, start + QPoint(0, -screen.card(4)->y() - 10), Qt::NoButton);
    std::vector<int> ids;
    for (const auto& i : screen.items()) ids.push_back(i.id);
    // card() looks cards up by id, not position: after the move, card(0) is still the widget
    // holding the half-typed text, and the list's first widget is card(4).
    QCOMPARE(ids, (std::vector<int>{4, 0, 1, 2, 3}));
    QCOMPARE(screen.card(0), first);
    QCOMPARE(first->findChild<QLineEdit*>("focusNameField")->text(), QStringLiteral("Half-typed"));
    QCOMPARE(list->items().front(), screen.card(4));
}

// Two adds give F0 R1 F2. The row wrapping the rest is found by an object name built from its id.
void TestTimerEditors::swipeDeletesTheEntry() {
    StreamBuilderScreen screen({});
    screen.resize(480, 700);
    screen.show();
    screen.addFocusWindow();
    screen.addFocusWindow();  // F0 R1 F2
    QApplication::processEvents();
    QWidget* row = screen.findChild<QWidget*>("dismiss-rest-1");
    QVERIFY(row);
    QWidget* target = row->findChild<QPushButton*>("restDuration");
    // The press starts near the right edge of the rest's duration button. Moves of 20 px each
    // carry it 400 px to the left, well beyond the row's width.
    const QPoint start(target->width() - 2, 4);
    send(target, QEvent::MouseButtonPress, start, Qt::LeftButton);
    for (int dx = 20; dx <= 400; dx += 20) send(target, QEvent::MouseMove, start - QPoint(dx, 0), Qt::LeftButton);
    send(target, QEvent::MouseButtonRelease, start - QPoint(400, 0), Qt::NoButton);
    // Only the swiped rest goes: the windows on either side keep their ids 0 and 2 and are not
    // merged.
    QTRY_COMPARE(screen.items().size(), std::size_t{2});
    QCOMPARE(screen.items()[0].id, 0);
    QCOMPARE(screen.items()[1].id, 2);
}

// Rows move from the keyboard too: Alt+Up and Alt+Down on any control of a row move that row one place, keep the
// focus on the control, and say the new place to assistive technology.
void TestTimerEditors::altArrowsMoveTheFocusedRow() {
    // The window has to be active so that keyboard focus and key clicks reach the row's control.
    StreamBuilderScreen screen({});
    screen.resize(480, 900);
    screen.show();
    screen.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    for (int i = 0; i < 3; ++i) screen.addFocusWindow();  // ids: F0 R1 F2 R3 F4
    const auto ids = [&] {
        QList<int> out;
        for (const auto& i : screen.items()) out << i.id;
        return out;
    };
    auto* name = screen.card(2)->findChild<QPushButton*>("focusName");
    name->setFocus(Qt::TabFocusReason);
    // card(2) starts at index 2. Alt+Up moves it to index 1, and the announced position counts
    // from one: "position 2 of 5".
    QTest::keyClick(name, Qt::Key_Up, Qt::AltModifier);
    QCOMPARE(ids(), (QList<int>{0, 2, 1, 3, 4}));
    QCOMPARE(QApplication::focusWidget(), name);
    QCOMPARE(QAccessible::queryAccessibleInterface(name)->text(QAccessible::Description),
             QStringLiteral("Moved to position 2 of 5"));
    QTest::keyClick(name, Qt::Key_Up, Qt::AltModifier);
    // The first press moves the row to the top; the second finds it already first and changes
    // nothing.
    QTest::keyClick(name, Qt::Key_Up, Qt::AltModifier);  // already first: stays
    QCOMPARE(ids(), (QList<int>{2, 0, 1, 3, 4}));
    QTest::keyClick(name, Qt::Key_Down, Qt::AltModifier);
    QCOMPARE(ids(), (QList<int>{0, 2, 1, 3, 4}));
    // The list's widgets follow the model order, not only the ids.
    QCOMPARE(screen.list()->items().at(1), screen.card(2));
    // Without Alt the arrows leave the order alone.
    QTest::keyClick(name, Qt::Key_Down);
    QCOMPARE(ids(), (QList<int>{0, 2, 1, 3, 4}));
}

// While a window's name is edited, a press anywhere outside the field saves it, also where a press moves no
// focus (the card, its handle, the empty part of the list). A screen closed during an edit goes quietly (the
// field's last report used to reach the half-destroyed screen).
void TestTimerEditors::pressOutsideTheFieldSavesTheName_data() {
    QTest::addColumn<QString>("where");
    QTest::newRow("card") << "card";
    QTest::newRow("handle") << "handle";
    QTest::newRow("empty list") << "list";
    QTest::newRow("inside the field keeps editing") << "field";
}

// The window has to be active so the rename field can take focus when the name button is clicked.
void TestTimerEditors::pressOutsideTheFieldSavesTheName() {
    QFETCH(QString, where);
    StreamBuilderScreen screen({});
    screen.resize(480, 900);
    screen.show();
    screen.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    screen.addFocusWindow();
    QWidget* card = screen.card(0);
    card->findChild<QPushButton*>("focusName")->click();
    auto* field = card->findChild<QLineEdit*>("focusNameField");
    QVERIFY(field->hasFocus());
    field->setText("Draft");
    QWidget* target = where == "card"     ? card
                      : where == "handle" ? card->findChild<QWidget*>("dragHandle")
                      : where == "list"   ? static_cast<QWidget*>(screen.list())
                                          : field;
    // For the list, the click goes 4 px above its bottom edge, in the empty space below the only
    // card in a 900-pixel-tall screen; other targets are clicked near their top-left corner.
    const QPoint at = where == "list" ? QPoint(10, screen.list()->height() - 4) : QPoint(3, 3);
    QTest::mouseClick(target, Qt::LeftButton, {}, at);
    const std::string saved = (*asFocusWindow(screen.items()[0].segment))->name;
    // A click inside the field saves nothing yet: the name stays "Focus #1" and the field stays
    // open. A click anywhere else saves "Draft" and closes the field.
    QCOMPARE(QString::fromStdString(saved), where == "field" ? QStringLiteral("Focus #1") : QStringLiteral("Draft"));
    QCOMPARE(field->isVisible(), where == "field");
}

// Saves pictures of the pages and dialogs in the app's dark palette when PESTREL_SCREENSHOT_DIR names a folder.
void TestTimerEditors::screenshots() {
    const QString dir = qEnvironmentVariable("PESTREL_SCREENSHOT_DIR");
    // Skipped unless the variable names a folder, so ordinary runs write no files.
    if (dir.isEmpty()) QSKIP("PESTREL_SCREENSHOT_DIR not set");
    QApplication::setPalette(Theme::palette());
    qApp->setStyleSheet(
        "QDialog { background: #0E1116; } QLineEdit { background: #171B22; color: #F2F4F7;"
        " border: 1px solid #2A3140; border-radius: 8px; padding: 8px 10px; }"
        "QPushButton { color: #F2F4F7; background: #1E242E; border: none; border-radius: 8px;"
        " padding: 9px 16px; font-weight: 600; }"
        "QPushButton[role=\"primary\"] { background: #FFB02E; color: #1A1205; }"
        "QPushButton[role=\"destructive\"] { background: transparent; color: #E5484D; border: 1px solid #E5484D; }");
    EditTimerScreenArgs editArgs;
    editArgs.window = makeFocusWindow({"Essay draft", 25min, FeedbackMode::encourage, "metronome", "chime"});
    editArgs.onDelete = [] {};
    EditTimerScreen edit(std::move(editArgs));
    edit.resize(480, 1100);
    edit.show();
    QApplication::processEvents();
    edit.grab().save(dir + "/edit_timer.png");
    edit.findChild<QPushButton*>("durationValue")->click();
    ModalDialog* d = dialog("Set duration");
    // "2.5" does not parse, so "Set" leaves the dialog open with its error line showing for the
    // picture.
    d->findChild<QLineEdit*>("valueField")->setText("2.5");
    press(d, "Set");
    d->window()->grab().save(dir + "/set_duration_error.png");
    d->dismiss();
    StreamBuilderScreenArgs args;
    SessionStream s{"Morning", {}};
    s.segments.emplace_back(makeFocusWindow({"Plan", 15min, FeedbackMode::drill, {}, {}}));
    s.segments.emplace_back(makeRestInterval(5min));
    s.segments.emplace_back(makeFocusWindow({"Write", 45min, FeedbackMode::taunt, {}, {}}));
    s.segments.emplace_back(makeRestInterval(10min));
    s.segments.emplace_back(makeFocusWindow({"Review", 20min, FeedbackMode::explicit_, {}, {}}));
    args.stream = std::make_shared<const SessionStream>(s);
    StreamBuilderScreen builder(std::move(args));
    builder.resize(480, 720);
    builder.show();
    QApplication::processEvents();
    // The last card is dragged by its handle and captured while still held, so the picture shows
    // the drag in progress before the release.
    QWidget* handle = builder.card(4)->findChild<QWidget*>("dragHandle");
    send(handle, QEvent::MouseButtonPress, QPoint(4, 4), Qt::LeftButton);
    send(handle, QEvent::MouseMove, QPoint(4, -20), Qt::LeftButton);
    send(handle, QEvent::MouseMove, QPoint(4, -120), Qt::LeftButton);
    builder.grab().save(dir + "/stream_builder_drag.png");
    send(handle, QEvent::MouseButtonRelease, QPoint(4, -120), Qt::NoButton);
    // Opened from card(0), which is looked up by id and so is "Plan" wherever the drag left it.
    builder.card(0)->findChild<QPushButton*>("focusDuration")->click();
    ModalDialog* minutes = dialog("Focus duration");
    minutes->window()->grab().save(dir + "/builder_minutes.png");
    minutes->dismiss();
    QApplication::processEvents();
}

// QTEST_MAIN makes a full QApplication, which these widget tests need.
QTEST_MAIN(TestTimerEditors)
#include "tst_timer_editors.moc"
