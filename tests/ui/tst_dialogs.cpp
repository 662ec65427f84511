// Every dialog of the app, opened from a focused control the way a person opens it, inside a window at the
// minimum size: a click on the scrim and Escape close it with no result, Enter activates its default button, Tab
// stays inside it, and focus returns to the control that opened it. Its buttons are the theme's controls, and
// focus on any of them shows the ring. Set PESTREL_SCREENSHOT_DIR to keep a picture of each dialog at the default and
// the minimum window size.

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <QtTest>

#include "support/dialogs.h"
#include "support/screen_harness.h"
#include "toolkit/widgets/bottom_sheet.h"
#include "ui/editors/edit_timer_screen.h"
#include "ui/editors/stream_builder_screen.h"
#include "ui/history/history_screen.h"
#include "ui/style/controls.h"
#include "ui/style/focus_ring.h"
#include "ui/style/fonts.h"
#include "ui/style/motion.h"
#include "ui/style/theme.h"

using namespace pestrel;
using namespace pestrel::test;
using namespace std::chrono_literals;

namespace {

// Every Rig opens at the minimum size unless told otherwise. Only screenshots also uses the
// default size.
const QSize kMinimumWindow(400, 560);
const QSize kDefaultWindow(480, 720);

// One dialog: how to open it from `opener`, what to change inside it so that a result would show, and what the
// person sees of its outcome.
struct Case {
    // openDialog looks the dialog up by this title, and accessibility must announce it as the
    // dialog's name.
    QString title;
    std::function<void(QAbstractButton* opener)> open;
    // When this is empty, the tests make no change before closing. Otherwise it makes an edit that
    // a committing close would reveal in the outcome.
    std::function<void(ModalDialog*)> change;
    // Read before and after closing; its string is compared to decide whether the dialog had an
    // effect.
    std::function<QString()> outcome;
};

// A window with a control that opens the dialog, over whichever screen the dialog belongs to.
class Rig {
public:
    // The edit timer and stream builder cases put their screen into a layout that fills the
    // window. Every other case leaves screen_ null and works through the session controller alone.
    explicit Rig(const QString& which, QSize size = kMinimumWindow) {
        window_ = &h_.screen;
        if (which.startsWith("edit timer")) {
            EditTimerScreenArgs args;
            args.window = makeFocusWindow({"Essay", 25min, FeedbackMode::taunt, {}, {}});
            // The delete confirmation reports through this callback. Its "-" default is what the
            // Cancel rows expect.
            args.onDelete = [this] { outcome_ = "deleted"; };
            edit_ = new EditTimerScreen(std::move(args), &h_.screen);
            screen_ = edit_;
        } else if (which.startsWith("stream builder")) {
            StreamBuilderScreenArgs args;
            SessionStream s{"Morning", {}};
            s.segments.emplace_back(makeFocusWindow({"Plan", 15min, FeedbackMode::drill, {}, {}}));
            s.segments.emplace_back(makeRestInterval(5min));
            s.segments.emplace_back(makeFocusWindow({"Write", 45min, FeedbackMode::taunt, {}, {}}));
            // The first card is the 15 min "Plan" window. The stream builder Save row expects "18
            // min" after the slider moves by 3.
            args.stream = std::make_shared<const SessionStream>(s);
            builder_ = new StreamBuilderScreen(std::move(args), &h_.screen);
            screen_ = builder_;
        }
        if (screen_) {
            auto* layout = new QVBoxLayout(&h_.screen);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(screen_);
        }
        // The opener floats over the window outside any layout. Dialogs of the screen cases are
        // opened from the screen's own controls, which replace it.
        opener_ = new QPushButton(QStringLiteral("Open"), &h_.screen);
        opener_->move(8, 8);
        h_.screen.resize(size);
        h_.screen.show();
        h_.screen.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&h_.screen));
        // The cases are built only once the window is active, since some of them start a session
        // or find controls on the screen.
        build(which);
    }

    const Case& dialogCase() const { return case_; }
    QWidget* window() const { return window_; }
    QAbstractButton* opener() const { return opener_; }

    // Opens the dialog from the opener with the keyboard focus on it; returns it.
    ModalDialog* open() {
        // Focus goes on the opener before the dialog opens; the tests expect it back on
        // rig.opener() once the dialog closes. Several open steps replace opener_ with the control
        // they actually press.
        opener_->setFocus(Qt::TabFocusReason);
        case_.open(opener_);
        // Null when no dialog with this title opened; every caller verifies the result.
        ModalDialog* d = openDialog(case_.title);
        if (!d) return nullptr;
        // A zero duration makes closing finish at once, so isOpen() is false right after Escape,
        // Enter or a scrim click.
        d->setMotionDuration(0ms);
        return d;
    }
    QString outcome() const { return case_.outcome(); }

private:
    void build(const QString& which) {
        SessionController* s = h_.controller.get();
        const auto slider = [](ModalDialog* d) { return d->findChild<QSlider*>(); };
        const auto field = [](ModalDialog* d) { return d->findChild<QLineEdit*>(); };
        // Moves the first slider three steps up from wherever it is, so Save has something to
        // commit.
        const auto moveSlider = [slider](ModalDialog* d) { slider(d)->setValue(slider(d)->value() + 3); };
        const auto engine = [s] { return QString::number(static_cast<int>(s->engineState())); };
        if (which == "abort") {
            // A running session is what gives Abort something to abort. Its Cancel default leaves
            // the engine in runningFocus.
            s->startSession();
            case_ = {"Abort session?", [s](auto*) { s->confirmAbort(); }, {}, engine};
        } else if (which == "edit session") {
            s->startSession();
            case_ = {"Edit session", [s](auto*) { s->showQuickEdit(); },
                     [field](ModalDialog* d) { field(d)->setText("Renamed"); },
                     [s] { return QString::fromStdString(s->sessionName()); }};
        } else if (which == "session complete") {
            s->startSession();
            case_ = {"Session complete",
                     [s](auto*) {
                         SessionRecord r;
                         r.scorePercent = 80;
                         s->showSessionCompleteDialog(r, 1);
                     },
                     {},
                     [s] { return QString::fromStdString(s->sessionName()); }};
            // Renamed after the case is set up but before the dialog opens, so "Finished run" is
            // the outcome before. Enter's Close must change it.
            s->session().rename("Finished run");
        } else if (which == "focus duration") {
            case_ = {"Focus duration", [s](auto*) { s->editFocusDuration(); }, moveSlider,
                     [s] { return QString::number(s->readyFocusLength().count()); }};
        } else if (which == "rest duration") {
            case_ = {"Rest between windows", [s](auto*) { s->editRestDuration(); }, moveSlider,
                     [s] { return QString::number(s->readyRestLength().count()); }};
        } else if (which == "window count") {
            case_ = {"Number of focus windows", [s](auto*) { s->editWindowCount(); }, moveSlider,
                     [s] { return QString::number(s->readyWindows()); }};
        } else if (which == "typed duration" || which == "typed count") {
            // The keyboard prompts open from the pickers' large value; what they return shows there.
            const bool duration = which == "typed duration";
            case_ = {duration ? "Enter duration" : "Enter a value",
                     [s, duration, this](auto*) {
                         if (duration) {
                             s->editFocusDuration();
                         } else {
                             s->editWindowCount();
                         }
                         // The keyboard prompt opens from the picker's value button, so the picker
                         // must be open first. opener_ then becomes that button, and focus must
                         // return there and not to the original opener.
                         picker_ = openDialog(duration ? "Focus duration" : "Number of focus windows");
                         QAbstractButton* value = picker_->findChild<QPushButton*>("valueButton");
                         value->setFocus(Qt::TabFocusReason);
                         opener_ = value;
                         value->click();
                     },
                     [field](ModalDialog* d) { field(d)->setText("7"); },
                     [this] { return picker_ ? picker_->findChild<QPushButton*>("valueButton")->text() : "-"; }};
        } else if (which == "edit timer duration") {
            case_ = {"Set duration", [this](auto*) { openFrom(edit_->findChild<QPushButton*>("durationValue")); },
                     [field](ModalDialog* d) { field(d)->setText("7"); },
                     [this] { return edit_->findChild<QPushButton*>("durationValue")->text(); }};
        } else if (which == "edit timer delete") {
            case_ = {"Delete timer?",
                     [this](auto*) { openFrom(edit_->findChild<QAbstractButton*>("deleteButton")); },
                     {},
                     [this] { return outcome_; }};
        } else if (which == "stream builder duration") {
            case_ = {"Focus duration",
                     [this](auto*) { openFrom(builder_->card(0)->findChild<QPushButton*>("focusDuration")); },
                     moveSlider,
                     [this] { return builder_->card(0)->findChild<QPushButton*>("focusDuration")->text(); }};
        } else if (which == "history delete") {
            case_ = {"Delete session?",
                     [this](QAbstractButton* opener) {
                         // The callback's flag is the confirmation. Only yes records "deleted", so
                         // Cancel, Escape and the scrim leave "-".
                         confirmDeleteDialog(opener, "Focus", [this](bool yes) {
                             if (yes) outcome_ = "deleted";
                         });
                     },
                     {},
                     [this] { return outcome_; }};
        }
        // A name that matches no branch leaves case_ empty and fails here, with the name as the
        // message.
        QVERIFY2(case_.open, qPrintable(which));
    }

    // The opener is a control of the screen itself: focus it and press it.
    void openFrom(QAbstractButton* control) {
        // A missing control fails the test here instead of crashing when it is clicked.
        QVERIFY(control);
        control->setFocus(Qt::TabFocusReason);
        opener_ = control;
        control->click();
    }

    // Declared first, so it is destroyed last: the screens, dialogs and controller it owns outlive
    // the raw pointers below.
    Harness h_;
    QWidget* window_ = nullptr;
    QWidget* screen_ = nullptr;
    EditTimerScreen* edit_ = nullptr;
    StreamBuilderScreen* builder_ = nullptr;
    QAbstractButton* opener_ = nullptr;
    QPointer<ModalDialog> picker_;
    QString outcome_ = "-";
    Case case_;
};

// Every name must match a branch in Rig::build, or that row fails when the Rig is built.
QStringList everyDialog() {
    return {"abort",
            "edit session",
            "session complete",
            "focus duration",
            "rest duration",
            "window count",
            "typed duration",
            "typed count",
            "edit timer duration",
            "edit timer delete",
            "stream builder duration",
            "history delete"};
}

// Uses the sum of the three channel differences, not a limit per channel. For example, differences
// of 10, 10 and 3 add to 23 and pass.
bool near(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 24;
}

// False for a null widget, so a lost focus fails the check instead of crashing.
bool inside(QWidget* w, ModalDialog* d) {
    return w && d->card()->isAncestorOf(w);
}

}  // namespace

class TestDialogs : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        registerAppFonts(QStringLiteral(PESTREL_FONT_SOURCE_DIR));
        // Animations are off for every test, so dialogs and sheets open and close without easing.
        setAnimationsOffQuery([] { return true; });
        // The app's dark palette, as its start-up sets it, so pictures show what a person sees.
        QApplication::setPalette(Theme::palette());
        qApp->setStyleSheet(Theme::styleSheet());
    }
    void closingGivesNoResult_data();
    void closingGivesNoResult();
    void enterActivatesTheDefaultButton_data();
    void enterActivatesTheDefaultButton();
    void tabStaysInsideAndButtonsAreThemed_data();
    void tabStaysInsideAndButtonsAreThemed();
    void openedByMouseShowsNoRing();
    void screenshots_data();
    void screenshots();
};

void TestDialogs::closingGivesNoResult_data() {
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("how");
    // Each dialog is closed both ways: a scrim click and Escape.
    for (const QString& which : everyDialog()) {
        QTest::newRow(qPrintable(which + ", scrim")) << which << "scrim";
        QTest::newRow(qPrintable(which + ", escape")) << which << "escape";
    }
}

void TestDialogs::closingGivesNoResult() {
    QFETCH(QString, which);
    QFETCH(QString, how);
    Rig rig(which);
    ModalDialog* d = rig.open();
    QVERIFY(d);
    const QString before = rig.outcome();
    // The dialog is a child covering the window, not a window of its own.
    QVERIFY(!d->isWindow());
    // No second window: what the window watcher sees of the app is its one window.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible()) QCOMPARE(w, rig.window());
    }
    // The dialog spans the whole window as a scrim, and even at the minimum size its card fits
    // inside it.
    QCOMPARE(d->geometry(), rig.window()->rect());
    QVERIFY(rig.window()->rect().contains(d->card()->geometry()));
    // Opening moved the focus into the card and off the opener.
    QVERIFY(inside(QApplication::focusWidget(), d));
    if (rig.dialogCase().change) rig.dialogCase().change(d);
    // Watches for the dialog's deletion, which may come after it closes.
    QPointer<ModalDialog> gone = d;
    if (how == "scrim") {
        // Three pixels below the dialog's top edge is on the scrim. The rows rely on the card not
        // reaching that high.
        QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(d->width() / 2, 3));
    } else {
        // Escape goes to whichever control inside the dialog holds focus.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    }
    QVERIFY(!d->isOpen());
    QCOMPARE(rig.outcome(), before);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(rig.opener()));
    // Deletion can come later than closing, so it is polled for.
    QTRY_VERIFY(gone.isNull());
}

void TestDialogs::enterActivatesTheDefaultButton_data() {
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("after");  // what the person sees after Enter; "changed": anything but before
    // Cancel is the default, so the engine is still running its focus window after Enter.
    QTest::newRow("abort: Cancel") << "abort" << QString::number(static_cast<int>(EngineState::runningFocus));
    QTest::newRow("edit session: Close renames") << "edit session"
                                                 << "Renamed";
    QTest::newRow("session complete: Close loads the timer again") << "session complete"
                                                                   << "changed";
    QTest::newRow("focus duration: Save") << "focus duration"
                                          << "changed";
    QTest::newRow("rest duration: Save") << "rest duration"
                                         << "changed";
    QTest::newRow("window count: Save") << "window count"
                                        << "4";
    QTest::newRow("typed duration: Set") << "typed duration"
                                         << "7 min";
    QTest::newRow("typed count: Set") << "typed count"
                                      << "7";
    QTest::newRow("edit timer duration: Set") << "edit timer duration"
                                              << "7 min";
    QTest::newRow("edit timer delete: Cancel") << "edit timer delete"
                                               << "-";
    QTest::newRow("stream builder duration: Save") << "stream builder duration"
                                                   << "18 min";
    QTest::newRow("history delete: Cancel") << "history delete"
                                            << "-";
}

void TestDialogs::enterActivatesTheDefaultButton() {
    QFETCH(QString, which);
    QFETCH(QString, after);
    Rig rig(which);
    ModalDialog* d = rig.open();
    QVERIFY(d);
    const QString before = rig.outcome();
    if (rig.dialogCase().change) rig.dialogCase().change(d);
    // Return is sent to whichever control has focus after opening, so the default button must act
    // from there.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(!d->isOpen());
    // For "changed" rows, only the difference from the outcome before is checked.
    if (after == "changed") {
        QVERIFY2(rig.outcome() != before, qPrintable(before));
    } else {
        QCOMPARE(rig.outcome(), after);
    }
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(rig.opener()));
}

void TestDialogs::tabStaysInsideAndButtonsAreThemed_data() {
    QTest::addColumn<QString>("which");
    for (const QString& which : everyDialog()) QTest::newRow(qPrintable(which)) << which;
}

void TestDialogs::tabStaysInsideAndButtonsAreThemed() {
    QFETCH(QString, which);
    Rig rig(which);
    ModalDialog* d = rig.open();
    QVERIFY(d);
    // Assistive technology hears a dialog with the title, and the buttons by name.
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(d);
    QCOMPARE(a->role(), QAccessible::Dialog);
    QCOMPARE(a->text(QAccessible::Name), rig.dialogCase().title);
    // The dialog's own buttons carry object names that begin with "dialogButton_".
    const QList<QAbstractButton*> buttons =
        d->card()->findChildren<QAbstractButton*>(QRegularExpression("^dialogButton_"));
    QVERIFY(!buttons.isEmpty());
    QSet<QWidget*> visited;
    // The pattern repeats Tab, Tab, Backtab, so focus wrapping is checked in both directions
    // across eight steps.
    for (int i = 0; i < 8; ++i) {
        QTest::keyClick(QApplication::focusWidget(), i % 3 == 2 ? Qt::Key_Backtab : Qt::Key_Tab);
        QWidget* focused = QApplication::focusWidget();
        QVERIFY2(inside(focused, d), focused ? focused->metaObject()->className() : "nothing");
        visited.insert(focused);
    }
    for (QAbstractButton* b : buttons) {
        // Each dialog button must be a theme control, and its accessible name is its text.
        QVERIFY2(qobject_cast<Control*>(b), qPrintable(b->text()));
        QCOMPARE(QAccessible::queryAccessibleInterface(b)->text(QAccessible::Name), b->text());
        // Focused from the keyboard, every button draws the 2-pixel accent ring at its edge, visible on its fill.
        b->setFocus(Qt::TabFocusReason);
        // Shift alone activates no button, so this sends a key event to the focused button while
        // the dialog stays open.
        QTest::keyClick(b, Qt::Key_Shift);
        const QImage image = b->grab().toImage();
        // The middle of the top row must be the accent. Row 2 must not be, because the ring is at
        // most two pixels and the fill differs from it.
        const QColor edge = image.pixelColor(image.width() / 2, 0);
        const QColor inner = image.pixelColor(image.width() / 2, 2);
        QVERIFY2(near(edge, Theme::accent), qPrintable(b->text() + " edge " + edge.name()));
        QVERIFY2(!near(inner, Theme::accent), qPrintable(b->text() + " inside " + inner.name()));
    }
    // The dialog is dismissed directly, since this test checks no outcome.
    d->dismiss();
}

// The ring marks keyboard focus: a dialog or sheet opened with the mouse focuses its first control without it,
// and the first Tab shows it.
void TestDialogs::openedByMouseShowsNoRing() {
    Harness h;
    auto* abort = new QPushButton(QStringLiteral("Abort"), &h.screen);
    auto* mode = new QPushButton(QStringLiteral("Mode"), &h.screen);
    mode->move(0, 60);
    QObject::connect(abort, &QPushButton::clicked, [&] { h.controller->confirmAbort(); });
    QObject::connect(mode, &QPushButton::clicked, [&] { h.controller->pickMode(); });
    h.screen.resize(kMinimumWindow);
    h.screen.show();
    h.screen.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&h.screen));
    // The session is started so that Abort has something to confirm.
    h.controller->startSession();

    QTest::mouseClick(abort, Qt::LeftButton);
    ModalDialog* d = openDialog("Abort session?");
    QVERIFY(d);
    QWidget* first = QApplication::focusWidget();
    QVERIFY(inside(first, d));
    // A mouse click opened the dialog, so its first control has focus but not keyboard focus.
    QVERIFY(!hasKeyboardFocus(first));
    // The first Tab inside the dialog switches to keyboard focus, and the ring shows.
    QTest::keyClick(first, Qt::Key_Tab);
    QVERIFY(hasKeyboardFocus(QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);

    QTest::mouseClick(mode, Qt::LeftButton);
    // Finds the sheet opened on the window by the mode button's click.
    BottomSheet* sheet = BottomSheet::openOn(&h.screen);
    QVERIFY(sheet);
    QVERIFY(sheet->isAncestorOf(QApplication::focusWidget()));
    QVERIFY(!hasKeyboardFocus(QApplication::focusWidget()));
    sheet->dismiss();
}

void TestDialogs::screenshots_data() {
    QTest::addColumn<QString>("which");
    for (const QString& which : everyDialog()) QTest::newRow(qPrintable(which)) << which;
}

void TestDialogs::screenshots() {
    QFETCH(QString, which);
    const QString dir = qEnvironmentVariable("PESTREL_SCREENSHOT_DIR");
    if (dir.isEmpty()) QSKIP("PESTREL_SCREENSHOT_DIR not set");
    // A fresh Rig is built for each size, so each picture starts from a newly opened dialog.
    for (const QSize size : {kDefaultWindow, kMinimumWindow}) {
        Rig rig(which, size);
        ModalDialog* d = rig.open();
        QVERIFY(d);
        // Lets pending layout and paint events run before the grab.
        QApplication::processEvents();
        // Spaces become dashes, so "edit session" at the default size is saved as
        // dialog-edit-session-480x720.png.
        const QString name =
            QString(which).replace(' ', '-') + QStringLiteral("-%1x%2.png").arg(size.width()).arg(size.height());
        rig.window()->grab().save(dir + "/dialog-" + name);
        d->dismiss();
    }
}

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
