// The mode picker sheet and the controller's pickMode: cards, previews that keep the sheet open, the choice
// coming back, and the escalator restart rule.

#include <QLabel>
#include <QToolButton>
#include <QtTest>

#include "audio/phrase_library.h"
#include "support/screen_harness.h"
#include "toolkit/widgets/bottom_sheet.h"
#include "ui/settings/mode_picker.h"
#include "ui/style/selection_border.h"

using namespace pestrel;
using namespace std::chrono_literals;
using test::Harness;

// Registers std::optional<FeedbackMode> with the meta-type system so it can serve as a QTest data
// column and be read back with QFETCH; the "none" row carries the empty optional.
Q_DECLARE_METATYPE(std::optional<FeedbackMode>)

namespace {

// Returns the ModePicker inside the bottom sheet currently open on the widget, or nullptr when no
// sheet is open or its content is another type; calling it twice and comparing the pointers shows
// whether the same sheet stayed open.
ModePicker* openPicker(QWidget& on) {
    BottomSheet* sheet = BottomSheet::openOn(&on);
    return sheet ? qobject_cast<ModePicker*>(sheet->content()) : nullptr;
}

}  // namespace

class TestModePicker : public QObject {
    Q_OBJECT
private slots:
    void cardsShowTheCurrentMode_data();
    void cardsShowTheCurrentMode();
    void previewsDrawSuccessivePhrasesAndKeepTheSheet();
    void pickingChangesTheModeOnlyWhenItDiffers_data();
    void pickingChangesTheModeOnlyWhenItDiffers();
    void pickDuringFocusKeepsTheOffTaskTime();
};

// Each row pairs the current mode with the accessible name of the card expected to be checked; for
// the empty optional no card should be checked, so `checked` keeps its empty value.
void TestModePicker::cardsShowTheCurrentMode_data() {
    QTest::addColumn<std::optional<FeedbackMode>>("current");
    QTest::addColumn<QString>("selected");  // title of the selected card, empty for none
    QTest::newRow("none") << std::optional<FeedbackMode>() << "";
    QTest::newRow("drill") << std::optional<FeedbackMode>(FeedbackMode::drill) << "Drill Sergeant";
    QTest::newRow("explicit") << std::optional<FeedbackMode>(FeedbackMode::explicit_) << "Explicit";
}

void TestModePicker::cardsShowTheCurrentMode() {
    QFETCH(std::optional<FeedbackMode>, current);
    QFETCH(QString, selected);
    Harness h;
    // The pick callback does nothing because this test only inspects how the cards are drawn.
    ModePicker picker(*h.audio, current, [](FeedbackMode) {});
    QStringList titles;
    QString checked;
    for (ModeCard* card : picker.cards()) {
        titles << card->accessibleName() + ": " + card->accessibleDescription();
        if (card->isChecked()) checked = card->accessibleName();
        // Each card must sit inside a SelectionBorder whose selected flag, and the presence of a
        // "selectedMark" label, both match the card's checked state.
        auto* border = qobject_cast<SelectionBorder*>(card->parentWidget());
        QVERIFY(border);
        QCOMPARE(border->selected(), card->isChecked());
        QCOMPARE(card->findChild<QLabel*>("selectedMark") != nullptr, card->isChecked());
        QCOMPARE(card->previewButton()->toolTip(), "Preview " + card->accessibleName());
    }
    // The titles must come in this fixed order (taunt, encourage, drill, explicit), which the
    // index-based clicks in the other tests depend on.
    QCOMPARE(titles,
             (QStringList{"Taunt: Sassy, funny mockery.", "Encourage: Warm, positive cheerleading.",
                          "Drill Sergeant: Loud, no-nonsense orders.", "Explicit: Sassy mockery, uncensored."}));
    QCOMPARE(checked, selected);
}

void TestModePicker::previewsDrawSuccessivePhrasesAndKeepTheSheet() {
    Harness h;
    h.screen.show();
    // The outer optional records whether the callback ran at all and the inner one what it passed,
    // so "not called yet" and "called with no mode" stay distinct.
    std::optional<std::optional<FeedbackMode>> result;
    showModePicker(&h.screen, *h.audio, FeedbackMode::taunt, [&](std::optional<FeedbackMode> m) { result = m; });
    ModePicker* picker = openPicker(h.screen);
    QVERIFY(picker);
    // Clears the commands logged while the sheet opened, so only the preview plays below are
    // counted.
    h.log.take();
    // A whole bag of encourage phrases: every phrase once before any repeats.
    QStringList phrases;
    for (int i = 0; i < kPhrasesPerMode; ++i) {
        // Card index 1 is Encourage, which is why every play must come from the audio/encourage
        // folder.
        picker->cards()[1]->previewButton()->click();
        const QStringList played = h.log.take().filter("voice play");
        QCOMPARE(played.size(), 1);
        QVERIFY2(played[0].startsWith("voice play audio/encourage/phrase_"), qPrintable(played[0]));
        // For "voice play audio/encourage/phrase_X", section('/', 2) gives "phrase_X" and
        // section('_', 1, 1) keeps the X that names the phrase.
        phrases << played[0].section('/', 2).section('_', 1, 1);
    }
    // If any phrase had repeated within the bag, removing duplicates would leave fewer than
    // kPhrasesPerMode entries.
    phrases.removeDuplicates();
    QCOMPARE(phrases.size(), kPhrasesPerMode);
    QVERIFY(!result);
    // Previews must not close or replace the sheet, so the same picker is still open.
    QCOMPARE(openPicker(h.screen), picker);
    BottomSheet::openOn(&h.screen)->dismiss();
    // Dismissing runs the callback once with an empty optional, meaning no mode was chosen.
    QVERIFY(result);
    QVERIFY(!result->has_value());
}

// Tapping Drill (index 2) changes the mode and emits changed once; tapping the current Taunt or
// dismissing leaves Taunt and emits nothing.
void TestModePicker::pickingChangesTheModeOnlyWhenItDiffers_data() {
    QTest::addColumn<int>("card");  // index of the card tapped, -1 dismisses the sheet
    QTest::addColumn<FeedbackMode>("expected");
    QTest::addColumn<int>("updates");
    QTest::newRow("another mode") << 2 << FeedbackMode::drill << 1;
    QTest::newRow("the current mode") << 0 << FeedbackMode::taunt << 0;
    QTest::newRow("dismissed") << -1 << FeedbackMode::taunt << 0;
}

void TestModePicker::pickingChangesTheModeOnlyWhenItDiffers() {
    QFETCH(int, card);
    QFETCH(FeedbackMode, expected);
    QFETCH(int, updates);
    SessionControllerArgs args;
    args.savedTimers = {SavedTimerEntry{test::window("Morning", 60s, FeedbackMode::taunt), {}}};
    Harness h(args);
    h.screen.show();
    QSignalSpy changed(h.controller.get(), &SessionController::changed);
    h.controller->pickMode();
    ModePicker* picker = openPicker(h.screen);
    QVERIFY(picker);
    if (card < 0) {
        BottomSheet::openOn(&h.screen)->dismiss();
    } else {
        // A real mouse click at (10, 10) inside the card is used instead of click(), so the tap
        // goes through the card's mouse event handling.
        QTest::mouseClick(picker->cards()[static_cast<std::size_t>(card)], Qt::LeftButton, {}, QPoint(10, 10));
    }
    // Whether a card was tapped or the sheet dismissed, no sheet may remain open.
    QVERIFY(!BottomSheet::openOn(&h.screen));
    QCOMPARE(h.controller->displayMode(), expected);
    QCOMPARE(changed.count(), updates);
    // Idle: nothing runs, and the session, once started, runs in its window's own mode.
    QVERIFY(!h.controller->escalator().running());
    // Even after Drill was picked while idle, starting the session must use the window's own Taunt
    // mode for both the display and the escalator.
    h.controller->startSession();
    QCOMPARE(h.controller->displayMode(), FeedbackMode::taunt);
    QCOMPARE(h.controller->escalator().mode(), std::optional<FeedbackMode>(FeedbackMode::taunt));
}

// The session runs off task for 12 s of fake time. Picking Explicit (index 3) must change the
// escalator's mode in place: it keeps running and keeps the off-task time it has gathered.
void TestModePicker::pickDuringFocusKeepsTheOffTaskTime() {
    SessionControllerArgs args;
    args.savedTimers = {SavedTimerEntry{test::window("Morning", 10min, FeedbackMode::encourage), {}}};
    Harness h(args);
    h.screen.show();
    h.controller->startSession();
    h.controller->escalator().setOnTask(false);
    h.run(12s);
    const Duration offTask = h.controller->escalator().offTaskTime();
    // Checks a lower bound rather than exactly 12 s, so the test only needs most of the run to
    // have counted as off task.
    QVERIFY(offTask >= 11s);
    h.controller->pickMode();
    openPicker(h.screen)->cards()[3]->click();
    QCOMPARE(h.controller->escalator().mode(), std::optional<FeedbackMode>(FeedbackMode::explicit_));
    QVERIFY(h.controller->escalator().running());
    QCOMPARE(h.controller->escalator().offTaskTime(), offTask);
    QCOMPARE(h.controller->activeMode(), std::optional<FeedbackMode>(FeedbackMode::explicit_));

    // Paused: the mode shows, the escalator stays stopped, and resuming runs it in the picked mode.
    h.controller->togglePause();
    h.controller->pickMode();
    openPicker(h.screen)->cards()[2]->click();
    QCOMPARE(h.controller->displayMode(), FeedbackMode::drill);
    QVERIFY(!h.controller->escalator().running());
    // After the pick during the pause, resuming starts the escalator in Drill rather than in the
    // mode it had before the pause.
    h.controller->togglePause();
    QVERIFY(h.controller->escalator().running());
    QCOMPARE(h.controller->escalator().mode(), std::optional<FeedbackMode>(FeedbackMode::drill));
}

QTEST_MAIN(TestModePicker)
#include "tst_mode_picker.moc"
