// The session controller on the manual clock, with recording audio players, a real local store in a temporary
// folder and a real loopback listener as the data-bus endpoint.

#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <nlohmann/json.hpp>

#include "audio/audio_service.h"
#include "store/local_store.h"
#include "support/screen_harness.h"
#include "toolkit/widgets/modal_dialog.h"
#include "ui/home/session_controller.h"

using namespace pestrel;
using namespace std::chrono_literals;

using test::Harness;
using test::window;

// Qt Test runs each private slot as its own test case; a slot ending in _data fills rows for the
// slot of the same name, which then runs once per row and reads them with QFETCH.
class TestSessionController : public QObject {
    Q_OBJECT
private slots:
    void activeSelectionBuildsTheQuickStream_data();
    void activeSelectionBuildsTheQuickStream();
    void oneMinuteSessionRunsFromStartToClose();
    void pausingAddsNoTime();
    void tickLevelZeroStopsTheTick();
    void alarmOfAFinishedSegmentSurvivesTheNextStart_data();
    void alarmOfAFinishedSegmentSurvivesTheNextStart();
    void abortDuringRestKeepsTheScreen();
    void oneMinuteTestDiscardsARunningSession();
    void rankOutsideTheTopTenIsNotShown();
    void failedHistoryWriteShowsNothing();
    void persistedDocumentHasEveryKeyInOrder();
    void formatDuration_data();
    void formatDuration();
    void desktopSettingsSavedOnceChosen();
    void musicSwitchSavedOnceChosen();
    void pauseOnSuspendReachesTheSession();
    void awayNotice_data();
    void awayNotice();
};

// Each row gives a window count, a rest length and the expected shape. One window gives "F" even
// with a 300 s rest, so no trailing rest is added. A rest of zero gives "F F F", so zero-length
// rests are left out.
void TestSessionController::activeSelectionBuildsTheQuickStream_data() {
    QTest::addColumn<int>("windows");
    QTest::addColumn<int>("restSeconds");
    QTest::addColumn<QString>("shape");
    QTest::newRow("one window ignores the rest") << 1 << 300 << "F";
    QTest::newRow("three windows with rests") << 3 << 300 << "F R F R F";
    QTest::newRow("rest of zero runs back to back") << 3 << 0 << "F F F";
}

// A single saved 25 min timer is expanded into the quick stream. Focus segments keep the timer's
// name, mode and sounds, but take their length from readyFocusSeconds.
void TestSessionController::activeSelectionBuildsTheQuickStream() {
    QFETCH(int, windows);
    QFETCH(int, restSeconds);
    QFETCH(QString, shape);
    SessionControllerArgs args;
    args.savedTimers = {
        SavedTimerEntry{makeFocusWindow({"Essay", 25min, FeedbackMode::drill, "metronome", "horn"}), {}}};
    args.readyFocusSeconds = 600;  // the quick stream's length wins over the timer's own
    args.readyRestSeconds = restSeconds;
    args.readyWindows = windows;
    Harness h(args);
    const SessionStreamRef stream = h.controller->currentSavedSelection();
    QStringList kinds;
    for (const Segment& s : stream->segments) {
        // Each segment maps to F or R, so the whole order compares as one string; three windows
        // with rests join to "F R F R F".
        kinds << (segmentKind(s) == SegmentKind::focus ? "F" : "R");
        // asFocusWindow yields a pointer only for focus segments, so the else branch sees only
        // rests and checks them against restSeconds.
        if (const FocusWindowRef* w = asFocusWindow(s)) {
            QCOMPARE((*w)->name, std::string("Essay"));
            QCOMPARE((*w)->duration, Duration(600s));
            QCOMPARE((*w)->mode, FeedbackMode::drill);
            QCOMPARE((*w)->tickSound, std::optional<std::string>("metronome"));
            QCOMPARE((*w)->alarmSound, std::optional<std::string>("horn"));
        } else {
            QCOMPARE(segmentDuration(s), Duration(std::chrono::seconds(restSeconds)));
        }
    }
    QCOMPARE(kinds.join(' '), shape);
    QCOMPARE(stream->name, std::string("Essay"));
    // The tick asset is built from the timer's tick sound, so "metronome" is expected as
    // audio/tick/metronome.ogg.
    QCOMPARE(h.controller->tickAsset(), std::string("audio/tick/metronome.ogg"));
}

// A 60 s window runs on the manual clock through the whole cycle: completion, alarm, result
// dialog, stored record, the request to the loopback listener, and Close back to ready.
void TestSessionController::oneMinuteSessionRunsFromStartToClose() {
    SessionControllerArgs args;
    args.savedTimers = {SavedTimerEntry{window("Morning", 60s), {}}};
    Harness h(args);
    QCOMPARE(h.controller->engineState(), EngineState::ready);
    h.controller->startSession();
    QCOMPARE(h.controller->engineState(), EngineState::runningFocus);
    // Starting a session stamps lastUsedAt on the saved timer it came from.
    QVERIFY(h.controller->savedTimers()[0].lastUsedAt.has_value());

    // At 200 ms per step, 60 s takes 300 steps. The cap of 400 ends the loop if the session never
    // completes, and the check below allows one step either side of 300 for the boundary.
    int steps = 0;
    while (h.controller->engineState() == EngineState::runningFocus && steps < 400) {
        h.run(200ms);
        ++steps;
    }
    QVERIFY2(steps >= 299 && steps <= 301, qPrintable(QString::number(steps)));
    QCOMPARE(h.controller->engineState(), EngineState::completed);
    QVERIFY(!h.controller->tickerRunning());
    // Completion plays the alarm, which the recording player logs with its asset path.
    QVERIFY(h.log.lines.contains("alarm play audio/alarm/bell.mp3"));

    // The dialog appears asynchronously, so QTRY_VERIFY polls until it exists before the plain
    // lookup below.
    QTRY_VERIFY(h.dialog("Session complete"));
    ModalDialog* done = h.dialog("Session complete");
    // No off-task time and an otherwise empty history give 100% and rank #1.
    QCOMPARE(done->findChild<QLabel*>("dialogMessage")->text(), QStringLiteral("100% on task \u2014 #1 all time"));
    const auto records = h.sessions();
    QCOMPARE(records.size(), std::size_t{1});
    QCOMPARE(records[0].name, std::string("Morning"));
    QCOMPARE(records[0].focusWindows, 1);
    // Total focus time is in milliseconds and may overshoot 60000 by at most one 200 ms step.
    QVERIFY(std::abs(records[0].totalFocusDuration - 60000) <= 200);
    // The request reaches the listener asynchronously; the long timeout absorbs slow instrumented
    // runs.
    QTRY_COMPARE_WITH_TIMEOUT(h.listener.requests.size(), std::size_t{1}, 20000);  // a loaded sanitizer run
    QVERIFY(h.listener.requests[0].body.contains("\"Morning\""));

    // Clearing the log first means any "alarm stop" found afterwards can only come from pressing
    // Close.
    h.log.take();
    Harness::press(done, "Close");
    QVERIFY(h.log.lines.contains("alarm stop"));
    QCOMPARE(h.controller->engineState(), EngineState::ready);
    // After Close, the engine is ready again with the full window length restored, not the 0 left
    // at completion.
    QCOMPARE(h.controller->remaining(), Duration(60s));
}

// Ten minutes paused must leave all four clocks unchanged: remaining, focus elapsed, the score
// tracker's focus time and the escalator's off-task time.
void TestSessionController::pausingAddsNoTime() {
    SessionControllerArgs args;
    args.savedTimers = {SavedTimerEntry{window("Deep", 1200s), {}}};
    Harness h(args);
    h.controller->startSession();
    h.run(10s);
    h.controller->togglePause();
    QCOMPARE(h.controller->engineState(), EngineState::paused);
    const Duration remaining = h.controller->remaining();
    const Duration focus = h.controller->focusElapsed();
    const Duration tracked = h.controller->scoreTracker().focusTime;
    const Duration escalated = h.controller->escalator().offTaskTime();
    h.run(10min);
    QCOMPARE(h.controller->remaining(), remaining);
    QCOMPARE(h.controller->focusElapsed(), focus);
    QCOMPARE(h.controller->scoreTracker().focusTime, tracked);
    QCOMPARE(h.controller->escalator().offTaskTime(), escalated);
    h.controller->togglePause();
    QCOMPARE(h.controller->engineState(), EngineState::runningFocus);
    // After resuming, one second must reduce remaining, but by no more than 1200 ms, which allows
    // for one extra tick step.
    h.run(1s);
    QVERIFY(h.controller->remaining() < remaining);
    QVERIFY(h.controller->remaining() >= remaining - 1200ms);
}

// At tick volume 0, starting a session sends the tick player a stop and never a play.
void TestSessionController::tickLevelZeroStopsTheTick() {
    Harness h;
    h.audio->setTickVolume(0);
    h.log.take();
    h.controller->startSession();
    QVERIFY(h.log.lines.contains("tick stop"));
    QVERIFY(h.log.matching("tick play").isEmpty());

    // With a level the same start loops the tick.
    h.audio->setTickVolume(0.5);
    // Reloading the current selection puts the controller back in a state where startSession can
    // run again.
    h.controller->loadSession(h.controller->currentSavedSelection());
    h.log.take();
    h.controller->startSession();
    // Processing events lets any queued player call reach the log before it is read.
    QCoreApplication::processEvents();
    QCOMPARE(h.log.matching("tick play"), QStringList{"tick play audio/tick/clocktick.mp3"});
}

// Each row chooses whether the recording players answer each command at once or hold the answers
// until they are released.
void TestSessionController::alarmOfAFinishedSegmentSurvivesTheNextStart_data() {
    QTest::addColumn<bool>("answerLater");
    QTest::newRow("players answer at once") << false;
    QTest::newRow("players answer later") << true;
}

// A 1 s focus window with the "chime" alarm ends into a rest. The alarm started at that end must
// still be the last alarm command once every held answer is delivered, so starting the rest must
// not cancel it.
void TestSessionController::alarmOfAFinishedSegmentSurvivesTheNextStart() {
    QFETCH(bool, answerLater);
    Harness h;
    auto first = makeFocusWindow({"A", 1s, FeedbackMode::taunt, {}, std::string("chime")});
    auto stream =
        std::make_shared<const SessionStream>(SessionStream{"two", {first, makeRestInterval(60s), window("B", 60s)}});
    h.controller->restart(stream);
    // While holding is set, player answers queue in pending instead of being delivered.
    h.log.holding = answerLater;
    h.run(1s);
    QCOMPARE(h.controller->segmentKind(), SegmentKind::rest);
    h.log.holding = false;
    // Answers are released one at a time, with events processed after each, so they arrive in the
    // order they were queued.
    while (!h.log.pending.empty()) {
        h.log.release();
        QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    const QStringList alarm = h.log.matching("alarm");
    // An "alarm stop" logged after the chime play would make the last alarm line differ and fail
    // the test; the message lists every alarm line.
    QVERIFY2(!alarm.isEmpty() && alarm.last() == "alarm play audio/alarm/chime.mp3", qPrintable(alarm.join(" | ")));
}

// The first 1 s window has ended after 2 s, so the abort lands in the rest segment.
void TestSessionController::abortDuringRestKeepsTheScreen() {
    Harness h;
    auto stream = std::make_shared<const SessionStream>(
        SessionStream{"r", {window("A", 1s), makeRestInterval(60s), window("B", 60s)}});
    h.controller->restart(stream);
    h.run(2s);
    QCOMPARE(h.controller->segmentKind(), SegmentKind::rest);
    // confirmAbort returns a future that finishes only after the dialog is answered.
    auto aborted = h.controller->confirmAbort();
    ModalDialog* d = h.dialog("Abort session?");
    QVERIFY(d);
    QCOMPARE(d->findChild<QLabel*>("dialogMessage")->text(),
             QStringLiteral("This ends the current session and cannot be undone."));
    Harness::press(d, "Abort");
    QTRY_VERIFY(aborted.isFinished());
    // After the abort, the segment kind stays rest and the controller is inactive. Remaining time
    // then stays frozen, and no session record is stored.
    QCOMPARE(h.controller->engineState(), EngineState::aborted);
    QCOMPARE(h.controller->segmentKind(), SegmentKind::rest);
    QVERIFY(!h.controller->isActive());
    const Duration left = h.controller->remaining();
    h.run(5s);
    QCOMPARE(h.controller->remaining(), left);
    QVERIFY(h.sessions().empty());
}

// Half a minute into a normal session, the one-minute test replaces it. Remaining resets to 60 s,
// and only the test produces a stored record.
void TestSessionController::oneMinuteTestDiscardsARunningSession() {
    Harness h;
    h.controller->startSession();
    h.run(30s);
    h.controller->startOneMinuteTest();
    QCOMPARE(h.controller->sessionName(), std::string("1-Minute Test"));
    QCOMPARE(h.controller->engineState(), EngineState::runningFocus);
    QCOMPARE(h.controller->remaining(), Duration(60s));
    h.run(61s);
    QTRY_VERIFY(h.dialog("Session complete"));
    const auto records = h.sessions();
    QCOMPARE(records.size(), std::size_t{1});
    QCOMPARE(records[0].name, std::string("1-Minute Test"));
    // The test may overshoot its minute by at most 200 ms of focus time.
    QVERIFY(records[0].totalFocusDuration <= 60200);
}

void TestSessionController::rankOutsideTheTopTenIsNotShown() {
    Harness h;
    // Ten earlier sessions, all better than an off-task run could be.
    for (int i = 0; i < 10; ++i) {
        // Each record is awaited, so all ten are stored before the test session starts and its
        // rank is computed.
        SessionRecord r{std::to_string(i + 1), "old", "", 100, 1, 60000, "2025-01-01T10:00:00.000"};
        h.store->addSession(r).waitForFinished();
    }
    // Off task for the whole minute: a score of 0 cannot reach the top ten.
    h.controller->startOneMinuteTest();
    // Reporting off task right after the start makes the whole minute count as off task.
    h.controller->onMonitorTaskChanged(false);
    h.run(61s);
    QTRY_VERIFY(h.dialog("Session complete"));
    QCOMPARE(h.dialog("Session complete")->findChild<QLabel*>("dialogMessage")->text(), QStringLiteral("0% on task"));
}

// A plain file is created where the data folder's parent should be, so the path "file/inside"
// cannot be created as a folder.
void TestSessionController::failedHistoryWriteShowsNothing() {
    // A data folder that cannot be created: the history write fails.
    QTemporaryDir blocker;
    const QString file = blocker.filePath("file");
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    // The second argument supplies the data folder path to the harness.
    Harness h({}, [file] { return file + "/inside"; });
    h.controller->startOneMinuteTest();
    h.run(61s);
    // The engine still completes even though the write fails. Only the dialog and the listener
    // request, both of which follow the write, are absent.
    QCOMPARE(h.controller->engineState(), EngineState::completed);
    // The 300 ms wait gives a dialog time to appear, so its absence is meaningful.
    QTest::qWait(300);
    QVERIFY(!h.dialog("Session complete"));
    QVERIFY(h.listener.requests.empty());
}

void TestSessionController::persistedDocumentHasEveryKeyInOrder() {
    SessionControllerArgs args;
    args.savedTimers = {SavedTimerEntry{window("Read", 1500s), {}}};
    args.readyRestSeconds = 120;
    args.readyWindows = 2;
    Harness h(args);
    h.audio->setMasterVolume(0.5);
    // The save is awaited before loading, so the document read back includes the master volume of
    // 0.5.
    h.controller->persistSettings().waitForFinished();
    auto f = h.store->loadSettings();
    f.waitForFinished();
    const Json doc = f.result();
    QStringList keys;
    // Keys are collected in iteration order, so the comparison checks both which keys are present
    // and their order.
    for (auto it = doc.begin(); it != doc.end(); ++it) keys << QString::fromStdString(it.key());
    QCOMPARE(keys,
             (QStringList{"savedTimers", "savedStream", "idleFocusSeconds", "idleRestSeconds", "idleWindows",
                          "thumbnailAccessRequested", "vol.master", "vol.tick", "vol.alarm", "vol.voice", "vol.sfx"}));
    // The expected 1500 matches the saved timer's 1500 s length; readyFocusSeconds is not set in
    // these args.
    QCOMPARE(doc["idleFocusSeconds"].get<int>(), 1500);
    QCOMPARE(doc["idleRestSeconds"].get<int>(), 120);
    QCOMPARE(doc["idleWindows"].get<int>(), 2);
    // No stream was saved, so savedStream is stored as null, not left out.
    QVERIFY(doc["savedStream"].is_null());
    QCOMPARE(doc["vol.master"].get<double>(), 0.5);
}

// Inputs are in microseconds. Under an hour the text is mm:ss, and from one hour it is hh:mm:ss.
// 59.9 s truncates to 00:59, and a negative value shows as 00:00.
void TestSessionController::formatDuration_data() {
    QTest::addColumn<qint64>("micros");
    QTest::addColumn<QString>("text");
    QTest::newRow("20 minutes") << qint64(1200'000'000) << "20:00";
    QTest::newRow("59.9 s") << qint64(59'900'000) << "00:59";
    QTest::newRow("one hour") << qint64(3600'000'000) << "01:00:00";
    QTest::newRow("ten hours") << qint64(36000'000'000) << "10:00:00";
    QTest::newRow("1:05:09") << qint64(3909'000'000) << "01:05:09";
    QTest::newRow("negative") << qint64(-5'000'000) << "00:00";
}

void TestSessionController::formatDuration() {
    QFETCH(qint64, micros);
    QFETCH(QString, text);
    QCOMPARE(pestrel::formatDuration(Duration(micros)), text);
}

// With no args, the defaults are notifications on, away after 180 s, keep in panel, and offer
// extend.
void TestSessionController::desktopSettingsSavedOnceChosen() {
    Harness h;
    QVERIFY(h.controller->notificationsOn());
    QCOMPARE(h.controller->awayAfterSeconds(), std::int64_t{180});
    QVERIFY(h.controller->keepInPanel());
    QVERIFY(h.controller->offerExtend());

    h.controller->setNotifications(false);
    h.controller->setKeepInPanel(false);
    h.controller->setOfferExtend(false);
    // The -30 s value is saved as 0.
    h.controller->setAwayAfterSeconds(-30);  // out of range: held at "off"
    h.controller->persistSettings().waitForFinished();
    auto f = h.store->loadSettings();
    f.waitForFinished();
    const Json doc = f.result();
    // section(..., 1) keeps only the text after the sfx volume entry. This checks that the four
    // desktop keys follow it in this order and that doNotDisturb is absent while unchosen.
    QCOMPARE(QString::fromStdString(doc.dump()).section(QStringLiteral("\"vol.sfx\":1.0,"), 1),
             QStringLiteral("\"notifications\":false,\"awayAfterSeconds\":0,\"keepInPanel\":false,"
                            "\"offerExtend\":false}"));

    // Read back at the next start as they were chosen.
    const SettingsDocument read = settingsFromJson(doc);
    SessionControllerArgs args;
    args.notifications = read.notifications;
    args.awayAfterSeconds = read.awayAfterSeconds;
    args.keepInPanel = read.keepInPanel;
    args.offerExtend = read.offerExtend;
    Harness again(args);
    QVERIFY(!again.controller->notificationsOn());
    QCOMPARE(again.controller->awayAfterSeconds(), std::int64_t{0});
    QVERIFY(!again.controller->keepInPanel());
    QVERIFY(!again.controller->offerExtend());
    // doNotDisturb was never set, so it is absent from the document, and the second harness shows
    // the default of on.
    QVERIFY(again.controller->doNotDisturb());  // never chosen: the default

    // The do-not-disturb switch is saved once chosen and read back the same way.
    again.controller->setDoNotDisturb(false);
    again.controller->persistSettings().waitForFinished();
    auto saved = again.store->loadSettings();
    saved.waitForFinished();
    // Once chosen, doNotDisturb is appended as the last key of the document.
    QVERIFY(QString::fromStdString(saved.result().dump()).endsWith(QStringLiteral(",\"doNotDisturb\":false}")));
    SessionControllerArgs third;
    third.doNotDisturb = settingsFromJson(saved.result()).doNotDisturb;
    QVERIFY(!Harness(third).controller->doNotDisturb());
}

void TestSessionController::musicSwitchSavedOnceChosen() {
    Harness h;
    QVERIFY(!h.controller->musicFollowsSegments());
    // The switch tells the music at once, through `changed`.
    QSignalSpy changed(h.controller.get(), &SessionController::changed);
    h.controller->setMusicFollowsSegments(true);
    QCOMPARE(changed.size(), 1);
    h.controller->persistSettings().waitForFinished();
    auto f = h.store->loadSettings();
    f.waitForFinished();
    // Once chosen, musicFollowsSegments is written as the last key of the saved document.
    QVERIFY(QString::fromStdString(f.result().dump()).endsWith(QStringLiteral(",\"musicFollowsSegments\":true}")));

    SessionControllerArgs args;
    args.musicFollowsSegments = settingsFromJson(f.result()).musicFollowsSegments;
    Harness again(args);
    QVERIFY(again.controller->musicFollowsSegments());
}

// The switch is on in a settings file from before it existed; turned off, the running session hears it at once
// and the next start reads it back.
void TestSessionController::pauseOnSuspendReachesTheSession() {
    // The default is on, and the session object already has it; setting it off reaches the running
    // session straight away, without a restart.
    Harness h;
    QVERIFY(h.controller->pauseOnSuspend());
    QVERIFY(h.controller->session().pauseOnSuspend());
    h.controller->setPauseOnSuspend(false);
    QVERIFY(!h.controller->session().pauseOnSuspend());
    h.controller->persistSettings().waitForFinished();
    auto f = h.store->loadSettings();
    f.waitForFinished();
    const SettingsDocument read = settingsFromJson(f.result());
    // The value reads back as a present false, not as an empty optional.
    QCOMPARE(read.pauseOnSuspend, std::optional<bool>(false));

    SessionControllerArgs args;
    args.pauseOnSuspend = read.pauseOnSuspend;
    Harness again(args);
    QVERIFY(!again.controller->pauseOnSuspend());
    QVERIFY(!again.controller->session().pauseOnSuspend());
}

// Under 60 s the text reads "under a minute". At 479 s the leftover 59 s are dropped, giving 7
// min. 3900 s splits into 1 h 5 min.
void TestSessionController::awayNotice_data() {
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("seconds") << 59 << "Paused \u2014 you were away for under a minute";
    QTest::newRow("minutes") << 7 * 60 + 59 << "Paused \u2014 you were away for 7 min";
    QTest::newRow("hours") << 3900 << "Paused \u2014 you were away for 1 h 5 min";
}

void TestSessionController::awayNotice() {
    QFETCH(int, seconds);
    QFETCH(QString, text);
    QCOMPARE(formatAwayNotice(std::chrono::seconds(seconds)), text);
}

// QTEST_MAIN supplies main. The .moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestSessionController)
#include "tst_session_controller.moc"
