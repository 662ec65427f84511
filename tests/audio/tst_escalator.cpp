/*
 * Drives an Escalator with scripted commands and checks what it delivers to its actions() listener
 * and the state it reports afterwards. The schedule test ticks a started, off-task escalator for
 * 120 s in steps of several sizes and records the off-task time at each delivery. Each scenario
 * row feeds command strings through run(), then compares onTask, offTaskTime, graceRemaining,
 * firedCount and nextTriggerAt with that row's columns. A row can also name an action whose
 * delivery makes the listener issue more commands, which checks the order in which calls made from
 * inside a delivery take effect.
 */
#include <QTest>

#include "audio/escalator.h"

using namespace pestrel;

namespace {

// Rounds to the nearest microsecond, half away from zero, so a step such as 0.2 becomes exactly
// 200000 µs and 600 such ticks add up to exactly 120 s.
Duration seconds(double s) {
    return Duration(static_cast<Duration::rep>(s * 1e6 + (s >= 0 ? 0.5 : -0.5)));
}
// Inverse of seconds(), so reported durations compare with the plain numbers in the rows.
double inSeconds(Duration d) {
    return static_cast<double>(d.count()) / 1e6;
}

// Names an action the way the rows spell it: the mode text for the two phrase kinds, and "ding"
// for every other alternative.
QString describe(const EscalatorAction& action) {
    if (const auto* a = std::get_if<PlayPhrase>(&action))
        return "phrase " + QString::fromLatin1(feedbackModeName(a->mode).data());
    if (const auto* a = std::get_if<PlayPhraseWithSfx>(&action))
        return "phrase+sfx " + QString::fromLatin1(feedbackModeName(a->mode).data());
    return "ding";
}

// One command: "start:<mode>", "stop", "reset", "on", "off" or "tick:<seconds>".
void run(Escalator& escalator, const QString& command) {
    // Returning the void calls keeps one line per command; an unknown command ends the run through
    // qFatal.
    if (command.startsWith("start:")) return escalator.start(*feedbackModeFromName(command.mid(6).toStdString()));
    if (command == "stop") return escalator.stop();
    if (command == "reset") return escalator.reset();
    if (command == "on") return escalator.setOnTask(true);
    if (command == "off") return escalator.setOnTask(false);
    if (command.startsWith("tick:")) return escalator.tick(seconds(command.mid(5).toDouble()));
    qFatal("unknown command %s", qPrintable(command));
}

}  // namespace

class TestEscalator : public QObject {
    Q_OBJECT
private slots:
    void schedule_data();
    void schedule();
    void scenarios_data();
    void scenarios();
};

void TestEscalator::schedule_data() {
    QTest::addColumn<double>("step");
    QTest::newRow("200 ms ticker") << 0.2;
    QTest::newRow("1 s steps") << 1.0;
    QTest::newRow("5 s steps") << 5.0;
}

void TestEscalator::schedule() {
    QFETCH(double, step);
    Escalator escalator;
    QList<double> firedAt;
    QStringList kinds;
    // firedAt takes offTaskTime at the moment of delivery, so it shows the threshold each action
    // fired on rather than a tick count.
    const Subscription subscription = escalator.actions().listen([&](const EscalatorAction& action) {
        firedAt << inSeconds(escalator.offTaskTime());
        kinds << describe(action);
    });
    escalator.start(FeedbackMode::drill);
    escalator.setOnTask(false);
    // qRound keeps the count exact: 120 / 0.2 gives 600 ticks, and 120 / 5 gives 24.
    for (int i = 0; i < qRound(120 / step); ++i) escalator.tick(seconds(step));

    // Gaps of 10 s three times, 15 s three times, 10 s once, then every 5 s; every step size
    // divides these, so each threshold lands on a tick.
    QCOMPARE(firedAt, (QList<double>{10, 20, 30, 45, 60, 75, 85, 90, 95, 100, 105, 110, 115, 120}));
    QCOMPARE(kinds.first(), QStringLiteral("phrase drill"));
    // Only the first action is a bare phrase; every later one carries a sound effect.
    QCOMPARE(kinds.count(QStringLiteral("phrase+sfx drill")), kinds.size() - 1);
}

void TestEscalator::scenarios_data() {
    QTest::addColumn<QStringList>("commands");
    // The first action described as `reactOn` makes the listener run `reaction` (inside the delivery).
    QTest::addColumn<QString>("reactOn");
    QTest::addColumn<QStringList>("reaction");
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<bool>("onTask");
    QTest::addColumn<double>("offTask");
    QTest::addColumn<double>("grace");
    QTest::addColumn<int>("fired");
    QTest::addColumn<double>("nextAt");

    const QStringList none;
    const QStringList away{"start:taunt", "off"};

    QTest::newRow("9.8 s off task: quiet")
        << away + QStringList{"tick:9.8"} << "" << none << QStringList{} << false << 9.8 << 0.0 << 0 << 10.0;
    QTest::newRow("10 s off task: one phrase") << away + QStringList{"tick:9.8", "tick:0.2"} << "" << none
                                               << QStringList{"phrase taunt"} << false << 10.0 << 0.0 << 1 << 20.0;
    // One tick crossing both 10 and 20 delivers a single action but counts both thresholds, so
    // fired is 2 and the next trigger is 30.
    QTest::newRow("one 25 s tick: two thresholds, one action")
        << away + QStringList{"tick:25"} << "" << none << QStringList{"phrase+sfx taunt"} << false << 25.0 << 0.0 << 2
        << 30.0;
    // 100 s passes the nine thresholds up to 95 and reaches 100 itself, so fired is 10 and the
    // next trigger is 105 in the 5 s tail.
    QTest::newRow("one 100 s tick reaches into the tail")
        << away + QStringList{"tick:100"} << "" << none << QStringList{"phrase+sfx taunt"} << false << 100.0 << 0.0
        << 10 << 105.0;
    // Returning after an action delivers a ding, zeroes the off-task time and fired count, and
    // starts a 20 s grace.
    QTest::newRow("back after an action: ding and grace")
        << away + QStringList{"tick:12", "on"} << "" << none << QStringList{"phrase taunt", "ding"} << true << 0.0
        << 20.0 << 0 << 10.0;
    // No action has fired yet, so returning gives neither a ding nor a grace.
    QTest::newRow("back before the first action: nothing")
        << away + QStringList{"tick:8", "on"} << "" << none << QStringList{} << true << 0.0 << 0.0 << 0 << 10.0;
    QTest::newRow("grace runs down on task") << away + QStringList{"tick:10", "on", "tick:7"} << "" << none
                                             << QStringList{"phrase taunt", "ding"} << true << 0.0 << 13.0 << 0 << 10.0;
    // Off-task time counts only once the grace is used up: 15 s of grace is left, 24.8 s are
    // ticked, and 9.8 s are counted.
    QTest::newRow("leaving 5 s after the ding: grace first, phrase 25 s later")
        << away + QStringList{"tick:10", "on", "tick:5", "off", "tick:24.8"} << "" << none
        << QStringList{"phrase taunt", "ding"} << false << 9.8 << 0.0 << 0 << 10.0;
    QTest::newRow("... and the phrase at 25 s")
        << away + QStringList{"tick:10", "on", "tick:5", "off", "tick:24.8", "tick:0.2"} << "" << none
        << QStringList{"phrase taunt", "ding", "phrase taunt"} << false << 10.0 << 0.0 << 1 << 20.0;
    // Repeating off does not restart the stretch, so offTask stays at 5.
    QTest::newRow("same value again does nothing") << QStringList{"start:taunt", "on", "off", "tick:5", "off"} << ""
                                                   << none << QStringList{} << false << 5.0 << 0.0 << 0 << 10.0;
    QTest::newRow("stopped: on-task changes and time are ignored")
        << QStringList{"start:taunt", "stop", "off", "tick:30"} << "" << none << QStringList{} << true << 0.0 << 0.0
        << 0 << 10.0;
    QTest::newRow("never started: nothing counts")
        << QStringList{"off", "tick:30", "on"} << "" << none << QStringList{} << true << 0.0 << 0.0 << 0 << 10.0;
    // Ticks while stopped are dropped, and start carries on from 15 s with fired at 1, so the
    // threshold at 20 fires in drill mode with an effect.
    QTest::newRow("stop then start keeps the stretch, in the new mode")
        << away + QStringList{"tick:15", "stop", "tick:100", "start:drill", "tick:5"} << "" << none
        << QStringList{"phrase taunt", "phrase+sfx drill"} << false << 20.0 << 0.0 << 2 << 30.0;
    // After reset the escalator is on task, so the following 30 s add nothing.
    QTest::newRow("reset clears the stretch and marks on task")
        << away + QStringList{"tick:15", "reset", "tick:30"} << "" << none << QStringList{"phrase taunt"} << true << 0.0
        << 0.0 << 0 << 10.0;
    QTest::newRow("reset clears the grace") << away + QStringList{"tick:10", "on", "reset"} << "" << none
                                            << QStringList{"phrase taunt", "ding"} << true << 0.0 << 0.0 << 0 << 10.0;
    // The 20 s grace survives a reset issued from the ding's listener.
    QTest::newRow("reset during the ding runs first; the grace is set after it")
        << away + QStringList{"tick:10", "on"} << "ding" << QStringList{"reset"} << QStringList{"phrase taunt", "ding"}
        << true << 0.0 << 20.0 << 0 << 10.0;
    // The tick issued from the first phrase's listener takes offTask to 20, which delivers the
    // second action.
    QTest::newRow("tick during an action runs right after its delivery")
        << away + QStringList{"tick:10"} << "phrase taunt" << QStringList{"tick:10"}
        << QStringList{"phrase taunt", "phrase+sfx taunt"} << false << 20.0 << 0.0 << 2 << 30.0;
    // While stopped, the 50 s tick is dropped; the restart switches to encourage, and the 10 s
    // tick then fires at 20.
    QTest::newRow("calls made during a delivery keep their order")
        << away + QStringList{"tick:10"} << "phrase taunt"
        << QStringList{"stop", "tick:50", "start:encourage", "tick:10"}
        << QStringList{"phrase taunt", "phrase+sfx encourage"} << false << 20.0 << 0.0 << 2 << 30.0;
}

void TestEscalator::scenarios() {
    QFETCH(QStringList, commands);
    QFETCH(QString, reactOn);
    QFETCH(QStringList, reaction);

    Escalator escalator;
    QStringList actions;
    bool reacted = false;
    // reacted lets the reaction run only once, and stops actions delivered during the reaction
    // from setting it off again; rows without a reaction pass an empty list, so their listener
    // only records.
    const Subscription subscription = escalator.actions().listen([&](const EscalatorAction& action) {
        actions << describe(action);
        if (!reacted && actions.last() == reactOn) {
            reacted = true;
            for (const QString& command : reaction) run(escalator, command);
        }
    });
    for (const QString& command : commands) run(escalator, command);

    // QTEST compares each value with the current row's column of that name.
    QTEST(actions, "actions");
    QTEST(escalator.onTask(), "onTask");
    QTEST(inSeconds(escalator.offTaskTime()), "offTask");
    QTEST(inSeconds(escalator.graceRemaining()), "grace");
    QTEST(escalator.firedCount(), "fired");
    QTEST(inSeconds(escalator.nextTriggerAt()), "nextAt");
}

QTEST_APPLESS_MAIN(TestEscalator)
#include "tst_escalator.moc"
