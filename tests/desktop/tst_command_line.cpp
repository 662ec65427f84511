// The command line as a user types it, and the status line a status bar reads.
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include "desktop/command_line.h"
#include "desktop/control_status.h"

using namespace pestrel;

// Every row goes through parseCommandLine, and the status tests go through statusToJson. Neither
// needs a running instance.
class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void accepted_data();
    void accepted();
    void rejected_data();
    void rejected();
    void onlyControlCommandsNeedARunningPestrel();
    void statusLineIsOneJsonObjectWhateverTheName_data();
    void statusLineIsOneJsonObjectWhateverTheName();
};

void TestCommandLine::accepted_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("kind");
    // A null QString means no name is expected. That is different from an empty one, which
    // rejected_data shows is an error.
    QTest::addColumn<QString>("name");  // null: no name
    QTest::addColumn<bool>("follow");
    // minutes is 5 whenever --extend is absent or given without a count.
    QTest::addColumn<int>("minutes");
    using K = Command::Kind;
    // An empty argument list is a plain launch, not an error.
    QTest::newRow("nothing is a launch") << QStringList{} << int(K::launch) << QString() << false << 5;
    QTest::newRow("start the active one") << QStringList{"--start"} << int(K::start) << QString() << false << 5;
    QTest::newRow("start by name") << QStringList{"--start", "Deep work"} << int(K::start) << "Deep work" << false << 5;
    // --start=Name parses the same as --start followed by the name.
    QTest::newRow("start=name") << QStringList{"--start=Deep work"} << int(K::start) << "Deep work" << false << 5;
    // The name is taken verbatim, shell characters included, and never interpreted.
    QTest::newRow("name with odd characters") << QStringList{"--start", "Écrire \"vite\" ; rm -rf ~"} << int(K::start)
                                              << "Écrire \"vite\" ; rm -rf ~" << false << 5;
    QTest::newRow("pause") << QStringList{"--pause"} << int(K::pause) << QString() << false << 5;
    QTest::newRow("abort") << QStringList{"--abort"} << int(K::abort) << QString() << false << 5;
    QTest::newRow("status") << QStringList{"--status"} << int(K::status) << QString() << false << 5;
    QTest::newRow("status follow") << QStringList{"--status", "--follow"} << int(K::status) << QString() << true << 5;
    // --follow may come before or after --status.
    QTest::newRow("follow first") << QStringList{"--follow", "--status"} << int(K::status) << QString() << true << 5;
    QTest::newRow("-h") << QStringList{"-h"} << int(K::help) << QString() << false << 5;
    QTest::newRow("extend by five") << QStringList{"--extend"} << int(K::extend) << QString() << false << 5;
    QTest::newRow("extend by a count") << QStringList{"--extend", "12"} << int(K::extend) << QString() << false << 12;
    QTest::newRow("extend=count") << QStringList{"--extend=1"} << int(K::extend) << QString() << false << 1;
}

void TestCommandLine::accepted() {
    QFETCH(QStringList, arguments);
    QFETCH(int, kind);
    QFETCH(QString, name);
    QFETCH(bool, follow);
    const ParsedCommand parsed = parseCommandLine(arguments);
    QVERIFY2(parsed.command, qPrintable(parsed.error));
    QCOMPARE(int(parsed.command->kind), kind);
    // This distinguishes "no name" from "a name", then compares the text only when one is
    // expected.
    QCOMPARE(parsed.command->name.has_value(), !name.isNull());
    if (!name.isNull()) QCOMPARE(*parsed.command->name, name);
    QCOMPARE(parsed.command->follow, follow);
    // QTEST reads the "minutes" column directly, which is why that column has no QFETCH.
    QTEST(parsed.command->minutes, "minutes");
}

void TestCommandLine::rejected_data() {
    QTest::addColumn<QStringList>("arguments");
    // The error only has to contain this text, not equal it.
    QTest::addColumn<QString>("message");  // part of the error
    QTest::newRow("unknown option") << QStringList{"--bogus"} << "unknown option '--bogus'";
    QTest::newRow("single dash unknown") << QStringList{"-x"} << "unknown option '-x'";
    QTest::newRow("stray word") << QStringList{"hello"} << "unexpected argument 'hello'";
    QTest::newRow("name for pause") << QStringList{"--pause", "now"} << "unexpected argument 'now'";
    QTest::newRow("two commands") << QStringList{"--pause", "--skip"} << "cannot be combined";
    QTest::newRow("follow alone") << QStringList{"--follow"} << "--follow goes with --status";
    QTest::newRow("follow with start") << QStringList{"--start", "--follow"} << "--follow goes with --status";
    // An empty value after = is rejected rather than treated as no name.
    QTest::newRow("empty name") << QStringList{"--start="} << "--start needs a name or none";
    // --extend takes only a positive whole number: zero, negative, fractional and word values are
    // all rejected and echoed back.
    QTest::newRow("extend by nothing") << QStringList{"--extend", "0"} << "whole number of minutes, not '0'";
    QTest::newRow("extend backwards") << QStringList{"--extend", "-5"} << "whole number of minutes, not '-5'";
    QTest::newRow("extend by a fraction") << QStringList{"--extend=2.5"} << "whole number of minutes, not '2.5'";
    QTest::newRow("extend by a word") << QStringList{"--extend=soon"} << "whole number of minutes, not 'soon'";
    QTest::newRow("extend then a stray word") << QStringList{"--extend", "5", "more"} << "unexpected argument 'more'";
    // A command that takes no value turns into an unknown option when written with =.
    QTest::newRow("a value for a command without one") << QStringList{"--skip=2"} << "unknown option '--skip=2'";
    // The escape character is echoed as '?', so the error text cannot drive the terminal.
    QTest::newRow("control characters not echoed")
        << QStringList{QStringLiteral("--x\x1b[2J")} << "unknown option '--x?[2J'";
    // A 5000-letter option is echoed cut short with "...", which keeps the error under the
    // 200-character bound checked in rejected().
    QTest::newRow("huge option shortened") << QStringList{"--" + QString(5000, u'a')} << "aaa...'";
}

void TestCommandLine::rejected() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const ParsedCommand parsed = parseCommandLine(arguments);
    QVERIFY(!parsed.command);
    QVERIFY2(parsed.error.contains(message), qPrintable(parsed.error));
    QVERIFY(parsed.error.size() < 200);
}

void TestCommandLine::onlyControlCommandsNeedARunningPestrel() {
    using K = Command::Kind;
    // Only these control and query commands need a running instance. Launching, starting, showing,
    // help and version do not.
    for (K k : {K::pause, K::resume, K::toggle, K::skip, K::abort, K::status}) QVERIFY(needsRunningInstance(k));
    for (K k : {K::launch, K::start, K::show, K::help, K::version}) QVERIFY(!needsRunningInstance(k));
}

void TestCommandLine::statusLineIsOneJsonObjectWhateverTheName_data() {
    QTest::addColumn<QString>("session");
    QTest::newRow("plain") << "Focus Session";
    QTest::newRow("quotes and backslashes") << "say \"hi\" \\ bye";
    // The newline and the control character must come out escaped, or the status line would break
    // in two.
    QTest::newRow("newline and control") << QStringLiteral("two\nlines\x01");
    QTest::newRow("unicode") << "Écriture 🦅";
    // A lone surrogate is not valid Unicode, so it tests that the output still parses.
    QTest::newRow("lone surrogate") << QString(QChar(0xD800));
}

void TestCommandLine::statusLineIsOneJsonObjectWhateverTheName() {
    QFETCH(QString, session);
    ControlStatus status;
    status.state = QStringLiteral("running");
    status.remainingSeconds = 1199;
    status.onTask = false;
    status.reason = QStringLiteral("distraction");
    status.session = session;
    status.score = 87;
    const QByteArray line = statusToJson(status);
    // One object per line lets a status bar read the stream line by line.
    QVERIFY(!line.contains('\n'));
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(line, &error);
    QVERIFY2(error.error == QJsonParseError::NoError, line.constData());
    const QJsonObject o = json.object();
    // Exactly seven keys are emitted. "segment" is never set here, yet it must read "focus".
    QCOMPARE(o.keys().size(), 7);
    QCOMPARE(o["state"].toString(), "running");
    QCOMPARE(o["segment"].toString(), "focus");
    QCOMPARE(o["remaining"].toInt(), 1199);
    QCOMPARE(o["onTask"].toBool(), false);
    QCOMPARE(o["reason"].toString(), "distraction");
    QCOMPARE(o["score"].toInt(), 87);
    // A lone surrogate cannot come back unchanged, so for that row only a clean parse is required.
    // Every other name must round-trip exactly.
    if (!QChar::isSurrogate(session.at(0).unicode())) QCOMPARE(o["session"].toString(), session);
    // The keys in the documented order.
    QVERIFY(
        line.startsWith("{\"state\":\"running\",\"segment\":\"focus\",\"remaining\":1199,\"onTask\":false,\"reason\":"
                        "\"distraction\","));
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_command_line.moc"
