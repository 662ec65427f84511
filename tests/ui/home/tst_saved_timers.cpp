// The main screen's value dialogs and the controller's saved-timer operations, on the manual clock with a real
// store in a temporary folder; the round trip drives the real pages on a navigator and restarts from the file.

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QtTest>
#include <nlohmann/json.hpp>

#include "monitor/monitor_service.h"
#include "store/timer_prefs.h"
#include "support/screen_harness.h"
#include "toolkit/widgets/bottom_sheet.h"
#include "toolkit/widgets/navigator.h"
#include "ui/editors/edit_timer_screen.h"
#include "ui/editors/stream_builder_screen.h"
#include "ui/editors/value_dialogs.h"
#include "ui/home/timer_list_sheet.h"
#include "ui/home/timer_screen.h"
#include "ui/style/labels.h"

using namespace pestrel;
using namespace std::chrono_literals;
using test::Harness;
using test::window;

// Registers std::optional<qint64> with Qt's meta-type system, so the type can be carried in a
// QVariant, which is how QTest data columns and QFETCH pass values.
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

// Builds a saved timer named `name` that lasts `d`. The last-use time is counted back from the
// fixed instant 10^15 microseconds: five minutes ago gives 10^15 - 5 * 60,000,000. A larger count
// therefore means an earlier use. With no count, lastUsedAt stays empty, and the timer has never
// been used.
SavedTimerEntry entry(const std::string& name, Duration d, std::optional<std::int64_t> usedMinutesAgo = {}) {
    std::optional<LocalDateTime> used;
    if (usedMinutesAgo) used = LocalDateTime{1'000'000'000'000'000 - *usedMinutesAgo * 60'000'000};
    return SavedTimerEntry{window(name, d), used};
}

// Each of these three helpers finds one part of a value dialog by its object name. findChild
// returns null when the dialog has no such child, so a test that asks for the wrong part crashes
// instead of failing cleanly.
QSlider* slider(ModalDialog* d) {
    return d->findChild<QSlider*>("valueSlider");
}
QLineEdit* field(ModalDialog* d) {
    return d->findChild<QLineEdit*>("valueField");
}
QPushButton* valueButton(ModalDialog* d) {
    return d->findChild<QPushButton*>("valueButton");
}

// Starts the store's asynchronous settings load and blocks until it finishes, so the test reads
// what the store holds at that moment. Callers wrap it in QTRY_ so it is read again until a
// pending save has landed.
Json savedSettings(LocalStore& store) {
    auto f = store.loadSettings();
    f.waitForFinished();
    return f.result();
}

}  // namespace

// The slots are declared here and defined below. QtTest runs them in this order, and each slot
// that has a _data partner runs once per data row.
class TestSavedTimers : public QObject {
    Q_OBJECT
private slots:
    void formatMinutesLabel_data();
    void formatMinutesLabel();
    void parseDurationInput_data();
    void parseDurationInput();
    void keyboardEntryInThePicker_data();
    void keyboardEntryInThePicker();
    void zeroShowsAnErrorThatTypingClears();
    void pickerSavesTheGivenValueUnclamped();
    void countPicker_data();
    void countPicker();
    void firstRunHasTheDefaultTimer();
    void deletingFollowsTheActiveTimer_data();
    void deletingFollowsTheActiveTimer();
    void editingAnotherTimerMakesItActive();
    void taskWordsBelongToTheActiveTimerOrStream();
    void idleFocusEditUpdatesTheTimerAndKeepsItsLastUse();
    void fourWindowsWithoutRestRunBackToBack();
    void pickDiscardsARunningSessionWithoutRecord();
    void cancelledDialogsChangeNothing();
    void relativeLabel_data();
    void relativeLabel();
    void timersAreListedByLastUse();
    void sheetClosesBeforeItsCallbackRuns();
    void onlyTheListScrolls_data();
    void onlyTheListScrolls();
    void settingsRoundTripThroughThePages();
    void screenshots();
};

// A whole number of minutes prints as "N min". Anything else prints as m:ss with the seconds
// padded to two digits, so 750 s is 12 min 30 s and shows as "12:30", and 65 s shows as "1:05".
// Zero counts as whole minutes.
void TestSavedTimers::formatMinutesLabel_data() {
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("label");
    QTest::newRow("whole minutes") << qint64(1500) << "25 min";
    QTest::newRow("with seconds") << qint64(750) << "12:30";
    QTest::newRow("seconds padded") << qint64(65) << "1:05";
    QTest::newRow("zero") << qint64(0) << "0 min";
}

void TestSavedTimers::formatMinutesLabel() {
    QFETCH(qint64, seconds);
    QFETCH(QString, label);
    QCOMPARE(pestrel::formatMinutesLabel(std::chrono::seconds(seconds)), label);
}

// The text is either minutes, possibly fractional or with an exponent, or m:ss with seconds from 0
// to 59. Fractional minutes are turned into whole seconds: "12.5" is 750 s, "0.1" is 6 s, and
// "0.0125" is 0.75 s, which becomes 1. A unit, a sign, a third part, an empty minutes part or an
// overflowing value gives no result.
void TestSavedTimers::parseDurationInput_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("seconds");  // -1: nothing
    QTest::newRow("minutes") << "25" << qint64(1500);
    QTest::newRow("mm:ss") << "12:30" << qint64(750);
    QTest::newRow("one-digit seconds") << "1:5" << qint64(65);
    QTest::newRow("fraction") << "12.5" << qint64(750);
    QTest::newRow("tenth rounds to 6 s") << "0.1" << qint64(6);
    QTest::newRow("blanks around") << "  7 \t" << qint64(420);
    QTest::newRow("zero parses") << "0" << qint64(0);
    QTest::newRow("exponent") << "1e1" << qint64(600);
    QTest::newRow("half second rounds away") << "0.0125" << qint64(1);
    QTest::newRow("60 seconds") << "1:60" << qint64(-1);
    QTest::newRow("negative seconds") << "1:-5" << qint64(-1);
    QTest::newRow("negative minutes") << "-1:30" << qint64(-1);
    QTest::newRow("three parts") << "1:2:3" << qint64(-1);
    QTest::newRow("no minutes") << ":30" << qint64(-1);
    QTest::newRow("negative") << "-3" << qint64(-1);
    QTest::newRow("letters") << "abc" << qint64(-1);
    QTest::newRow("unit") << "25 min" << qint64(-1);
    QTest::newRow("empty") << "   " << qint64(-1);
    QTest::newRow("infinite") << "1e400" << qint64(-1);
    QTest::newRow("too large to hold") << "99999999999999999:00" << qint64(-1);
}

void TestSavedTimers::parseDurationInput() {
    QFETCH(QString, text);
    QFETCH(qint64, seconds);
    const auto d = pestrel::parseDurationInput(text);
    // A negative expected value marks the rows where parsing must fail.
    if (seconds < 0) {
        QVERIFY(!d);
    } else {
        QVERIFY(d);
        // Duration counts microseconds, so the expected seconds are scaled by a million before
        // comparing.
        QCOMPARE(d->count(), seconds * 1'000'000);
    }
}

// The slider moves in whole minutes between minMinutes and maxMinutes, but the saved value keeps
// the typed seconds where the range allows. "12:30" saves 750 s with the thumb at 12. "120" is
// clamped to 90 min, which is 5400 s. "0:30" stays 30 s when the minimum is 0, and is raised to 60
// s when the minimum is 1.
void TestSavedTimers::keyboardEntryInThePicker_data() {
    QTest::addColumn<int>("minMinutes");
    QTest::addColumn<int>("maxMinutes");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<int>("thumb");
    QTest::newRow("focus 12:30") << 1 << 90 << "12:30" << qint64(750) << 12;
    QTest::newRow("focus 120 clamps to 90") << 1 << 90 << "120" << qint64(5400) << 90;
    QTest::newRow("rest 0:30 stays") << 0 << 60 << "0:30" << qint64(30) << 0;
    QTest::newRow("focus 0:30 raised to a minute") << 1 << 90 << "0:30" << qint64(60) << 1;
}

void TestSavedTimers::keyboardEntryInThePicker() {
    QFETCH(int, minMinutes);
    QFETCH(int, maxMinutes);
    QFETCH(QString, typed);
    QFETCH(qint64, seconds);
    QFETCH(int, thumb);
    Harness h;
    std::optional<Duration> result;
    // The arguments are the start value, the maximum minutes, the minimum minutes, the title, and
    // the callback that receives the saved duration.
    h.controller->pickDurationDialog(25min, maxMinutes, minMinutes, "Focus duration", [&](auto d) { result = d; });
    ModalDialog* picker = h.dialog("Focus duration");
    QVERIFY(picker);
    QCOMPARE(valueButton(picker)->text(), QStringLiteral("25 min"));
    QCOMPARE(slider(picker)->value(), 25);
    // The value button opens the keyboard prompt, filled with the current whole minutes.
    valueButton(picker)->click();
    ModalDialog* prompt = h.dialog("Enter duration");
    QVERIFY(prompt);
    QCOMPARE(field(prompt)->text(), QStringLiteral("25"));
    field(prompt)->setText(typed);
    Harness::press(prompt, "Set");
    // The prompt closes only after a valid entry is set. QTRY_VERIFY runs the event loop until it
    // is gone.
    QTRY_VERIFY(!h.dialog("Enter duration"));
    // The thumb shows the entry in whole minutes, clamped to the slider's range.
    QCOMPARE(slider(picker)->value(), thumb);
    Harness::press(picker, "Save");
    QTRY_VERIFY(result.has_value());
    QCOMPARE(result->count(), seconds * 1'000'000);
}

// Here the minimum (1) comes before the maximum (90), unlike pickDurationDialog. "0" parses but is
// below the minimum, so Set keeps the prompt open and the help line switches to its error wording.
// Editing the text brings the hint back. "01" then gives one minute.
void TestSavedTimers::zeroShowsAnErrorThatTypingClears() {
    Harness h;
    std::optional<Duration> result;
    bool called = false;
    promptKeyboardDuration(&h.screen, 25min, 1, 90, [&](auto d) {
        called = true;
        result = d;
    });
    ModalDialog* prompt = h.dialog("Enter duration");
    auto* help = prompt->findChild<QLabel*>("helpLine");
    field(prompt)->setText("0");
    Harness::press(prompt, "Set");
    QVERIFY(h.dialog("Enter duration"));
    QCOMPARE(help->text(), QStringLiteral("Enter minutes (e.g. 25) or mm:ss (e.g. 12:30)"));
    field(prompt)->setText("01");
    QCOMPARE(help->text(), QStringLiteral("Minutes (e.g. 25) or mm:ss (e.g. 12:30)"));
    Harness::press(prompt, "Set");
    QTRY_VERIFY(called);
    QCOMPARE(*result, Duration(60s));
}

void TestSavedTimers::pickerSavesTheGivenValueUnclamped() {
    // Saved at once, the picker returns what it was given even outside the slider's range.
    Harness h;
    std::optional<Duration> result;
    h.controller->pickDurationDialog(150min + 7s, 90, 1, "Focus duration", [&](auto d) { result = d; });
    ModalDialog* picker = h.dialog("Focus duration");
    // Only the thumb is clamped to the 90-minute maximum. The value that is kept stays 150 min 7
    // s.
    QCOMPARE(slider(picker)->value(), 90);
    Harness::press(picker, "Save");
    QTRY_VERIFY(result);
    QCOMPARE(*result, Duration(150min + 7s));
}

// The rows show a count range of 1 to 20. A start of 0 rises to 1 and a start of 35 falls to 20.
// Typed 50 is clamped to 20. Unparsable text leaves the slider where it was. Surrounding blanks
// and a plus sign are accepted.
void TestSavedTimers::countPicker_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("typed");  // empty: no keyboard entry
    QTest::addColumn<int>("saved");
    QTest::newRow("0 starts at 1") << 0 << "" << 1;
    QTest::newRow("35 starts at 20") << 35 << "" << 20;
    QTest::newRow("typed 50 gives 20") << 3 << "50" << 20;
    QTest::newRow("typed x keeps the count") << 3 << "x" << 3;
    QTest::newRow("typed with blanks and sign") << 3 << " +7 " << 7;
}

void TestSavedTimers::countPicker() {
    QFETCH(int, start);
    QFETCH(QString, typed);
    QFETCH(int, saved);
    Harness h;
    std::optional<int> result;
    h.controller->pickIntDialog(start, [&](auto n) { result = n; });
    ModalDialog* picker = h.dialog("Number of focus windows");
    // An empty typed column skips the keyboard prompt, so only the clamping of the start value is
    // tested.
    if (!typed.isEmpty()) {
        valueButton(picker)->click();
        ModalDialog* prompt = h.dialog("Enter a value");
        field(prompt)->setText(typed);
        Harness::press(prompt, "Set");
        QTRY_VERIFY(!h.dialog("Enter a value"));
    }
    QCOMPARE(slider(picker)->value(), saved);
    Harness::press(picker, "Save");
    QTRY_VERIFY(result);
    QCOMPARE(*result, saved);
}

// With no saved timers given, the controller supplies a single default timer, makes it active, and
// loads a selection with one segment.
void TestSavedTimers::firstRunHasTheDefaultTimer() {
    Harness h;
    QCOMPARE(h.controller->savedTimers().size(), std::size_t{1});
    const FocusWindow& w = *h.controller->savedTimers()[0].window;
    QCOMPARE(w.name, std::string("Focus Session"));
    QCOMPARE(w.duration, Duration(20min));
    QCOMPARE(w.mode, FeedbackMode::taunt);
    QCOMPARE(h.controller->activeTimerIndex(), 0);
    QCOMPARE(h.controller->currentSavedSelection()->segments.size(), std::size_t{1});
}

// There are three timers, A, B and C. `reloads` is true only when the active timer itself is
// deleted. Deleting index 0 while C is active shifts C to index 1 and keeps it. Deleting the
// active last timer falls back to B. Deleting the active middle timer moves to C, which now sits
// at index 1.
void TestSavedTimers::deletingFollowsTheActiveTimer_data() {
    QTest::addColumn<int>("active");
    QTest::addColumn<int>("deleted");
    QTest::addColumn<QString>("nowActive");
    QTest::addColumn<bool>("reloads");
    QTest::newRow("before the active one") << 2 << 0 << "C" << false;
    QTest::newRow("the active last one") << 2 << 2 << "B" << true;
    QTest::newRow("the active middle one") << 1 << 1 << "C" << true;
    QTest::newRow("after the active one") << 0 << 2 << "A" << false;
}

void TestSavedTimers::deletingFollowsTheActiveTimer() {
    QFETCH(int, active);
    QFETCH(int, deleted);
    QFETCH(QString, nowActive);
    QFETCH(bool, reloads);
    SessionControllerArgs args;
    args.savedTimers = {entry("A", 10min), entry("B", 15min), entry("C", 30min)};
    Harness h(args);
    h.controller->pickSavedTimer(active);
    // The load count taken before the delete shows whether the delete loaded a new selection. When
    // it did, the remaining time must equal the new active timer's duration.
    const int loads = h.controller->loadCount();
    h.controller->deleteTimerAt(deleted);
    const auto& timers = h.controller->savedTimers();
    QCOMPARE(timers.size(), std::size_t{2});
    QCOMPARE(QString::fromStdString(timers[static_cast<std::size_t>(h.controller->activeTimerIndex())].window->name),
             nowActive);
    QCOMPARE(h.controller->loadCount() > loads, reloads);
    if (reloads)
        QCOMPARE(h.controller->remaining(),
                 timers[static_cast<std::size_t>(h.controller->activeTimerIndex())].window->duration);
    // The store is written separately from the in-memory list, so the test polls it until both
    // remaining timers are saved.
    QTRY_COMPARE(savedSettings(*h.store)["savedTimers"].size(), std::size_t{2});
}

void TestSavedTimers::editingAnotherTimerMakesItActive() {
    SessionControllerArgs args;
    args.savedTimers = {entry("A", 10min), entry("B", 15min), entry("C", 30min, 5)};
    Harness h(args);
    // The active timer is not index 2 here. Saving an edit at index 2 makes that timer active and
    // loads its new name and length into the ready session.
    h.controller->saveEditedTimerAt(2, window("C2", 40min));
    QCOMPARE(h.controller->activeTimerIndex(), 2);
    QCOMPARE(h.controller->savedTimers()[2].window->name, std::string("C2"));
    QVERIFY(h.controller->savedTimers()[2].lastUsedAt.has_value());
    QCOMPARE(h.controller->sessionName(), std::string("C2"));
    QCOMPARE(h.controller->readyFocusLength(), Duration(40min));
}

// Task words are the active timer's or the saved stream's; the editors, which do not show them, keep them; the
// loaded session judges with them.
void TestSavedTimers::taskWordsBelongToTheActiveTimerOrStream() {
    SessionControllerArgs args;
    args.savedTimers = {entry("A", 10min), entry("B", 15min)};
    Harness h(args);
    SessionController& c = *h.controller;
    // Reports whether the loaded session's monitor currently judges titles with any task words. It
    // checks the session, not just the controller's stored copy.
    const auto judged = [&c] { return !c.session().monitor().titleRules().taskWords.empty(); };
    const std::vector<std::string> thesis{"thesis"};
    c.setTaskWords(thesis);
    QCOMPARE(c.taskWords(), thesis);
    QVERIFY(judged());
    // The task words are stored with each timer. B has none, so they clear, and picking A again
    // brings back "thesis".
    c.pickSavedTimer(1);
    QVERIFY(c.taskWords().empty());
    QVERIFY(!judged());
    c.pickSavedTimer(0);
    QCOMPARE(c.taskWords(), thesis);
    QVERIFY(judged());
    // The replacement window carries no task words, yet saving it keeps A's words.
    c.saveEditedTimerAt(0, window("A2", 12min));
    QCOMPARE(c.savedTimers()[0].window->taskWords, thesis);

    // Builds a new stream on each call: two focus windows with a five-minute rest between them.
    const auto twoWindows = [] {
        return std::make_shared<const SessionStream>(
            SessionStream{"Morning", {window("W", 20min), makeRestInterval(5min), window("W", 20min)}});
    };
    // Saving the stream makes it the selection. It has no task words, so the list empties while
    // timer A keeps its own.
    c.saveStream(twoWindows());
    QVERIFY(c.taskWords().empty());
    c.setTaskWords({"paper"});
    // Saving the stream again keeps the words that were set on it, and does not copy them into
    // timer A.
    c.saveStream(twoWindows());
    QCOMPARE(c.taskWords(), std::vector<std::string>{"paper"});
    QCOMPARE(c.savedTimers()[0].window->taskWords, thesis);
    QVERIFY(judged());
}

void TestSavedTimers::idleFocusEditUpdatesTheTimerAndKeepsItsLastUse() {
    SessionControllerArgs args;
    args.savedTimers = {
        SavedTimerEntry{makeFocusWindow({"Essay", 20min, FeedbackMode::drill, "beep", "horn"}), LocalDateTime{123}}};
    Harness h(args);
    h.controller->editFocusDuration();
    ModalDialog* picker = h.dialog("Focus duration");
    slider(picker)->setValue(45);
    Harness::press(picker, "Save");
    // Save reaches the controller through the dialog's callback, so the test polls until the new
    // length is in place.
    QTRY_COMPARE(h.controller->readyFocusLength(), Duration(45min));
    const SavedTimerEntry& e = h.controller->savedTimers()[0];
    QCOMPARE(e.window->duration, Duration(45min));
    QCOMPARE(e.window->tickSound, std::optional<std::string>("beep"));
    QCOMPARE(e.window->mode, FeedbackMode::drill);
    QCOMPARE(e.lastUsedAt, std::optional<LocalDateTime>(LocalDateTime{123}));
    QCOMPARE(h.controller->remaining(), Duration(45min));
}

void TestSavedTimers::fourWindowsWithoutRestRunBackToBack() {
    SessionControllerArgs args;
    args.readyRestSeconds = 300;
    Harness h(args);
    h.controller->editRestDuration();
    ModalDialog* rest = h.dialog("Rest between windows");
    QCOMPARE(valueButton(rest)->text(), QStringLiteral("5 min"));
    // Zero rest is allowed here. It shows up below as stream segments that are all focus, with no
    // rest between them.
    slider(rest)->setValue(0);
    Harness::press(rest, "Save");
    QTRY_COMPARE(h.controller->readyRestLength(), Duration(0));
    h.controller->editWindowCount();
    ModalDialog* count = h.dialog("Number of focus windows");
    slider(count)->setValue(4);
    Harness::press(count, "Save");
    QTRY_COMPARE(h.controller->readyWindows(), 4);
    // The engine's stream is rebuilt from the ready settings: four windows with no rest give
    // exactly four focus segments.
    const auto& segments = h.controller->engine()->stream().segments;
    QCOMPARE(segments.size(), std::size_t{4});
    for (const Segment& s : segments) QCOMPARE(segmentKind(s), SegmentKind::focus);
    // The idle window count and rest length are saved to the settings document as well.
    const Json doc = savedSettings(*h.store);
    QCOMPARE(doc["idleWindows"].get<int>(), 4);
    QCOMPARE(doc["idleRestSeconds"].get<int>(), 0);
}

void TestSavedTimers::pickDiscardsARunningSessionWithoutRecord() {
    SessionControllerArgs args;
    args.savedTimers = {entry("A", 10min), entry("B", 15min)};
    Harness h(args);
    h.controller->startSession();
    // Advances the manual clock two seconds into the running focus window before switching timers.
    h.run(2s);
    // Picking another timer mid-session resets the engine to ready on B's length, stops the
    // ticker, and records no session.
    h.controller->pickSavedTimer(1);
    QCOMPARE(h.controller->engineState(), EngineState::ready);
    QCOMPARE(h.controller->remaining(), Duration(15min));
    QVERIFY(!h.controller->tickerRunning());
    QVERIFY(h.sessions().empty());
}

void TestSavedTimers::cancelledDialogsChangeNothing() {
    SessionControllerArgs args;
    args.readyRestSeconds = 300;
    args.readyWindows = 2;
    Harness h(args);
    const int loads = h.controller->loadCount();
    // Each entry pairs a controller method that opens a value dialog with the title that dialog
    // shows.
    const std::vector<std::pair<void (SessionController::*)(), QString>> dialogs = {
        {&SessionController::editFocusDuration, "Focus duration"},
        {&SessionController::editRestDuration, "Rest between windows"},
        {&SessionController::editWindowCount, "Number of focus windows"}};
    for (const auto& [open, title] : dialogs) {
        // Each dialog is closed once with its Cancel button and once by dismiss(). The slider is
        // moved to its maximum first, so a leaked value would show in the checks after the loop.
        for (bool escape : {false, true}) {
            (h.controller.get()->*open)();
            ModalDialog* d = h.dialog(title);
            QVERIFY(d);
            slider(d)->setValue(slider(d)->maximum());
            if (escape) {
                d->dismiss();
            } else {
                Harness::press(d, "Cancel");
            }
            QTRY_VERIFY(!h.dialog(title));
        }
    }
    // No dialog loaded anything, and the ready values and the default timer keep their starting
    // values.
    QCOMPARE(h.controller->loadCount(), loads);
    QCOMPARE(h.controller->readyFocusLength(), Duration(20min));
    QCOMPARE(h.controller->readyRestLength(), Duration(300s));
    QCOMPARE(h.controller->readyWindows(), 2);
    QCOMPARE(h.controller->savedTimers()[0].window->duration, Duration(20min));
}

// A value below -10^9 means no last-use time at all. Times under a minute, and times in the
// future, read "Just now". Longer times are cut down to whole minutes, hours or days, so 23 h 59
// min reads "23h ago" and 24 h reads "1d ago".
void TestSavedTimers::relativeLabel_data() {
    QTest::addColumn<qint64>("secondsAgo");  // below -10^9: never used
    QTest::addColumn<QString>("label");
    QTest::newRow("59 s") << qint64(59) << "Just now";
    QTest::newRow("60 s") << qint64(60) << "1m ago";
    QTest::newRow("23 h 59 min") << qint64(23 * 3600 + 59 * 60) << "23h ago";
    QTest::newRow("24 h") << qint64(24 * 3600) << "1d ago";
    QTest::newRow("9 days") << qint64(9 * 86400) << "9d ago";
    QTest::newRow("future") << qint64(-3600) << "Just now";
    QTest::newRow("never") << qint64(-2'000'000'000) << "Never";
}

void TestSavedTimers::relativeLabel() {
    QFETCH(qint64, secondsAgo);
    QFETCH(QString, label);
    const LocalDateTime now{1'700'000'000'000'000};
    std::optional<LocalDateTime> used;
    // The last-use time is the fixed `now` minus the given seconds, in microseconds.
    if (secondsAgo > -1'000'000'000) used = LocalDateTime{now.microsecondsSinceEpoch - secondsAgo * 1'000'000};
    QCOMPARE(pestrel::relativeLabel(used, now), label);
}

void TestSavedTimers::timersAreListedByLastUse() {
    SessionControllerArgs args;
    args.savedTimers = {entry("never 1", 10min), entry("two days", 10min, 2 * 24 * 60), entry("never 2", 10min),
                        entry("five minutes", 10min, 5)};
    Harness h(args);
    // Timers used most recently come first: "five minutes" (3), then "two days" (1). Never-used
    // timers follow in their stored order, 0 then 2.
    QCOMPARE(h.controller->timerDisplayOrder(), (std::vector<int>{3, 1, 0, 2}));
}

// However many timers there are, the title and "New timer" stay in view: only the list between them scrolls.
void TestSavedTimers::onlyTheListScrolls_data() {
    QTest::addColumn<int>("timers");
    QTest::addColumn<QSize>("window");
    QTest::newRow("3 timers, minimum window") << 3 << QSize(400, 560);
    QTest::newRow("50 timers, minimum window") << 50 << QSize(400, 560);
    QTest::newRow("50 timers, default window") << 50 << QSize(480, 720);
}

void TestSavedTimers::onlyTheListScrolls() {
    QFETCH(int, timers);
    QFETCH(QSize, window);
    QWidget w;
    w.resize(window);
    w.show();
    TimerListSheetArgs args;
    for (int i = 0; i < timers; ++i) {
        // Only the first row is marked active. No row has a last-use time.
        args.rows.push_back(TimerRow{
            makeFocusWindow({"Timer " + std::to_string(i), 25min, FeedbackMode::taunt, {}, {}}), std::nullopt, i == 0});
    }
    bool added = false;
    args.onNew = [&] { added = true; };
    showTimerListSheet(&w, args);
    BottomSheet* sheet = BottomSheet::openOn(&w);
    QVERIFY(sheet);
    // The slide takes no time, and the wait lets any pending geometry change finish before
    // positions are read.
    sheet->setSlideDuration(std::chrono::milliseconds(0));
    QTest::qWait(300);  // the slide-in has ended
    // Maps the named child's rectangle into the window's coordinates. It counts as shown when the
    // child is visible and that rectangle lies inside the sheet panel's geometry.
    const auto shown = [&](const char* name) {
        auto* child = sheet->findChild<QWidget*>(QString::fromLatin1(name));
        const QRect r(child->mapTo(&w, QPoint(0, 0)), child->size());
        return child->isVisible() && sheet->panel()->geometry().contains(r);
    };
    QVERIFY(shown("newTimerButton"));
    QVERIFY(shown("sheetTitle"));
    auto* list = sheet->findChild<QScrollArea*>("timerList");
    // Three rows fit without scrolling. Fifty rows need the list's scroll bar at both window
    // sizes, while the title and button stay in view.
    QCOMPARE(list->verticalScrollBar()->maximum() > 0, timers == 50);
    QTest::mouseClick(sheet->findChild<QWidget*>("newTimerButton"), Qt::LeftButton);
    QVERIFY(added);
}

// Each choice opens a new sheet. Every callback records what it heard and whether a sheet was
// still open on the window at that moment. The test needs each action to close the sheet first.
void TestSavedTimers::sheetClosesBeforeItsCallbackRuns() {
    QWidget window;
    window.resize(480, 640);
    window.show();
    const std::vector<QString> choices = {"pick", "edit", "new", "stream"};
    for (const QString& choice : choices) {
        QString heard;
        bool sheetOpenWhenHeard = true;
        TimerListSheetArgs args;
        args.rows = {TimerRow{makeFocusWindow({"Essay", 25min + 30s, FeedbackMode::encourage, "beep", std::nullopt}),
                              std::nullopt, true}};
        const auto hear = [&](const QString& what) {
            heard = what;
            sheetOpenWhenHeard = BottomSheet::openOn(&window) != nullptr;
        };
        args.onPick = [&](int p) { hear("pick " + QString::number(p)); };
        args.onEdit = [&](int p) { hear("edit " + QString::number(p)); };
        args.onNew = [&] { hear("new"); };
        args.streamName = "Morning";
        args.onPickStream = [&] { hear("stream"); };
        showTimerListSheet(&window, args);
        BottomSheet* sheet = BottomSheet::openOn(&window);
        QVERIFY(sheet);
        auto* card = sheet->findChild<QWidget*>("timerRow_0");
        // The row's accessible name adds ", active" for the active timer.
        QCOMPARE(card->accessibleName(), QStringLiteral("Essay, active"));
        const auto labels = card->findChildren<QLabel*>();
        QStringList texts;
        for (QLabel* l : labels) {
            const auto* elided = qobject_cast<ElidedLabel*>(l);
            // Elided labels are read through fullText, so text cut short to fit is still compared
            // in full.
            texts << (elided ? elided->fullText() : l->text());
        }
        QVERIFY2(texts.contains("25 min") && texts.contains("Soft beep") && texts.contains("Bell") &&
                     texts.contains("Never"),
                 qPrintable(texts.join('|')));
        // The row card is itself a button: clicking it picks the timer. Edit, "New timer" and the
        // stream row are separate buttons found by name.
        if (choice == "pick") qobject_cast<QAbstractButton*>(card)->click();
        if (choice == "edit") card->findChild<QAbstractButton*>("editButton")->click();
        if (choice == "new") sheet->findChild<QAbstractButton*>("newTimerButton")->click();
        if (choice == "stream") sheet->findChild<QAbstractButton*>("streamRow")->click();
        // The callback runs after the sheet has closed, so the test polls for it.
        QTRY_VERIFY(!heard.isEmpty());
        QVERIFY(heard.startsWith(choice));
        QVERIFY(!sheetOpenWhenHeard);
    }
}

void TestSavedTimers::settingsRoundTripThroughThePages() {
    QTemporaryDir dir;
    const QString folder = dir.path();
    test::FakeClock clock;
    test::CommandLog log;
    // A real store in the temporary folder, the manual clock and recording audio players, shared
    // by both screens below.
    LocalStore store([folder] { return folder; });
    AudioService audio(test::makeRecordingPlayers(log), clock, PhraseRandomizers(3));
    SessionControllerEnvironment env;
    env.clock = &clock;
    env.dataBusEndpoint = QUrl("http://127.0.0.1:9/none");
    // Turns a settings document into controller arguments that use the same store and audio. An
    // empty document means a first run, and the parsed file means a restart.
    const auto args = [&](const SettingsDocument& s) {
        SessionControllerArgs a;
        a.store = &store;
        a.audio = &audio;
        a.savedTimers = s.savedTimers;
        a.savedStream = s.savedStream;
        a.readyFocusSeconds = s.readyFocusSeconds;
        a.readyRestSeconds = s.readyRestSeconds;
        a.readyWindows = s.readyWindows;
        return a;
    };
    {
        Navigator navigator;
        auto* screen = new TimerScreen(args({}), env);
        navigator.setHome(screen);
        // Each name is typed with trailing blanks, and the check on "Writing" further down shows
        // the saved name is trimmed. Saving pops the editor, so the navigator is back at its home
        // screen.
        for (const char* name : {"Reading", "Writing"}) {
            screen->controller().openNewTimer();
            auto* editor = qobject_cast<EditTimerScreen*>(navigator.top());
            QVERIFY(editor);
            editor->findChild<QLineEdit*>("timerNameField")->setText(QString::fromLatin1(name) + "  ");
            editor->save();
            QCOMPARE(navigator.depth(), 0);
        }
        screen->controller().openStreamBuilder();
        auto* builder = qobject_cast<StreamBuilderScreen*>(navigator.top());
        QVERIFY(builder);
        // The two added windows are saved as a stream of three segments, as the checks on the
        // document require. The new stream becomes the loaded selection.
        builder->addFocusWindow();
        builder->addFocusWindow();
        builder->findChild<QLineEdit*>("streamNameField")->setText("Morning");
        builder->save();
        QCOMPARE(navigator.depth(), 0);
        QCOMPARE(screen->controller().sessionName(), std::string("Morning"));
        // Polls until the stream has been written to the settings file.
        QTRY_VERIFY(savedSettings(store)["savedStream"].is_object());
    }
    const Json doc = savedSettings(store);
    // The default timer plus the two new ones. A new timer is saved with the "clocktick" tick
    // sound.
    QCOMPARE(doc["savedTimers"].size(), std::size_t{3});
    QCOMPARE(doc["savedTimers"][2]["name"].get<std::string>(), std::string("Writing"));
    QCOMPARE(doc["savedTimers"][2]["tickSound"].get<std::string>(), std::string("clocktick"));
    QCOMPARE(doc["savedStream"]["name"].get<std::string>(), std::string("Morning"));
    QCOMPARE(doc["savedStream"]["segments"].size(), std::size_t{3});

    Navigator navigator;
    // Restarts from the parsed file on a new navigator. The saved stream is loaded again as the
    // selection.
    auto* restarted = new TimerScreen(args(settingsFromJson(doc)), env);
    navigator.setHome(restarted);
    QCOMPARE(restarted->controller().sessionName(), std::string("Morning"));
    QCOMPARE(restarted->controller().engine()->stream().segments.size(), std::size_t{3});
    QCOMPARE(restarted->controller().savedTimers().size(), std::size_t{3});
}

// Saves pictures of the idle row, the value dialogs and the timers sheet when PESTREL_SCREENSHOT_DIR names a folder.
void TestSavedTimers::screenshots() {
    const QString dir = qEnvironmentVariable("PESTREL_SCREENSHOT_DIR");
    // Pictures are only taken when a folder is named. Otherwise the slot is skipped without
    // failing.
    if (dir.isEmpty()) QSKIP("PESTREL_SCREENSHOT_DIR not set");
    // This palette and style sheet are applied to the whole application for the rest of the run,
    // so the pictures show the dialogs styled rather than bare.
    QPalette p;
    p.setColor(QPalette::Window, QColor(0x0E, 0x11, 0x16));
    p.setColor(QPalette::Base, QColor(0x17, 0x1B, 0x22));
    p.setColor(QPalette::WindowText, QColor(0xF2, 0xF4, 0xF7));
    p.setColor(QPalette::Text, QColor(0xF2, 0xF4, 0xF7));
    p.setColor(QPalette::ButtonText, QColor(0xF2, 0xF4, 0xF7));
    QApplication::setPalette(p);
    qApp->setStyleSheet(
        "QDialog { background: #0E1116; } QLineEdit { background: #171B22; color: #F2F4F7;"
        " border: 1px solid #2A3140; border-radius: 8px; padding: 8px 10px; }"
        "QPushButton { color: #F2F4F7; background: #1E242E; border: none; border-radius: 8px;"
        " padding: 9px 16px; font-weight: 600; }"
        "QPushButton[role=\"primary\"] { background: #FFB02E; color: #1A1205; }");
    SessionControllerArgs args;
    // Timers used recently, used days ago and never used, one with a name too long for a row, so
    // the sheet shows each label form and elision.
    args.savedTimers = {entry("Reading", 25min, 5),
                        entry("A very long timer name that does not fit in one row", 45min, 3 * 24 * 60),
                        entry("Never used", 12min + 30s)};
    args.readyWindows = 3;
    Harness h(args);
    h.screen.resize(480, 720);
    h.screen.show();
    h.controller->editFocusDuration();
    ModalDialog* focus = h.dialog("Focus duration");
    // Each dialog's top-level window is grabbed so its frame is included. The prompt is dismissed
    // before the picker it was opened from.
    focus->window()->grab().save(dir + "/focus_picker.png");
    valueButton(focus)->click();
    ModalDialog* prompt = h.dialog("Enter duration");
    prompt->window()->grab().save(dir + "/enter_duration.png");
    prompt->dismiss();
    focus->dismiss();
    h.controller->editWindowCount();
    ModalDialog* count = h.dialog("Number of focus windows");
    count->window()->grab().save(dir + "/count_picker.png");
    count->dismiss();
    // Waits for the count dialog to close before the sheet opens on the same screen.
    QTRY_VERIFY(!h.dialog("Number of focus windows"));
    h.controller->openTimers();
    BottomSheet* sheet = BottomSheet::openOn(&h.screen);
    QVERIFY(sheet);
    sheet->setSlideDuration(std::chrono::milliseconds(0));
    QTest::qWait(300);
    h.screen.grab().save(dir + "/timer_list.png");
    sheet->dismiss();
    // A second screen on a navigator, using the harness's audio and store and three ready windows,
    // for the picture of the idle row.
    Navigator navigator;
    SessionControllerArgs threeWindows;
    threeWindows.audio = h.audio.get();
    threeWindows.store = h.store.get();
    threeWindows.savedTimers = args.savedTimers;
    threeWindows.readyWindows = 3;
    auto* screen = new TimerScreen(std::move(threeWindows));
    navigator.setHome(screen);
    navigator.resize(480, 720);
    navigator.show();
    // Runs pending events so layout and painting are done before the grab.
    QApplication::processEvents();
    navigator.grab().save(dir + "/idle_row.png");
}

// QTEST_MAIN supplies main(), which creates the application object and runs the slots in
// declaration order. The included moc file provides the meta-object code that this Q_OBJECT class,
// defined in a .cpp file, needs.
QTEST_MAIN(TestSavedTimers)
#include "tst_saved_timers.moc"
