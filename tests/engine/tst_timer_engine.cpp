/*
 * Runs scripted scenarios against TimerEngine. A stream written as tokens such as "F10 R5" is
 * built into a SessionStream and a list of commands is run on the engine. Each published event is
 * logged as a short text, and the log is compared with the row together with the final state,
 * index, time left and completed focus count. A listener can react once, inside a delivery, to a
 * chosen event by running more commands, which tests calls made while the engine is publishing.
 * shutDownEndsTheStream checks shutdown in the middle of a delivery.
 */
#include <QTest>

#include "engine/timer_engine.h"

using namespace pestrel;

namespace {

// Counts are in millionths of a second; the cast truncates.
Duration seconds(double s) {
    return Duration(static_cast<Duration::rep>(s * 1e6));
}
// QString::number drops trailing zeros, so event texts read "6" or "2.5".
QString secondsText(Duration d) {
    return QString::number(static_cast<double>(d.count()) / 1e6);
}

// One fixed text per event kind; anything not matched above is written as "aborted".
QString describe(const EngineEvent& event) {
    if (const auto* e = std::get_if<SegmentStarted>(&event)) {
        QString text = e->kind == SegmentKind::focus ? "start focus " : "start rest ";
        text += QString::number(e->index);
        // The mode is printed only when the event carries one; rest starts come out as "start rest
        // 1 5".
        if (e->mode) text += ' ' + QString::fromLatin1(feedbackModeName(*e->mode).data());
        return text + ' ' + secondsText(e->duration);
    }
    if (const auto* e = std::get_if<TickUpdate>(&event)) return "tick " + secondsText(e->remaining);
    if (const auto* e = std::get_if<SegmentExtended>(&event))
        return "extended " + secondsText(e->remaining) + ' ' + secondsText(e->duration);
    if (std::holds_alternative<SegmentCompleted>(event)) return "completed";
    if (std::holds_alternative<SegmentSkipped>(event)) return "skipped";
    if (std::holds_alternative<StreamCompleted>(event)) return "stream completed";
    if (std::holds_alternative<EnginePaused>(event)) return "paused";
    if (std::holds_alternative<EngineResumed>(event)) return "resumed";
    return "aborted";
}

// "F10" is a 10 s focus window in taunt mode, "F10:drill" one in drill mode, "R5" a 5 s rest.
SessionStreamRef parseStream(const QString& text) {
    auto stream = std::make_shared<SessionStream>();
    stream->name = "test";
    for (const QString& token : text.split(' ', Qt::SkipEmptyParts)) {
        // mid(1) drops the kind letter; parts[0] is the length in seconds and parts[1], if
        // present, the mode name.
        const QStringList parts = token.mid(1).split(':');
        const Duration duration = seconds(parts[0].toDouble());
        // Any token not starting with R is taken as a focus window.
        if (token.startsWith('R')) {
            stream->segments.emplace_back(makeRestInterval(duration));
        } else {
            const FeedbackMode mode =
                parts.size() > 1 ? *feedbackModeFromName(parts[1].toStdString()) : FeedbackMode::taunt;
            stream->segments.emplace_back(makeFocusWindow({"w", duration, mode, {}, {}}));
        }
    }
    return stream;
}

// One command: "start", "pause", "resume", "skip", "abort", "tick:<seconds>", "extend:<seconds>" or
// "rewind:<seconds>".
void run(TimerEngine& engine, const QString& command) {
    if (command == "start") return engine.start();
    if (command == "pause") return engine.pause();
    if (command == "resume") return engine.resume();
    if (command == "skip") return engine.skipSegment();
    if (command == "abort") return engine.abort();
    // The text after the "tick:" prefix is the step in seconds and may be zero or negative.
    if (command.startsWith("tick:")) return engine.tick(seconds(command.mid(5).toDouble()));
    if (command.startsWith("extend:")) return engine.extendFocus(seconds(command.mid(7).toDouble()));
    if (command.startsWith("rewind:")) return engine.rewind(seconds(command.mid(7).toDouble()));
    // An unknown command stops the whole test run, so a typo in a row cannot pass silently.
    qFatal("unknown command %s", qPrintable(command));
}

}  // namespace

class TestTimerEngine : public QObject {
    Q_OBJECT
private slots:
    void scenarios_data();
    void scenarios();
    void shutDownEndsTheStream();
};

void TestTimerEngine::scenarios_data() {
    QTest::addColumn<QString>("stream");
    QTest::addColumn<QStringList>("commands");
    // The first event described as `reactOn` makes the listener run `reaction` (inside the delivery).
    QTest::addColumn<QString>("reactOn");
    QTest::addColumn<QStringList>("reaction");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<EngineState>("state");
    QTest::addColumn<int>("index");
    QTest::addColumn<double>("remaining");
    QTest::addColumn<int>("completedFocus");

    const QStringList none;
    // Every command except start, for rows showing that a state ignores them.
    const QStringList everyCommand{"pause", "resume", "skip", "abort", "tick:1"};

    // One 100 s tick crosses all 18 s of segments, and the leftover past the end is dropped; each
    // finished segment first gets "tick 0", then "completed".
    QTest::newRow("straight run, one long tick")
        << "F10 R5 F3" << QStringList{"start", "tick:100"} << "" << none
        << QStringList{"start focus 0 taunt 10", "tick 0", "completed", "start rest 1 5",  "tick 0", "completed",
                       "start focus 2 taunt 3",  "tick 0", "completed", "stream completed"}
        << EngineState::completed << 2 << 0.0 << 2;
    // 10-4=6, 6-4=2, and the third tick spends 2 finishing the focus window and carries 2 into the
    // rest: 5-2=3.
    QTest::newRow("4 s ticks carry 2 s into the next segment")
        << "F10 R5" << QStringList{"start", "tick:4", "tick:4", "tick:4"} << "" << none
        << QStringList{"start focus 0 taunt 10", "tick 6", "tick 2", "tick 0", "completed", "start rest 1 5", "tick 3"}
        << EngineState::runningRest << 1 << 3.0 << 1;
    // A tick that ends a segment exactly starts the next one with no tick event of its own.
    QTest::newRow("exact tick leaves nothing over")
        << "F10 R5" << QStringList{"start", "tick:10"} << "" << none
        << QStringList{"start focus 0 taunt 10", "tick 0", "completed", "start rest 1 5"} << EngineState::runningRest
        << 1 << 5.0 << 1;
    // Of 6.5 s, the F2 takes 2 and the R3 takes 3, so 1.5 goes into F4 and leaves 2.5; only one
    // focus window has completed.
    QTest::newRow("leftover crosses several segments")
        << "F2 R3 F4:drill R1" << QStringList{"start", "tick:6.5"} << "" << none
        << QStringList{"start focus 0 taunt 2", "tick 0",  "completed", "start rest 1 3", "tick 0", "completed",
                       "start focus 2 drill 4", "tick 2.5"}
        << EngineState::runningFocus << 2 << 2.5 << 1;
    // The 0 s rest does not complete until a positive tick; tick:0 and tick:-3 publish nothing,
    // then tick:1 ends the rest at no cost and carries its full 1 s into F4: 4-1=3.
    QTest::newRow("zero-length segment waits for a positive tick")
        << "F1 R0 F4" << QStringList{"start", "tick:1", "tick:0", "tick:-3", "tick:1"} << "" << none
        << QStringList{"start focus 0 taunt 1", "tick 0", "completed", "start rest 1 0", "tick 0", "completed",
                       "start focus 2 taunt 4", "tick 3"}
        << EngineState::runningFocus << 2 << 3.0 << 1;

    // Pausing at "tick 0" stops the engine before "completed": it stays in focus with 0 left, and
    // the 2 s left over from the tick is discarded.
    QTest::newRow("pause during tick(0) keeps the segment")
        << "F10 R5" << QStringList{"start", "tick:12"} << "tick 0" << QStringList{"pause"}
        << QStringList{"start focus 0 taunt 10", "tick 0", "paused"} << EngineState::paused << 0 << 0.0 << 0;
    // tick:3 while paused is dropped; after resume, tick:1 completes the waiting window at no cost
    // and carries all of it into the rest: 5-1=4.
    QTest::newRow("after that pause, the first tick completes and carries all of it")
        << "F10 R5" << QStringList{"start", "tick:12", "tick:3", "resume", "tick:1"} << "tick 0" << QStringList{"pause"}
        << QStringList{"start focus 0 taunt 10", "tick 0", "paused", "resumed", "tick 0", "completed",
                       "start rest 1 5",         "tick 4"}
        << EngineState::runningRest << 1 << 4.0 << 1;
    // Aborting at "tick 0" completes nothing, and the later tick:1 is ignored.
    QTest::newRow("abort during tick(0)")
        << "F10 R5" << QStringList{"start", "tick:12", "tick:1"} << "tick 0" << QStringList{"abort"}
        << QStringList{"start focus 0 taunt 10", "tick 0", "aborted"} << EngineState::aborted << 0 << 0.0 << 0;
    // "paused" is logged before the rest starts, and the rest begins paused at its full 5 s; the 2
    // s left over is not carried.
    QTest::newRow("pause during completed leaves the next segment paused")
        << "F10 R5" << QStringList{"start", "tick:12"} << "completed" << QStringList{"pause"}
        << QStringList{"start focus 0 taunt 10", "tick 0", "completed", "paused", "start rest 1 5"}
        << EngineState::paused << 1 << 5.0 << 1;
    // The focus window still counts as completed, but no rest begins: the index stays 0 and the
    // time left stays 0.
    QTest::newRow("abort during completed begins nothing")
        << "F10 R5" << QStringList{"start", "tick:12"} << "completed" << QStringList{"abort"}
        << QStringList{"start focus 0 taunt 10", "tick 0", "completed", "aborted"} << EngineState::aborted << 0 << 0.0
        << 1;
    // Both commands act and each publishes its event; the time left stays 6.
    QTest::newRow("pause then resume in one delivery both act")
        << "F10" << QStringList{"start", "tick:4"} << "tick 6" << QStringList{"pause", "resume"}
        << QStringList{"start focus 0 taunt 10", "tick 6", "paused", "resumed"} << EngineState::runningFocus << 0 << 6.0
        << 0;
    // The listener's tick:1 runs at the rest's start (5 to 4), and then the interrupted tick's
    // remaining 1 s applies (4 to 3).
    QTest::newRow("tick from a listener runs before the interrupted tick goes on")
        << "F2 R5" << QStringList{"start", "tick:3"} << "start rest 1 5" << QStringList{"tick:1"}
        << QStringList{"start focus 0 taunt 2", "tick 0", "completed", "start rest 1 5", "tick 4", "tick 3"}
        << EngineState::runningRest << 1 << 3.0 << 1;

    // A skipped focus window counts as completed, and the next segment starts at its full length.
    QTest::newRow("skip a running focus window counts it")
        << "F10 R5 F3" << QStringList{"start", "tick:4", "skip"} << "" << none
        << QStringList{"start focus 0 taunt 10", "tick 6", "skipped", "start rest 1 5"} << EngineState::runningRest << 1
        << 5.0 << 1;
    // Skipping a rest leaves the completed count at 1.
    QTest::newRow("skip a rest does not count")
        << "F1 R5 F3" << QStringList{"start", "tick:2", "skip"} << "" << none
        << QStringList{"start focus 0 taunt 1", "tick 0", "completed", "start rest 1 5", "tick 4", "skipped",
                       "start focus 2 taunt 3"}
        << EngineState::runningFocus << 2 << 3.0 << 1;
    // Skipping the last segment ends the stream; the time left keeps the 6 it had rather than
    // dropping to 0.
    QTest::newRow("skip the last segment completes the stream")
        << "F10" << QStringList{"start", "tick:4", "skip"} << "" << none
        << QStringList{"start focus 0 taunt 10", "tick 6", "skipped", "stream completed"} << EngineState::completed << 0
        << 6.0 << 1;
    // Skipping while paused starts the next segment paused, so the later tick:2 is dropped.
    QTest::newRow("skip while paused stays paused")
        << "F10 R5" << QStringList{"start", "pause", "skip", "tick:2"} << "" << none
        << QStringList{"start focus 0 taunt 10", "paused", "skipped", "start rest 1 5"} << EngineState::paused << 1
        << 5.0 << 1;
    // Aborting at "skipped" keeps the skipped window from counting and leaves its 10 s in place.
    QTest::newRow("abort during skipped begins nothing and counts nothing")
        << "F10 R5" << QStringList{"start", "skip"} << "skipped" << QStringList{"abort"}
        << QStringList{"start focus 0 taunt 10", "skipped", "aborted"} << EngineState::aborted << 0 << 10.0 << 0;

    // tick:5 while paused is dropped: 10-3=7, then 7-1=6 after resume.
    QTest::newRow("ticks while paused are dropped")
        << "F10" << QStringList{"start", "tick:3", "pause", "tick:5", "resume", "tick:1"} << "" << none
        << QStringList{"start focus 0 taunt 10", "tick 7", "paused", "resumed", "tick 6"} << EngineState::runningFocus
        << 0 << 6.0 << 0;
    // A resume while running and a pause while paused publish nothing.
    QTest::newRow("resume in a rest runs the rest")
        << "F1 R5" << QStringList{"start", "tick:1", "pause", "resume", "resume", "pause", "pause"} << "" << none
        << QStringList{"start focus 0 taunt 1", "tick 0", "completed", "start rest 1 5", "paused", "resumed", "paused"}
        << EngineState::paused << 1 << 5.0 << 1;
    // A few more minutes: only the current focus segment grows, and the boundaries after it stay exact.
    QTest::newRow("extending the running focus window moves only its end")
        << "F10 R5 F3" << QStringList{"start", "tick:8", "extend:300", "tick:303"} << "" << none
        << QStringList{"start focus 0 taunt 10", "tick 2", "extended 302 310", "tick 0", "completed",
                       "start rest 1 5",         "tick 4"}
        << EngineState::runningRest << 1 << 4.0 << 1;
    // F10 is extended to 15 and then skipped; the later F3 still starts at its own 3 s, and tick:1
    // leaves 2.
    QTest::newRow("an extension is the current window's alone")
        << "F10 R5 F3" << QStringList{"start", "extend:5", "skip", "skip", "tick:1"} << "" << none
        << QStringList{"start focus 0 taunt 10", "extended 15 15", "skipped", "start rest 1 5", "skipped",
                       "start focus 2 taunt 3",  "tick 2"}
        << EngineState::runningFocus << 2 << 2.0 << 1;
    // Extending while paused gives 6+60=66 of 70. rewind:100 stops at the new 70 s length and
    // publishes "tick 70". tick:5 while paused is dropped.
    QTest::newRow("paused focus extends and stays paused; rewind keeps to the new length")
        << "F10" << QStringList{"start", "tick:4", "pause", "extend:60", "rewind:100", "tick:5"} << "" << none
        << QStringList{"start focus 0 taunt 10", "tick 6", "paused", "extended 66 70", "tick 70"} << EngineState::paused
        << 0 << 70.0 << 0;
    // The half second left becomes 300.5 of 310, so the window still ends after exactly the 300.5
    // s fed to it.
    QTest::newRow("extending in the last second keeps the fraction left")
        << "F10 R5" << QStringList{"start", "tick:9.5", "extend:300", "tick:300", "tick:0.5"} << "" << none
        << QStringList{"start focus 0 taunt 10", "tick 0.5", "extended 300.5 310", "tick 0.5", "tick 0", "completed",
                       "start rest 1 5"}
        << EngineState::runningRest << 1 << 5.0 << 1;
    // tick:4 finishes F2 and R1 and leaves F4 at 3; extending gives 63 of 64. tick:63 ends it
    // exactly. tick:2 spends 1 on R1 and leaves F3 at 2.
    QTest::newRow("a stream's middle window grows, the windows around it keep their lengths")
        << "F2 R1 F4 R1 F3" << QStringList{"start", "tick:4", "extend:60", "tick:63", "tick:2"} << "" << none
        << QStringList{"start focus 0 taunt 2",
                       "tick 0",
                       "completed",
                       "start rest 1 1",
                       "tick 0",
                       "completed",
                       "start focus 2 taunt 4",
                       "tick 3",
                       "extended 63 64",
                       "tick 0",
                       "completed",
                       "start rest 3 1",
                       "tick 0",
                       "completed",
                       "start focus 4 taunt 3",
                       "tick 2"}
        << EngineState::runningFocus << 4 << 2.0 << 2;
    // Extensions add on top of each other: 70, then 40+60=100 of 130, then 160 of 190. tick:200
    // uses 160 and 5 and 3, and drops the last 32.
    QTest::newRow("several extensions add up, and the next window starts afresh")
        << "F10 R5 F3" << QStringList{"start", "extend:60", "tick:30", "extend:60", "extend:60", "tick:200"} << ""
        << none
        << QStringList{"start focus 0 taunt 10",
                       "extended 70 70",
                       "tick 40",
                       "extended 100 130",
                       "extended 160 190",
                       "tick 0",
                       "completed",
                       "start rest 1 5",
                       "tick 0",
                       "completed",
                       "start focus 2 taunt 3",
                       "tick 0",
                       "completed",
                       "stream completed"}
        << EngineState::completed << 2 << 0.0 << 2;
    // extend before start, by 0, by -5, and during the rest each publish nothing and change
    // nothing.
    QTest::newRow("no extension before the start, in a rest, after the end, or of nothing")
        << "F1 R5" << QStringList{"extend:60", "start", "extend:0", "extend:-5", "tick:1", "extend:60"} << "" << none
        << QStringList{"start focus 0 taunt 1", "tick 0", "completed", "start rest 1 5"} << EngineState::runningRest
        << 1 << 5.0 << 1;
    // Commands run inside the start event's delivery are logged after it: 10+5=15, then 15-1=14.
    QTest::newRow("an extension asked inside a delivery follows it")
        << "F10" << QStringList{"start"} << "start focus 0 taunt 10" << QStringList{"extend:5", "tick:1"}
        << QStringList{"start focus 0 taunt 10", "extended 15 15", "tick 14"} << EngineState::runningFocus << 0 << 14.0
        << 0;
    // Before start, the index is -1, the time left is 0, and no event is published.
    QTest::newRow("idle ignores everything but start")
        << "F10" << everyCommand << "" << none << QStringList{} << EngineState::ready << -1 << 0.0 << 0;
    // The explicit mode name appears in the start event; the second start publishes nothing.
    QTest::newRow("a second start does nothing")
        << "F10:explicit R5" << QStringList{"start", "tick:1", "start"} << "" << none
        << QStringList{"start focus 0 explicit 10", "tick 9"} << EngineState::runningFocus << 0 << 9.0 << 0;
    // After the stream completes, every later command, start included, is ignored.
    QTest::newRow("completed is final") << "F1"
                                        << (QStringList{"start", "tick:1"} + everyCommand + QStringList{"start"}) << ""
                                        << none
                                        << QStringList{"start focus 0 taunt 1", "tick 0", "completed",
                                                       "stream completed"}
                                        << EngineState::completed << 0 << 0.0 << 1;
    // After abort, later commands are ignored and the 10 s left is kept.
    QTest::newRow("aborted is final") << "F10 R5" << (QStringList{"start", "abort"} + everyCommand) << "" << none
                                      << QStringList{"start focus 0 taunt 10", "aborted"} << EngineState::aborted << 0
                                      << 10.0 << 0;
}

void TestTimerEngine::scenarios() {
    QFETCH(QString, stream);
    QFETCH(QStringList, commands);
    QFETCH(QString, reactOn);
    QFETCH(QStringList, reaction);

    TimerEngine engine(parseStream(stream));
    QStringList events;
    bool reacted = false;
    // The reacted flag limits the reaction to the first event whose text equals reactOn, so a
    // reaction that publishes a matching event again does not run twice.
    const Subscription subscription = engine.events().listen([&](const EngineEvent& event) {
        events << describe(event);
        if (!reacted && events.last() == reactOn) {
            reacted = true;
            for (const QString& command : reaction) run(engine, command);
        }
    });
    for (const QString& command : commands) run(engine, command);

    QTEST(events, "events");
    QTEST(engine.state(), "state");
    QTEST(engine.index(), "index");
    // Compared as seconds read back from secondsText, the same form the row is written in.
    QTEST(secondsText(engine.remaining()).toDouble(), "remaining");
    QTEST(engine.progress().completed, "completedFocus");
    // The engine's total always matches the stream's focus-window count, whatever the scenario
    // does.
    QCOMPARE(engine.progress().total, engine.stream().totalFocusWindows());
}

void TestTimerEngine::shutDownEndsTheStream() {
    // The first listener shuts the engine down while the first event is delivered: the second still gets that event.
    TimerEngine engine(parseStream("F10"));
    QStringList log;
    // This listener calls shutDown on every event it receives, starting with the first one.
    const Subscription first = engine.events().listen(
        [&](const EngineEvent& event) {
            log << "first: " + describe(event);
            engine.shutDown();
        },
        [&] { log << "first: done"; });
    const Subscription second = engine.events().listen(
        [&](const EngineEvent& event) { log << "second: " + describe(event); }, [&] { log << "second: done"; });
    // The start event is delivered to the first listener, which shuts the engine down; the second
    // listener still gets it, then the done callbacks run in subscription order, and tick(1) adds
    // nothing to the log.
    engine.start();
    engine.tick(seconds(1));
    QCOMPARE(log, (QStringList{"first: start focus 0 taunt 10", "second: start focus 0 taunt 10", "first: done",
                               "second: done"}));
}

QTEST_APPLESS_MAIN(TestTimerEngine)
#include "tst_timer_engine.moc"
