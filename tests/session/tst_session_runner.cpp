// The running session without any widget: a manual clock, recording audio players, a real local store in a
// temporary folder (with file operations a test can make fail), a scripted host on the monitor channels and a real
// loopback listener as the data bus.

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <nlohmann/json.hpp>

#include "audio/audio_service.h"
#include "databus/databus.h"
#include "monitor/monitor_service.h"
#include "session/idle_source.h"
#include "session/session_runner.h"
#include "store/local_store.h"
#include "support/fake_clock.h"
#include "support/faulty_file_ops.h"
#include "support/input_idle.h"
#include "support/loopback_listener.h"
#include "support/recording_player.h"
#include "support/scripted_host.h"
#include "toolkit/channels/monitor_protocol.h"

using namespace pestrel;

Q_DECLARE_METATYPE(pestrel::SessionStreamRef)
Q_DECLARE_METATYPE(pestrel::EngineState)
using namespace pestrel::test;
using namespace std::chrono_literals;

namespace {

FocusWindowRef focus(const std::string& name, Duration d) {
    return makeFocusWindow({name, d, FeedbackMode::drill, {}, {}});
}

SessionStreamRef stream(std::vector<Segment> segments) {
    return std::make_shared<const SessionStream>(SessionStream{"Essay", std::move(segments)});
}

// One runner over a fresh data folder; the host reports window 7 of "ed" as the picked one.
struct Rig {
    QTemporaryDir dir;
    FakeClock clock;
    CommandLog log;
    LoopbackListener listener;
    LocalMessengerPair pair;
    std::shared_ptr<ScriptedHost> host = std::make_shared<ScriptedHost>(pair.host());
    LocalStore store;
    AudioService audio{makeRecordingPlayers(log), clock, PhraseRandomizers(3)};
    SessionRunner runner;

    // `watching`: whether the host says it sees this session's windows; `ops`: the store's file operations.
    explicit Rig(DirectoryLookup folder = {}, bool watching = true, FileOps& ops = systemFileOps())
        : store(folder ? std::move(folder) : DirectoryLookup([path = dir.path()] { return path; }), ops),
          runner(clock, audio, store, std::make_unique<MonitorService>(pair.app()),
                 std::make_unique<DataBus>(listener.url())) {
        if (!watching) host->replies[monitor_method::kWatchingAvailable] = MethodResponse::success(false);
        serveFrontmostWindow(pair.host(), host);
        runner.init();
        flush();
        runner.monitor().setSelectedWindows({{7, std::string("ed")}});
    }

    // Runs the session for `d` of manual time in steps of kStep, letting events run between them.
    static constexpr Duration kStep = 200ms;
    void run(Duration d) {
        for (Duration t{0}; t < d; t += kStep) {
            clock.advance(kStep);
            QCoreApplication::processEvents();
        }
    }
    void front(std::int64_t window, const char* app, std::optional<std::string> title = std::nullopt) {
        host->sink->success(title ? frontmost(window, app, *title) : frontmost(window, app));
        flush();
    }
    // Loads a one-second session called `name` and runs it to its end.
    void finish(const std::string& name) {
        runner.load(std::make_shared<const SessionStream>(SessionStream{name, {focus(name, 1s)}}),
                    focus("fallback", 1s));
        runner.start();
        run(1s);
        QCOMPARE(runner.engineState(), EngineState::completed);
    }
    // The delay of the retry the saver has armed, in ms; 0 when none is due.
    qint64 retryDelay() { return runner.saver().retryDelay().value_or(0ms).count(); }
};

// The names of the records in the history, in order.
QStringList names(LocalStore& store) {
    QStringList out;
    for (const auto& r : store.loadSessions().result()) out << QString::fromStdString(r.name);
    return out;
}

// The names of the records waiting in the pending file of `folder`, in order; {"-"} when there is no such file.
QStringList pendingNames(const QString& folder) {
    QFile file(folder + "/history.pending.json");
    if (!file.open(QIODevice::ReadOnly)) return {"-"};
    const Json array = Json::parse(file.readAll().toStdString(), nullptr, false);
    QStringList out;
    if (!array.is_array()) return {"not an array"};
    for (const Json& element : array) {
        const auto r = SessionRecord::fromJson(element);
        out << (r ? QString::fromStdString(r->name) : QStringLiteral("unreadable"));
    }
    return out;
}

std::int64_t ms(Duration d) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

}  // namespace

class TestSessionRunner : public QObject {
    Q_OBJECT
private slots:
    void offTaskFocusEscalatesThenRecordsAndPosts();
    void monitoringFollowsTheRunningFocusSegment();
    void titleRulesJudgeTheRunningSession();
    void extendedFocusCountsInTheRecord();
    void segmentEndsSplitTheStep();
    void unwatchedSessionClaimsNothing();
    void failedHistoryWriteIsRetriedUntilItLands();
    void pendingSessionsAreTakenInAtTheNextStart_data();
    void pendingSessionsAreTakenInAtTheNextStart();
    void tickerWakesOnlyWhenSomethingIsDue();
    void timeUpToAChangeIsCountedAtIt_data();
    void timeUpToAChangeIsCountedAtIt();
    void summaryIsTheRecordTakenAtCompletion_data();
    void summaryIsTheRecordTakenAtCompletion();
    void unrunnableStreamLoadsTheFallback_data();
    void unrunnableStreamLoadsTheFallback();
    void awayPausesAsOfTheLastInput_data();
    void awayPausesAsOfTheLastInput();
    void awayStretchIsSilentAndLeftOutOfTheRecord_data();
    void awayStretchIsSilentAndLeftOutOfTheRecord();
    void idleIsReadOnlyWhenAwayCouldBegin();
    void suspendPausesOnlyRunningFocus_data();
    void suspendPausesOnlyRunningFocus();
    void sleepIsLeftOutOfTheRecord();
};

void TestSessionRunner::offTaskFocusEscalatesThenRecordsAndPosts() {
    Rig rig;
    QSignalSpy completed(&rig.runner, &SessionRunner::completed);
    rig.runner.load(stream({focus("Essay", 60s)}), focus("fallback", 1s));
    rig.runner.start();
    rig.front(9, "browser");
    QVERIFY(!rig.runner.showsOnTask());

    // Ten seconds off task: one phrase in the window's mode; the eleventh second adds nothing.
    rig.run(10s);
    QCOMPARE(rig.log.matching("voice play audio/drill/").size(), 1);
    rig.run(1s);
    QCOMPARE(rig.log.matching("voice play").size(), 1);

    // Back on the picked window: the return sound, and no phrase for the rest of the minute.
    rig.front(7, "ed");
    rig.log.take();
    QVERIFY(rig.runner.showsOnTask());
    rig.run(49s);
    QCOMPARE(rig.runner.engineState(), EngineState::completed);
    QVERIFY(rig.log.matching("voice play").isEmpty());
    QVERIFY(!rig.runner.tickerRunning());

    QTRY_COMPARE(completed.size(), 1);
    const auto record = completed[0][0].value<SessionRecord>();
    QCOMPARE(record.name, std::string("Essay"));
    QCOMPARE(record.scorePercent, 82);  // 11 s of 60 off task
    QCOMPARE(record.totalFocusDuration, std::int64_t{60000});
    QCOMPARE(completed[0][1].value<std::optional<int>>(), std::optional<int>(1));
    const auto stored = rig.store.loadSessions().result();
    QCOMPARE(stored.size(), std::size_t{1});
    QCOMPARE(stored[0].id, record.id);
    QTRY_COMPARE(rig.listener.requests.size(), std::size_t{1});
    QVERIFY(rig.listener.requests[0].body.contains("\"Essay\""));
}

// Distractions hold across sessions, task words come with the loaded stream, and a change of either, like a new
// title, judges the window in front at once; the phrases and the score follow.
void TestSessionRunner::titleRulesJudgeTheRunningSession() {
    Rig rig;
    rig.runner.setDistractions({"YouTube"});
    SessionStream thesis{"Thesis", {focus("Write", 60s)}, {"thesis"}};
    rig.runner.load(std::make_shared<const SessionStream>(std::move(thesis)), focus("fallback", 1s));
    rig.runner.start();
    rig.front(7, "ed", "Project docs");
    QVERIFY(rig.runner.showsOnTask());

    // The picked window switches to a distracting tab: off task without a new activation, and it is taunted.
    rig.front(7, "ed", "Funny cats \u2014 YouTube");
    QVERIFY(!rig.runner.showsOnTask());
    QCOMPARE(rig.runner.monitor().verdict().reason, MonitorService::OnTaskReason::distraction);
    rig.run(10s);
    QCOMPARE(rig.log.matching("voice play").size(), 1);
    QCOMPARE(rig.runner.scoreTracker().offTaskTime, Duration(10s));

    // A window that was not picked but names the task counts; without the word it does not.
    rig.front(9, "term", "vim ~/thesis/chapter2.tex");
    QVERIFY(rig.runner.showsOnTask());
    rig.runner.setTaskWords({});
    QVERIFY(!rig.runner.showsOnTask());
    rig.runner.setTaskWords({"chapter2"});
    QVERIFY(rig.runner.showsOnTask());

    // A session loaded next brings its own task words (none); the distractions stay.
    rig.runner.load(stream({focus("Other", 60s)}), focus("fallback", 1s));
    rig.runner.start();
    QVERIFY(!rig.runner.showsOnTask());
    rig.front(7, "ed", "YouTube");
    QVERIFY(!rig.runner.showsOnTask());

    // Distractions alone keep watching with nothing picked; without them nothing is watched.
    rig.runner.monitor().setSelectedWindows({});
    rig.runner.syncMonitorEnabled();
    QVERIFY(rig.runner.monitor().enabled());
    QVERIFY(!rig.runner.showsOnTask());
    rig.runner.setDistractions({});
    QVERIFY(!rig.runner.monitor().enabled());
    QVERIFY(rig.runner.showsOnTask());
}

// A few more minutes lengthen the running focus window: the countdown and its length follow, the session ends at
// the new end, and the record's focus time counts the extension, off task included.
void TestSessionRunner::extendedFocusCountsInTheRecord() {
    Rig rig;
    QSignalSpy completed(&rig.runner, &SessionRunner::completed);
    rig.runner.load(stream({focus("Essay", 10s)}), focus("fallback", 1s));
    rig.runner.start();
    rig.run(8s);
    rig.front(9, "browser");
    rig.runner.extendFocus(5s);
    QCOMPARE(rig.runner.remaining(), Duration(7s));
    QCOMPARE(rig.runner.segmentTotal(), Duration(15s));
    rig.run(6800ms);
    QCOMPARE(rig.runner.engineState(), EngineState::runningFocus);
    rig.run(200ms);
    QCOMPARE(rig.runner.engineState(), EngineState::completed);
    rig.runner.extendFocus(60s);  // nothing left to lengthen
    QCOMPARE(rig.runner.remaining(), Duration(0));
    QTRY_COMPARE(completed.size(), 1);
    const auto record = completed[0][0].value<SessionRecord>();
    QCOMPARE(record.totalFocusDuration, std::int64_t{15'000});
    QCOMPARE(record.scorePercent, 53);  // 7 s of 15 off task
}

// The step that wakes at a segment's end gives the time up to that end to the segment that ends: a focus window's
// last second is focus (off task, here), and a rest's last second is not.
void TestSessionRunner::segmentEndsSplitTheStep() {
    Rig rig;
    QSignalSpy completed(&rig.runner, &SessionRunner::completed);
    rig.runner.load(stream({focus("Essay", 10s), makeRestInterval(5s), focus("Essay", 3s)}), focus("fallback", 1s));
    rig.runner.start();
    rig.front(9, "browser");
    rig.run(10s);
    QCOMPARE(rig.runner.segmentKind(), SegmentKind::rest);
    QCOMPARE(rig.runner.scoreTracker().focusTime.count(), Duration(10s).count());
    QCOMPARE(rig.runner.scoreTracker().offTaskTime.count(), Duration(10s).count());
    QCOMPARE(rig.runner.focusElapsed().count(), Duration(10s).count());
    rig.front(7, "ed");
    rig.run(5s);
    QCOMPARE(rig.runner.segmentKind(), SegmentKind::focus);
    QCOMPARE(rig.runner.scoreTracker().focusTime.count(), Duration(10s).count());
    rig.run(3s);
    QTRY_COMPARE(completed.size(), 1);
    const auto record = completed[0][0].value<SessionRecord>();
    QCOMPARE(record.totalFocusDuration, std::int64_t{13'000});
    QCOMPARE(record.scorePercent, 23);  // 3 s of 13 on task
}

void TestSessionRunner::monitoringFollowsTheRunningFocusSegment() {
    Rig rig;
    rig.runner.load(stream({focus("A", 1s), makeRestInterval(60s), focus("B", 60s)}), focus("fallback", 1s));
    QVERIFY(!rig.runner.monitor().enabled());
    rig.runner.start();
    QVERIFY(rig.runner.monitor().enabled());
    rig.run(1s);
    QCOMPARE(rig.runner.segmentKind(), SegmentKind::rest);
    QVERIFY(!rig.runner.monitor().enabled());
    QVERIFY(!rig.runner.escalator().running());

    // Off task during the rest counts for nothing; the next focus window picks the state up.
    rig.front(9, "browser");
    QVERIFY(rig.runner.showsOnTask());
    rig.runner.skip();
    QCOMPARE(rig.runner.segmentKind(), SegmentKind::focus);
    QVERIFY(rig.runner.monitor().enabled());
    QVERIFY(!rig.runner.showsOnTask());
    QVERIFY(!rig.runner.escalator().onTask());

    rig.runner.togglePause();
    QVERIFY(!rig.runner.monitor().enabled());
    QVERIFY(!rig.runner.tickerRunning());
    rig.runner.togglePause();
    QVERIFY(rig.runner.monitor().enabled());
    QVERIFY(rig.runner.tickerRunning());
}

// A host that cannot see the session's windows: whatever it reports as frontmost is a guess. A picked window does
// not turn monitoring on, so a foreign window in front neither shows off task nor plays a phrase.
void TestSessionRunner::unwatchedSessionClaimsNothing() {
    Rig rig({}, false);
    QVERIFY(!rig.runner.watchingAvailable());
    QVERIFY(rig.runner.canStart());
    rig.runner.load(stream({focus("Essay", 60s)}), focus("fallback", 1s));
    rig.runner.start();
    QVERIFY(!rig.runner.monitor().enabled());
    rig.front(9, "browser");
    QVERIFY(rig.runner.showsOnTask());
    rig.run(15s);
    QVERIFY(rig.log.matching("voice play").isEmpty());
}

// A history write that fails loses nothing: the record waits in memory and beside the history, and is written again
// after 2 s, then twice as long each time up to five minutes, until it lands, once. Only then is it posted and
// announced; meanwhile the runner says a session is unsaved.
void TestSessionRunner::failedHistoryWriteIsRetriedUntilItLands() {
    test::FaultyFileOps ops;
    ops.fail("sessions.json", "write", ENOSPC);
    Rig rig({}, true, ops);
    QSignalSpy completed(&rig.runner, &SessionRunner::completed);
    QSignalSpy unsaved(&rig.runner, &SessionRunner::sessionUnsavedChanged);
    rig.finish("Essay");
    QTRY_VERIFY(rig.runner.sessionUnsaved());
    QCOMPARE(unsaved.size(), 1);
    QCOMPARE(pendingNames(rig.dir.path()), QStringList{"Essay"});
    QCOMPARE(rig.retryDelay(), qint64{2000});

    for (const qint64 next : {4, 8, 16, 32, 64, 128, 256, 300, 300}) {
        const int failures = ops.failures();
        rig.clock.advance(std::chrono::milliseconds(rig.retryDelay()));
        QTRY_COMPARE(rig.retryDelay(), next * 1000);
        QVERIFY(ops.failures() > failures);
    }
    QVERIFY(rig.runner.sessionUnsaved());
    QCOMPARE(unsaved.size(), 1);  // one failure, however many tries
    QVERIFY(completed.isEmpty());
    QVERIFY(rig.listener.requests.empty());
    QCOMPARE(pendingNames(rig.dir.path()), QStringList{"Essay"});
    QVERIFY(names(rig.store).isEmpty());

    ops.heal();
    rig.clock.advance(5min);
    QTRY_VERIFY(!rig.runner.sessionUnsaved());
    QCOMPARE(unsaved.size(), 2);
    QCOMPARE(unsaved[1][0].toBool(), false);
    QTRY_COMPARE(completed.size(), 1);
    QCOMPARE(completed[0][0].value<SessionRecord>().name, std::string("Essay"));
    QCOMPARE(completed[0][1].value<std::optional<int>>(), std::optional<int>(1));
    QTRY_COMPARE(rig.listener.requests.size(), std::size_t{1});
    QCOMPARE(names(rig.store), QStringList{"Essay"});
    QCOMPARE(pendingNames(rig.dir.path()), QStringList{"-"});
    QCOMPARE(rig.retryDelay(), qint64{0});

    // The next session is stored at once, after the first.
    rig.finish("Report");
    QTRY_COMPARE(completed.size(), 2);
    QCOMPARE(names(rig.store), (QStringList{"Essay", "Report"}));
    QCOMPARE(unsaved.size(), 2);
}

// Pestrel ends (or is killed) with two sessions unsaved: the next start takes them in, in order and once, before
// anything else reads the history. When the history still fails then, they stay pending and are tried again.
void TestSessionRunner::pendingSessionsAreTakenInAtTheNextStart_data() {
    QTest::addColumn<bool>("stillFailing");
    QTest::newRow("history writable again") << false;
    QTest::newRow("history still failing") << true;
}

void TestSessionRunner::pendingSessionsAreTakenInAtTheNextStart() {
    QFETCH(bool, stillFailing);
    QTemporaryDir dir;
    const DirectoryLookup folder = [path = dir.path()] { return path; };
    test::FaultyFileOps ops;
    ops.fail("sessions.json", "rename", EIO);
    {
        Rig first(folder, true, ops);
        first.finish("Essay");
        first.finish("Report");
        QTRY_COMPARE(pendingNames(dir.path()), (QStringList{"Essay", "Report"}));
        QTRY_VERIFY(first.retryDelay() > 0);
    }
    if (!stillFailing) ops.heal();

    Rig second(folder, true, ops);
    QSignalSpy completed(&second.runner, &SessionRunner::completed);
    if (stillFailing) {
        QTRY_VERIFY(second.retryDelay() > 0);
        QCOMPARE(pendingNames(dir.path()), (QStringList{"Essay", "Report"}));
        QVERIFY(names(second.store).isEmpty());
        ops.heal();
        second.clock.advance(std::chrono::milliseconds(second.retryDelay()));
        QTRY_COMPARE(pendingNames(dir.path()), QStringList{"-"});
    }
    // The history's first reader already finds them.
    QCOMPARE(names(second.store), (QStringList{"Essay", "Report"}));
    QCOMPARE(pendingNames(dir.path()), QStringList{"-"});
    // An earlier run's sessions were told of then: this run neither warns nor announces them.
    QVERIFY(!second.runner.sessionUnsaved());
    QVERIFY(completed.isEmpty());
    QVERIFY(second.listener.requests.empty());
}

// The ticker has no fixed rate. On task, each wake-up shows the next whole second of the countdown: none is skipped,
// none shown twice (a mode change in between included), and the segment ends on its last microsecond. Off task, the
// escalator's first two thresholds (10 and 20 s) are met to the microsecond rather than at the next second.
void TestSessionRunner::tickerWakesOnlyWhenSomethingIsDue() {
    Rig rig;
    rig.runner.load(stream({focus("Essay", 45s)}), focus("fallback", 1s));
    QList<std::int64_t> shown;
    QList<std::int64_t> offTheSecond;  // wake-ups not 1 ms past a whole second
    std::int64_t endedAt = -1;
    const Subscription ticks = rig.runner.engine()->events().listen([&](const EngineEvent& e) {
        if (const auto* tick = std::get_if<TickUpdate>(&e)) {
            shown << std::chrono::duration_cast<std::chrono::seconds>(tick->remaining).count();
            if (rig.clock.monotonicMicros() % 1'000'000 != 1000) offTheSecond << rig.clock.monotonicMicros();
        } else if (std::holds_alternative<StreamCompleted>(e)) {
            endedAt = rig.clock.monotonicMicros();
        }
    });
    rig.runner.start();
    rig.run(10s);
    // A change between two wake-ups that counts no time of its own keeps the next wake-up where it was due.
    rig.clock.advance(500'000);
    rig.runner.changeMode(FeedbackMode::taunt);
    rig.run(10s);
    // Wake-ups at 1 ms past each whole second, the first at 1 ms.
    QList<std::int64_t> expected;
    for (std::int64_t s = 44; s >= 45 - 1 - (rig.clock.monotonicMicros() - 1000) / 1'000'000; --s) expected << s;
    QCOMPARE(shown, expected);
    QCOMPARE(offTheSecond, QList<std::int64_t>());

    QList<std::int64_t> phrasesAt;
    const Subscription actions = rig.runner.escalator().actions().listen(
        [&](const EscalatorAction&) { phrasesAt << rig.clock.monotonicMicros(); });
    const std::int64_t offAt = rig.clock.monotonicMicros();
    rig.front(9, "browser");
    rig.run(25s);
    QCOMPARE(endedAt, std::int64_t{45'000'000});
    QCOMPARE(phrasesAt, (QList<std::int64_t>{offAt + 10'000'000, offAt + 20'000'000}));
    QVERIFY(!rig.runner.tickerRunning());
}

// Whatever changes between two wake-ups counts the time up to the change first: the score, the focus time and the
// countdown are exact to the moment of the pause, the skip or the switch to another window.
void TestSessionRunner::timeUpToAChangeIsCountedAtIt_data() {
    QTest::addColumn<QString>("change");
    QTest::newRow("pause") << "pause";
    QTest::newRow("skip") << "skip";
    QTest::newRow("off task") << "off task";
}

void TestSessionRunner::timeUpToAChangeIsCountedAtIt() {
    QFETCH(QString, change);
    Rig rig;
    rig.runner.load(stream({focus("A", 60s), focus("B", 60s)}), focus("fallback", 1s));
    rig.runner.start();
    rig.run(1400ms);
    rig.clock.advance(100);  // between two wake-ups, off the manual clock's steps
    const Duration at = 1'400'100us;
    if (change == "pause") rig.runner.togglePause();
    if (change == "skip") rig.runner.skip();
    if (change == "off task") rig.front(9, "browser");
    QCOMPARE(rig.runner.focusElapsed(), at);
    QCOMPARE(rig.runner.scoreTracker().focusTime, at);
    if (change != "skip") QCOMPARE(rig.runner.engine()->remaining(), 60s - at);

    // Off task from the change on: exactly that time counts against the score.
    if (change == "off task") {
        rig.run(3s);
        rig.front(7, "ed");
        QCOMPARE(rig.runner.scoreTracker().offTaskTime, Duration(3s));
    }
}

// What happens between the last step and the end of the store's two waits cannot change what the completion
// says: a rename leaves the stored name and the posted one alike, and a session loaded meanwhile drops the
// completion (no post, no dialog) while its record stays in the history. The record's id and time carry the
// microseconds of the moment it was taken.
void TestSessionRunner::summaryIsTheRecordTakenAtCompletion_data() {
    QTest::addColumn<QString>("meanwhile");
    QTest::newRow("nothing") << "nothing";
    QTest::newRow("renamed") << "rename";
    QTest::newRow("another session loaded") << "load";
}

void TestSessionRunner::summaryIsTheRecordTakenAtCompletion() {
    QFETCH(QString, meanwhile);
    Rig rig;
    rig.clock.setWallStart(QDateTime(QDate(2026, 3, 14), QTime(9, 26, 53, 589)));
    rig.clock.advance(793);  // microseconds: the wall clock is not on a whole millisecond
    QSignalSpy completed(&rig.runner, &SessionRunner::completed);
    rig.runner.load(stream({focus("Essay", 2s)}), focus("fallback", 1s));
    rig.runner.start();
    rig.run(1800ms);
    // The last step, with no event processed after it: the store's waits are still ahead.
    rig.clock.advance(Rig::kStep);
    QCOMPARE(rig.runner.engineState(), EngineState::completed);
    if (meanwhile == "rename") rig.runner.rename("Renamed");
    if (meanwhile == "load") rig.runner.load(stream({focus("1-min test", 60s)}), focus("fallback", 1s));

    std::vector<SessionRecord> stored;
    QTRY_VERIFY((stored = rig.store.loadSessions().result()).size() == 1);
    const SessionRecord& record = stored[0];
    QCOMPARE(record.name, std::string("Essay"));
    QCOMPARE(record.id,
             std::to_string(QDateTime(QDate(2026, 3, 14), QTime(9, 26, 55, 589)).toMSecsSinceEpoch() * 1000 + 793));
    QVERIFY2(QString::fromStdString(record.completedAt).contains(QStringLiteral("09:26:55.589793")),
             record.completedAt.c_str());
    if (meanwhile == "load") {
        QTest::qWait(300);
        QVERIFY(completed.isEmpty());
        QVERIFY(rig.listener.requests.empty());
        return;
    }
    QTRY_COMPARE(completed.size(), 1);
    QCOMPARE(completed[0][0].value<SessionRecord>().id, record.id);
    QTRY_COMPARE(rig.listener.requests.size(), std::size_t{1});
    const QByteArray body = rig.listener.requests[0].body;
    QVERIFY2(body.contains("\"name\":\"Essay\"") && body.contains("\"durationMs\":2000"), body.constData());
}

void TestSessionRunner::unrunnableStreamLoadsTheFallback_data() {
    QTest::addColumn<SessionStreamRef>("loaded");
    QTest::newRow("null") << SessionStreamRef();
    QTest::newRow("no segments") << stream({});
    QTest::newRow("rest first") << stream({makeRestInterval(60s), focus("A", 60s)});
}

void TestSessionRunner::unrunnableStreamLoadsTheFallback() {
    QFETCH(SessionStreamRef, loaded);
    Rig rig;
    rig.runner.load(loaded, focus("Fallback", 90s));
    QCOMPARE(rig.runner.sessionName(), std::string("Fallback"));
    QCOMPARE(rig.runner.remaining(), Duration(90s));
    QCOMPARE(rig.runner.engineState(), EngineState::ready);
}

void TestSessionRunner::awayPausesAsOfTheLastInput_data() {
    QTest::addColumn<bool>("offTask");
    QTest::addColumn<int>("thresholdS");
    QTest::addColumn<QList<int>>("inputsMs");  // when the user gave input, from the start
    QTest::addColumn<int>("runMs");
    QTest::addColumn<bool>("paused");
    QTest::addColumn<int>("focusMs");  // focus time counted in the score
    QTest::addColumn<int>("offTaskMs");
    QTest::addColumn<int>("remainingMs");
    QTest::addColumn<bool>("notified");  // the desktop announces idle and back rather than answering
    // Idle from 10 s, found at 40 s: the 30 s between count for nothing and are back on the countdown.
    QTest::newRow("on task") << false << 30 << QList<int>{10'000} << 50'000 << true << 10'000 << 0 << 110'000 << false;
    QTest::newRow("off task") << true << 30 << QList<int>{10'000} << 50'000 << true << 10'000 << 10'000 << 110'000
                              << false;
    // Input between two ticker steps: the stretch starts at that exact moment, inside a step.
    QTest::newRow("input mid-step") << true << 20 << QList<int>{7'100} << 40'000 << true << 7'100 << 7'100 << 112'900
                                    << false;
    QTest::newRow("back before the threshold")
        << true << 30 << QList<int>{10'000, 39'000} << 60'000 << false << 60'000 << 60'000 << 60'000 << false;
    QTest::newRow("threshold zero is off")
        << true << 0 << QList<int>{} << 60'000 << false << 60'000 << 60'000 << 60'000 << false;
    // Told "idle" at 27.1 s, 20 s after the input: the pause still goes back to the input itself.
    QTest::newRow("notified, off task") << true << 20 << QList<int>{7'100} << 40'000 << true << 7'100 << 7'100
                                        << 112'900 << true;
    QTest::newRow("notified, back before the threshold")
        << true << 30 << QList<int>{10'000, 39'000} << 60'000 << false << 60'000 << 60'000 << 60'000 << true;
}

void TestSessionRunner::awayPausesAsOfTheLastInput() {
    QFETCH(bool, offTask);
    QFETCH(int, thresholdS);
    QFETCH(QList<int>, inputsMs);
    QFETCH(int, runMs);
    QFETCH(bool, paused);
    QFETCH(int, focusMs);
    QFETCH(int, offTaskMs);
    QFETCH(int, remainingMs);
    QFETCH(bool, notified);

    Rig rig;
    test::InputIdle polled(rig.clock);
    test::NotifiedInputIdle announced(rig.clock);
    IdleSource& source = notified ? static_cast<IdleSource&>(announced) : polled;
    const auto input = [&] { notified ? announced.input() : polled.input(); };
    rig.runner.setAwayDetection(&source, std::chrono::seconds(thresholdS));
    rig.runner.load(stream({focus("Essay", 120s)}), focus("fallback", 1s));
    rig.runner.start();
    if (offTask) rig.front(9, "browser");
    const auto runTo = [&rig](std::int64_t targetMs) {
        while (rig.clock.monotonicMicros() < targetMs * 1000) {
            rig.clock.advance(std::min<std::int64_t>(200'000, targetMs * 1000 - rig.clock.monotonicMicros()));
            QCoreApplication::processEvents();
        }
    };
    for (int at : inputsMs) {
        runTo(at);
        input();
    }
    runTo(runMs);
    QCOMPARE(rig.runner.pausedForAway(), paused);
    QCOMPARE(rig.runner.engineState(), paused ? EngineState::paused : EngineState::runningFocus);
    QCOMPARE(ms(rig.runner.scoreTracker().focusTime), focusMs);
    QCOMPARE(ms(rig.runner.scoreTracker().offTaskTime), offTaskMs);
    QCOMPARE(ms(rig.runner.focusElapsed()), focusMs);
    QCOMPARE(ms(rig.runner.remaining()), remainingMs);
}

void TestSessionRunner::awayStretchIsSilentAndLeftOutOfTheRecord_data() {
    QTest::addColumn<bool>("notified");  // the desktop announces idle and back rather than answering
    QTest::newRow("asked") << false;
    QTest::newRow("notified") << true;
}

void TestSessionRunner::awayStretchIsSilentAndLeftOutOfTheRecord() {
    QFETCH(bool, notified);
    Rig rig;
    test::InputIdle polled(rig.clock);
    test::NotifiedInputIdle announced(rig.clock);
    IdleSource& source = notified ? static_cast<IdleSource&>(announced) : polled;
    const auto input = [&] { notified ? announced.input() : polled.input(); };
    QSignalSpy completed(&rig.runner, &SessionRunner::completed);
    rig.runner.setAwayDetection(&source, 25s);
    rig.runner.load(stream({focus("Essay", 60s)}), focus("fallback", 1s));
    rig.runner.start();
    rig.front(9, "browser");
    input();

    // Off task and idle: the escalator speaks at 10 s and 20 s, then at 25 s the session pauses as of 0 s.
    rig.run(26s);
    QVERIFY(rig.runner.pausedForAway());
    QCOMPARE(rig.log.matching("voice play").size(), 2);
    QVERIFY(!rig.runner.escalator().running());
    QVERIFY(!rig.runner.tickerRunning());
    QCOMPARE(ms(rig.runner.remaining()), 60'000);

    // Away: nothing is said however long it lasts, and the away time grows until the user is back.
    rig.log.take();
    rig.run(60s);
    QVERIFY(rig.log.matching("voice play").isEmpty());
    QCOMPARE(ms(rig.runner.awayDuration()), 86'000);
    input();
    rig.run(30s);
    QCOMPARE(ms(rig.runner.awayDuration()), 86'000);
    QVERIFY(rig.runner.pausedForAway());

    // Resume: a fresh off-task stretch, so the first phrase comes 10 s later and without an effect.
    rig.runner.togglePause();
    QVERIFY(!rig.runner.pausedForAway());
    QCOMPARE(ms(rig.runner.escalator().offTaskTime()), 0);
    rig.run(10s);
    QCOMPARE(rig.log.matching("voice play").size(), 1);
    QVERIFY(rig.log.matching("sfx play").isEmpty());
    // Switching windows and working on: input often enough that nobody is away.
    rig.front(7, "ed");
    input();
    for (int i = 0; i < 5; ++i) {
        rig.run(10s);
        input();
    }

    // The record holds the full minute of focus: 10 s off task after the return, the away stretch neither way.
    QTRY_COMPARE(completed.size(), 1);
    const auto record = completed[0][0].value<SessionRecord>();
    QCOMPARE(record.totalFocusDuration, std::int64_t{60000});
    QCOMPARE(record.scorePercent, 83);
}

// Reading the idle time is a round trip to the desktop. While the user works, it is read when the threshold could
// first be reached given the last reading, not every second; away, it is read every second to catch the return.
void TestSessionRunner::idleIsReadOnlyWhenAwayCouldBegin() {
    Rig rig;
    test::InputIdle idle(rig.clock);
    rig.runner.setAwayDetection(&idle, 60s);
    rig.runner.load(stream({focus("Essay", 30min)}), focus("fallback", 1s));
    rig.runner.start();
    rig.front(7, "ed");
    for (int i = 0; i < 27; ++i) {  // nine minutes of input every 20 s
        idle.input();
        rig.run(20s);
    }
    QVERIFY(!rig.runner.pausedForAway());
    // A reading 1 s after the start, then each finds at most 20 s idle and puts the next 40 s or more away: 15 at
    // most, where a reading each second would make 540.
    QVERIFY2(idle.reads <= 15, qPrintable(QString::number(idle.reads)));

    // The input stops: the pause comes exactly a threshold after the last one.
    idle.input();
    rig.run(59s);
    QVERIFY(!rig.runner.pausedForAway());
    rig.run(1s);
    QVERIFY(rig.runner.pausedForAway());
    QCOMPARE(ms(rig.runner.awayDuration()), 60'000);

    // Away, every second counts: the return is seen within one.
    const int readsBefore = idle.reads;
    rig.run(10s);
    QVERIFY(idle.reads >= readsBefore + 9);
    idle.input();
    rig.run(1s);
    QCOMPARE(ms(rig.runner.awayDuration()), 70'000);
    rig.run(5s);
    QCOMPARE(ms(rig.runner.awayDuration()), 70'000);
}

// The computer sleeps 10 min: the monotonic clock and the timers stand still, the boot-time clock moves on. Only
// running focus pauses, as of the last count before the sleep or as of the login manager's word that it begins.
void TestSessionRunner::suspendPausesOnlyRunningFocus_data() {
    QTest::addColumn<QString>("phase");  // where the sleep falls: "focus", "rest" or "paused" (by hand)
    QTest::addColumn<QString>("told");   // when the login manager's word is read: "before" or "after" the sleep
    QTest::addColumn<bool>("switchOn");
    QTest::addColumn<bool>("forSleep");      // paused because of the sleep
    QTest::addColumn<EngineState>("state");  // after the wake
    QTest::addColumn<int>("countedMs");      // taken off the countdown from the last count before the sleep on
    // Wakes at 19.001 s, sleeps at 20 s, wakes the ticker 1 ms later: nothing after 19.001 s counts.
    QTest::newRow("focus") << "focus"
                           << "" << true << true << EngineState::paused << 0;
    // Told at 20 s: the time up to the word counts.
    QTest::newRow("focus, told first") << "focus"
                                       << "before" << true << true << EngineState::paused << 999;
    // Read only after the wake, before the ticker: the clocks show the sleep, the last count is the moment.
    QTest::newRow("focus, told after") << "focus"
                                       << "after" << true << true << EngineState::paused << 0;
    // The rest goes on in monotonic time: the second after the wake counts, the sleep does not.
    QTest::newRow("rest") << "rest"
                          << "" << true << false << EngineState::runningRest << 1000;
    QTest::newRow("rest, told first") << "rest"
                                      << "before" << true << false << EngineState::runningRest << 1000;
    QTest::newRow("already paused") << "paused"
                                    << "before" << true << false << EngineState::paused << 0;
    QTest::newRow("switch off") << "focus"
                                << "" << false << false << EngineState::runningFocus << 1000;
    QTest::newRow("switch off, told") << "focus"
                                      << "before" << false << false << EngineState::runningFocus << 1000;
}

void TestSessionRunner::suspendPausesOnlyRunningFocus() {
    QFETCH(QString, phase);
    QFETCH(QString, told);
    QFETCH(bool, switchOn);
    QFETCH(bool, forSleep);
    QFETCH(EngineState, state);
    QFETCH(int, countedMs);

    Rig rig;
    test::InputIdle idle(rig.clock);
    rig.runner.setAwayDetection(&idle, 3min);
    rig.runner.setPauseOnSuspend(switchOn);
    rig.runner.load(stream({focus("Essay", 60s), makeRestInterval(30s), focus("Essay", 60s)}), focus("fallback", 1s));
    rig.runner.start();
    rig.front(7, "ed");
    rig.run(phase == "rest" ? 70s : 20s);
    if (phase == "paused") rig.runner.togglePause();
    const Duration remaining = rig.runner.remaining();
    const Duration focusTime = rig.runner.scoreTracker().focusTime;
    if (told == "before") rig.runner.suspendStarting();
    rig.clock.suspend(10min);
    if (told == "after") rig.runner.suspendStarting();
    rig.run(1s);

    QCOMPARE(rig.runner.pausedForSleep(), forSleep);
    QVERIFY(!rig.runner.pausedForAway());
    QCOMPARE(rig.runner.engineState(), state);
    QCOMPARE(ms(remaining - rig.runner.remaining()), countedMs);
    QCOMPARE(ms(rig.runner.scoreTracker().focusTime - focusTime), phase == "focus" ? countedMs : 0);
    // Paused, the session stays as the sleep left it, whatever the clocks do next.
    if (state == EngineState::paused) {
        const Duration left = rig.runner.remaining();
        rig.clock.suspend(1h);
        rig.run(30s);
        QCOMPARE(rig.runner.remaining(), left);
        QCOMPARE(rig.runner.pausedForSleep(), forSleep);
    }
}

// A sleep in the middle of a focus window, off task before it: the record after resuming and finishing holds the
// window's full minute of focus and the score of what was counted, the sleep neither focus nor off task.
void TestSessionRunner::sleepIsLeftOutOfTheRecord() {
    Rig rig;
    QSignalSpy completed(&rig.runner, &SessionRunner::completed);
    rig.runner.load(stream({focus("Essay", 60s)}), focus("fallback", 1s));
    rig.runner.start();
    rig.front(7, "ed");
    rig.run(10s);
    rig.front(9, "browser");
    rig.run(10s);
    rig.front(7, "ed");  // counts exactly up to 20 s
    rig.clock.suspend(1h);
    rig.run(2s);
    QVERIFY(rig.runner.pausedForSleep());
    QCOMPARE(ms(rig.runner.remaining()), 40'000);
    QCOMPARE(ms(rig.runner.focusElapsed()), 20'000);
    QCOMPARE(ms(rig.runner.scoreTracker().offTaskTime), 10'000);

    // Nothing resumes it but the user.
    rig.run(5min);
    QCOMPARE(rig.runner.engineState(), EngineState::paused);
    rig.runner.togglePause();
    QVERIFY(!rig.runner.pausedForSleep());
    rig.run(40s);
    QTRY_COMPARE(completed.size(), 1);
    const auto record = completed[0][0].value<SessionRecord>();
    QCOMPARE(record.totalFocusDuration, std::int64_t{60000});
    QCOMPARE(record.scorePercent, 83);
}

QTEST_GUILESS_MAIN(TestSessionRunner)
#include "tst_session_runner.moc"
