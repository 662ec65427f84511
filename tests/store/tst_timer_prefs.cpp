/*
 * Tests the JSON reading and writing of timer preferences: focus windows, rest segments, streams,
 * saved timers, local ISO times and the whole settings document. Most checks are data driven: each
 * _data function gives JSON text and a compact expected string, which the test function rebuilds
 * from what was read through helpers such as describe and compares. The rows pin down, case by
 * case, whether a bad value throws, reads as missing, drops a single element or drops a whole
 * object. Round trips compare the writer's dump() text with the input, so key order and number
 * form (integer minutes, real volumes) are part of what is tested.
 */
#include <QTest>
#include <nlohmann/json.hpp>

#include "store/fixtures/previous_settings_codec.h"
#include "store/timer_prefs.h"

using namespace pestrel;
using namespace std::chrono_literals;

namespace {

// Throws on malformed text, so every literal passed here must be valid JSON.
Json parse(const char* text) {
    return Json::parse(text);
}
QString q(const std::string& text) {
    return QString::fromStdString(text);
}
// Compact dump with no spaces, so every expected text in these tests is written without
// whitespace.
QString dumped(const Json& value) {
    return q(value.dump());
}

// A one-line picture of a segment list: "F:<name>:<seconds>" or "R:<seconds>", comma-separated.
QString describe(const SessionStream& stream) {
    // Durations are cut to whole seconds: a 25 minute focus named A gives "F:A:1500" and a 5
    // minute rest gives "R:300". Any segment that is not a focus window is written as a rest.
    QStringList parts;
    for (const Segment& segment : stream.segments) {
        const auto seconds =
            QString::number(std::chrono::duration_cast<std::chrono::seconds>(segmentDuration(segment)).count());
        if (const auto* window = asFocusWindow(segment))
            parts << QStringLiteral("F:%1:%2").arg(q((*window)->name), seconds);
        else
            parts << QStringLiteral("R:") + seconds;
    }
    return parts.join(QLatin1Char(','));
}

}  // namespace

class TestTimerPrefs : public QObject {
    Q_OBJECT
private slots:
    void focusWindowFromJson_data();
    void focusWindowFromJson();
    void segmentFromJson_data();
    void segmentFromJson();
    void streamFromJson_data();
    void streamFromJson();
    void durationsWrittenAsWholeMinutes_data();
    void durationsWrittenAsWholeMinutes();
    void savedTimersSkipOnlyBadElements();
    void isoText_data();
    void isoText();
    void qtDateTimeConversion();
    void settingsScalars_data();
    void settingsScalars();
    void settingsDocumentWrittenInOrder();
    void badTimerAndStreamDroppedAlone();
    void desktopKeys_data();
    void desktopKeys();
    void doNotDisturbKey_data();
    void doNotDisturbKey();
    void titleWords_data();
    void titleWords();
    void titleRulesRoundTripAndPreviousReader();
};

void TestTimerPrefs::focusWindowFromJson_data() {
    QTest::addColumn<QString>("object");
    // Absent sounds show as "-".
    QTest::addColumn<QString>("expected");  // "name|seconds|mode|tick|alarm", or empty when it must fail
    QTest::newRow("complete")
        << R"({"name":"Write","minutes":25,"mode":"drill","tickSound":"beep","alarmSound":"horn"})"
        << "Write|1500|drill|beep|horn";
    // A null tick sound and a missing alarm sound both read as absent.
    QTest::newRow("sounds missing or null") << R"({"name":"A","minutes":1,"mode":"explicit","tickSound":null})"
                                            << "A|60|explicit|-|-";
    // Minutes must be an integer in the JSON: 20.0 is refused although its value is whole.
    QTest::newRow("minutes as a real") << R"({"name":"A","minutes":20.0,"mode":"taunt"})"
                                       << "";
    QTest::newRow("minutes null") << R"({"name":"A","minutes":null,"mode":"taunt"})"
                                  << "";
    QTest::newRow("minutes as text") << R"({"name":"A","minutes":"20","mode":"taunt"})"
                                     << "";
    // Minutes too large to turn into a duration are refused instead of wrapping.
    QTest::newRow("minutes beyond a duration") << R"({"name":"A","minutes":9223372036854775807,"mode":"taunt"})"
                                               << "";
    // Mode names are matched exactly, so a capital letter is an unknown mode.
    QTest::newRow("mode with capital") << R"({"name":"A","minutes":5,"mode":"Taunt"})"
                                       << "";
    QTest::newRow("unknown mode") << R"({"name":"A","minutes":5,"mode":"gentle"})"
                                  << "";
    QTest::newRow("name missing") << R"({"minutes":5,"mode":"taunt"})"
                                  << "";
    // A sound of the wrong type fails the whole window, unlike null, which only leaves it absent.
    QTest::newRow("tick sound a number") << R"({"name":"A","minutes":5,"mode":"taunt","tickSound":3})"
                                         << "";
    QTest::newRow("not an object") << R"(["A",5,"taunt"])"
                                   << "";
}

void TestTimerPrefs::focusWindowFromJson() {
    QFETCH(QString, object);
    QFETCH(QString, expected);
    const Json json = Json::parse(object.toStdString());
    if (expected.isEmpty()) {
        // An empty expected string means reading must throw PrefsFormatError; any other exception
        // fails the row.
        QVERIFY_THROWS_EXCEPTION(PrefsFormatError, pestrel::focusWindowFromJson(json));
        return;
    }
    const FocusWindowRef window = pestrel::focusWindowFromJson(json);
    const QString got =
        QStringList{q(window->name),
                    QString::number(std::chrono::duration_cast<std::chrono::seconds>(window->duration).count()),
                    q(std::string(feedbackModeName(window->mode))),
                    window->tickSound ? q(*window->tickSound) : QStringLiteral("-"),
                    window->alarmSound ? q(*window->alarmSound) : QStringLiteral("-")}
            .join(QLatin1Char('|'));
    QCOMPARE(got, expected);
    // What is read is written back with the keys in their order and no null sounds.
    if (!window->tickSound) return;
    QCOMPARE(dumped(focusWindowToJson(*window)), object);
}

void TestTimerPrefs::segmentFromJson_data() {
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("expected");  // describe() of the one segment, or empty for nothing
    // With both keys present the focus object decides, and restMinutes is ignored.
    QTest::newRow("focus wins over restMinutes")
        << R"({"focus":{"name":"A","minutes":2,"mode":"taunt"},"restMinutes":5})"
        << "F:A:120";
    QTest::newRow("rest") << R"({"restMinutes":5})"
                          << "R:300";
    QTest::newRow("rest as text") << R"({"restMinutes":"5"})"
                                  << "";
    QTest::newRow("rest as real") << R"({"restMinutes":5.5})"
                                  << "";
    // A focus object that fails to read makes the segment empty; it does not fall back to
    // restMinutes.
    QTest::newRow("bad focus object is not a rest")
        << R"({"focus":{"name":"A","minutes":2,"mode":"nap"},"restMinutes":5})"
        << "";
    // A focus value that is not an object is passed over, so restMinutes is read instead.
    QTest::newRow("focus not an object falls to rest") << R"({"focus":"A","restMinutes":5})"
                                                       << "R:300";
    QTest::newRow("neither key") << R"({"pause":5})"
                                 << "";
}

void TestTimerPrefs::segmentFromJson() {
    QFETCH(QString, object);
    QFETCH(QString, expected);
    const auto segment = pestrel::segmentFromJson(Json::parse(object.toStdString()));
    // The single segment is wrapped in an unnamed stream only to reuse describe; an empty optional
    // compares as an empty string.
    QCOMPARE(segment ? describe(SessionStream{"", {*segment}}) : QString(), expected);
}

void TestTimerPrefs::streamFromJson_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");  // "<name>/<describe()>", or empty when the stream is dropped
    // Fragments joined into the rows below: a 25 minute focus, a 10 minute focus and a 5 minute
    // rest.
    const QString f = R"({"focus":{"name":"A","minutes":25,"mode":"taunt"}})";
    const QString g = R"({"focus":{"name":"B","minutes":10,"mode":"encourage"}})";
    const QString r = R"({"restMinutes":5})";
    const auto stream = [](const QString& segments) {
        return QStringLiteral(R"({"name":"Day","segments":[%1]})").arg(segments);
    };
    // 25, 5 and 10 minutes give 1500, 300 and 600 seconds.
    QTest::newRow("focus rest focus") << stream(f + "," + r + "," + g) << "Day/F:A:1500,R:300,F:B:600";
    QTest::newRow("single focus") << stream(f) << "Day/F:A:1500";
    // A stream must begin and end with a focus window; one that does not, or one with no segment,
    // is dropped.
    QTest::newRow("starts with a rest") << stream(r + "," + f) << "";
    QTest::newRow("ends with a rest") << stream(f + "," + r) << "";
    QTest::newRow("empty") << stream("") << "";
    // One unreadable segment drops the whole stream, unlike saved timers, where only the bad
    // element goes.
    QTest::newRow("one bad segment drops it whole") << stream(f + R"(,{"restMinutes":"5"},)" + g) << "";
    QTest::newRow("segment not an object") << stream(f + ",5," + g) << "";
    // A name that is not text becomes "Stream" while the segments are still read.
    QTest::newRow("name not text") << QStringLiteral(R"({"name":7,"segments":[%1]})").arg(f) << "Stream/F:A:1500";
    QTest::newRow("segments not a list") << R"({"name":"Day","segments":{}})"
                                         << "";
    QTest::newRow("not an object") << "null"
                                   << "";
}

void TestTimerPrefs::streamFromJson() {
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    const SessionStreamRef stream = pestrel::streamFromJson(Json::parse(stored.toStdString()));
    QCOMPARE(stream ? q(stream->name) + "/" + describe(*stream) : QString(), expected);
    // Round trip only when the name came from the document; the "Stream" fallback would write text
    // unlike the stored text.
    if (stream && stream->name != "Stream") QCOMPARE(dumped(streamToJson(*stream)), stored);
}

void TestTimerPrefs::durationsWrittenAsWholeMinutes_data() {
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<int>("minutes");
    // Minutes are written cut down, never rounded: 90 s gives 1, 1230 s gives 20, and 59 s gives
    // 0.
    QTest::newRow("90 s") << qint64(90) << 1;
    QTest::newRow("20 min 30 s") << qint64(1230) << 20;
    QTest::newRow("under a minute") << qint64(59) << 0;
    QTest::newRow("whole") << qint64(1500) << 25;
}

void TestTimerPrefs::durationsWrittenAsWholeMinutes() {
    QFETCH(qint64, seconds);
    QFETCH(int, minutes);
    const auto window = makeFocusWindow({"A", std::chrono::seconds(seconds), FeedbackMode::taunt, {}, {}});
    const Json written = focusWindowToJson(*window);
    QCOMPARE(written["minutes"].get<int>(), minutes);
    // Reading back gives whole minutes, so the cut seconds are gone for good.
    QCOMPARE(pestrel::focusWindowFromJson(written)->duration, Duration(std::chrono::minutes(minutes)));
    // Focus, rest, focus keeps the stream valid and places the rest at index 1.
    const SessionStream stream{"S", {window, makeRestInterval(std::chrono::seconds(seconds)), window}};
    QCOMPARE(streamToJson(stream)["segments"][1]["restMinutes"].get<int>(), minutes);
}

void TestTimerPrefs::savedTimersSkipOnlyBadElements() {
    // Bad mode and the non-object element are dropped; a lastUsedAtIso that is a number or a word
    // keeps the timer with no last use.
    const Json stored = parse(R"([
        {"name":"First","minutes":20,"mode":"taunt","lastUsedAtIso":"2025-03-04T09:15:02.120"},
        {"name":"Bad mode","minutes":20,"mode":"snooze"},
        {"name":"Number date","minutes":5,"mode":"drill","lastUsedAtIso":5},
        "not an object",
        {"name":"Word date","minutes":5,"mode":"drill","lastUsedAtIso":"yesterday"},
        {"name":"Micro","minutes":1,"mode":"encourage","lastUsedAtIso":"2025-03-04T09:15:02.120045"}
    ])");
    const auto entries = savedTimersFromJson(stored);
    QStringList got;
    for (const auto& entry : entries)
        got << q(entry.window->name) + "@" + (entry.lastUsedAt ? q(formatIsoLocal(*entry.lastUsedAt)) : "never");
    // The four kept entries, in order: First, Number date, Word date and Micro, so entries[3]
    // below is Micro.
    QCOMPARE(got, (QStringList{"First@2025-03-04T09:15:02.120", "Number date@never", "Word date@never",
                               "Micro@2025-03-04T09:15:02.120045"}));
    // A microsecond time is written with six fractional digits and a millisecond one with three.
    QCOMPARE(dumped(savedTimersToJson({entries[0], entries[3]})),
             R"([{"name":"First","minutes":20,"mode":"taunt","lastUsedAtIso":"2025-03-04T09:15:02.120"},)"
             R"({"name":"Micro","minutes":1,"mode":"encourage","lastUsedAtIso":"2025-03-04T09:15:02.120045"}])");
    // An object of timers instead of an array yields no timer at all.
    QVERIFY(savedTimersFromJson(parse(R"({"0":{"name":"A","minutes":1,"mode":"taunt"}})")).empty());
}

void TestTimerPrefs::isoText_data() {
    QTest::addColumn<QString>("text");
    // Fractions are written as three digits, or six when there is a part below a millisecond.
    QTest::addColumn<QString>("canonical");  // formatIsoLocal of what was read, or empty when it must not parse
    QTest::newRow("milliseconds") << "2025-03-04T09:15:02.120"
                                  << "2025-03-04T09:15:02.120";
    QTest::newRow("microseconds") << "2025-03-04T09:15:02.120045"
                                  << "2025-03-04T09:15:02.120045";
    QTest::newRow("no fraction") << "2025-03-04T09:15:02"
                                 << "2025-03-04T09:15:02.000";
    // Digits past the microsecond are cut, not rounded: .123456789 gives .123456.
    QTest::newRow("nanoseconds cut") << "2025-03-04T09:15:02.123456789"
                                     << "2025-03-04T09:15:02.123456";
    // A space may stand for the T, and missing seconds or time read as zero.
    QTest::newRow("minutes only, space") << "2025-03-04 09:15"
                                         << "2025-03-04T09:15:00.000";
    QTest::newRow("date only") << "2024-02-29"
                               << "2024-02-29T00:00:00.000";
    QTest::newRow("before 1970") << "1969-12-31T23:59:59.999999"
                                 << "1969-12-31T23:59:59.999999";
    QTest::newRow("end of year") << "2025-12-31T23:59:59.999"
                                 << "2025-12-31T23:59:59.999";
    // 2025 is not a leap year, so February 29 does not exist and the text is refused.
    QTest::newRow("no such day") << "2025-02-29T10:00:00"
                                 << "";
    QTest::newRow("hour 24") << "2025-03-04T24:00:00"
                             << "";
    // Only local times are read; a zone designator is refused.
    QTest::newRow("zone designator") << "2025-03-04T09:15:02Z"
                                     << "";
    QTest::newRow("empty fraction") << "2025-03-04T09:15:02."
                                    << "";
    QTest::newRow("trailing text") << "2025-03-04T09:15:02.1x"
                                   << "";
    QTest::newRow("word") << "yesterday"
                          << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestTimerPrefs::isoText() {
    QFETCH(QString, text);
    QFETCH(QString, canonical);
    const auto parsed = parseIsoLocal(text.toStdString());
    QCOMPARE(parsed ? q(formatIsoLocal(*parsed)) : QString(), canonical);
}

void TestTimerPrefs::qtDateTimeConversion() {
    // The microsecond text gives a fraction that QDateTime cannot hold in full.
    const auto time = *parseIsoLocal("2025-03-04T09:15:02.120045");
    const QDateTime qt = toQDateTime(time);
    // QDateTime keeps milliseconds, so .120045 becomes .120 and does not come back on the way
    // back.
    QCOMPARE(qt.toString(Qt::ISODateWithMs), QStringLiteral("2025-03-04T09:15:02.120"));
    QCOMPARE(q(formatIsoLocal(fromQDateTime(qt))), QStringLiteral("2025-03-04T09:15:02.120"));
    // Now, seen both ways, is the same clock face.
    const LocalDateTime now = currentLocalDateTime();
    // Local time is taken first, so the later QDateTime read can only be equal or ahead; a result
    // of hours would mean the two sides disagree on the time zone.
    const qint64 apartMs = toQDateTime(now).msecsTo(QDateTime::currentDateTime());
    QVERIFY2(apartMs >= 0 && apartMs < 60'000, qPrintable(QString::number(apartMs)));
}

void TestTimerPrefs::settingsScalars_data() {
    QTest::addColumn<QString>("document");
    // Missing scalars show as "-", and each volume defaults to 1.
    QTest::addColumn<QString>("expected");  // "focus|rest|windows|thumbnails|master,tick,alarm,voice,sfx"
    QTest::newRow("empty") << "{}"
                           << "-|-|-|false|1,1,1,1,1";
    // The older minutes key is turned into seconds: 25 gives 1500.
    QTest::newRow("old focus minutes") << R"({"idleFocusMinutes":25})"
                                       << "1500|-|-|false|1,1,1,1,1";
    // Null seconds read as missing, so the minutes stand in: 10 gives 600 and 3 gives 180.
    QTest::newRow("null seconds fall back to minutes")
        << R"({"idleFocusSeconds":null,"idleFocusMinutes":10,"idleRestMinutes":3})"
        << "600|180|-|false|1,1,1,1,1";
    QTest::newRow("seconds win over minutes") << R"({"idleRestSeconds":45,"idleRestMinutes":3})"
                                              << "-|45|-|false|1,1,1,1,1";
    // Each wrong-typed key reads as missing on its own, and the volumes fall back to 1.
    QTest::newRow("wrong types read as missing")
        << R"({"idleFocusSeconds":"1500","idleRestSeconds":90.0,"idleWindows":"3","thumbnailAccessRequested":"yes",)"
           R"("vol.master":"loud","vol.tick":null,"vol.alarm":[0.5],"vol.voice":true})"
        << "-|-|-|false|1,1,1,1,1";
    QTest::newRow("wrong-type seconds fall back to minutes") << R"({"idleFocusSeconds":"x","idleFocusMinutes":2})"
                                                             << "120|-|-|false|1,1,1,1,1";
    // Volumes are kept as stored, 0 and 1.5 included, and zero rest seconds stay zero.
    QTest::newRow("values as stored")
        << R"({"idleFocusSeconds":1500,"idleRestSeconds":0,"idleWindows":4,"thumbnailAccessRequested":true,)"
           R"("vol.master":0,"vol.tick":0.25,"vol.alarm":1.0,"vol.voice":0.5,"vol.sfx":1.5})"
        << "1500|0|4|true|0,0.25,1,0.5,1.5";
    QTest::newRow("seconds beyond a duration") << R"({"idleFocusSeconds":9223372036854775807})"
                                               << "-|-|-|false|1,1,1,1,1";
    // Window counts are held between 1 and 20 instead of read as missing: 2000000000 gives 20 and
    // -3 gives 1.
    QTest::newRow("window counts held to the dialog's range") << R"({"idleWindows":2000000000})"
                                                              << "-|-|20|false|1,1,1,1,1";
    QTest::newRow("no window count below one") << R"({"idleWindows":-3})"
                                               << "-|-|1|false|1,1,1,1,1";
    // Negative seconds read as missing; with no focus minutes the focus stays "-", and rest
    // minutes 2 give 120.
    QTest::newRow("negative seconds read as missing, minutes stand in")
        << R"({"idleFocusSeconds":-60,"idleRestSeconds":-1,"idleRestMinutes":2})"
        << "-|120|-|false|1,1,1,1,1";
    QTest::newRow("negative minutes read as missing") << R"({"idleFocusMinutes":-5})"
                                                      << "-|-|-|false|1,1,1,1,1";
    // A document that is not an object gives every default instead of throwing.
    QTest::newRow("not an object") << "[1,2]"
                                   << "-|-|-|false|1,1,1,1,1";
}

void TestTimerPrefs::settingsScalars() {
    QFETCH(QString, document);
    QFETCH(QString, expected);
    const SettingsDocument s = settingsFromJson(Json::parse(document.toStdString()));
    const auto opt = [](const std::optional<std::int64_t>& v) { return v ? QString::number(*v) : QStringLiteral("-"); };
    const auto& v = s.volumes;
    const QString got =
        QStringList{opt(s.readyFocusSeconds), opt(s.readyRestSeconds), opt(s.readyWindows),
                    s.thumbnailAccessRequested ? "true" : "false",
                    QStringList{QString::number(v.master()), QString::number(v.tick()), QString::number(v.alarm()),
                                QString::number(v.voice()), QString::number(v.sfx())}
                        .join(QLatin1Char(','))}
            .join(QLatin1Char('|'));
    QCOMPARE(got, expected);
}

void TestTimerPrefs::settingsDocumentWrittenInOrder() {
    // A document of the older form: the next write has the seconds keys, reals for volumes, no minute keys,
    // and no keys the writer does not know.
    SettingsDocument s = settingsFromJson(parse(R"({"vol.sfx":0.5,"idleRestMinutes":5,"idleFocusMinutes":25,
        "savedTimers":[{"name":"A","minutes":20,"mode":"taunt"}],"idleWindows":2,"unknown":1})"));
    // Keys follow the writer's own order, not the document's: timers, stream (null when none),
    // seconds, windows, thumbnail flag, then volumes. Minutes 25 and 5 become 1500 and 300.
    QCOMPARE(dumped(settingsToJson(s)),
             R"({"savedTimers":[{"name":"A","minutes":20,"mode":"taunt"}],"savedStream":null,)"
             R"("idleFocusSeconds":1500,"idleRestSeconds":300,"idleWindows":2,"thumbnailAccessRequested":false,)"
             R"("vol.master":1.0,"vol.tick":1.0,"vol.alarm":1.0,"vol.voice":1.0,"vol.sfx":0.5})");
}

void TestTimerPrefs::badTimerAndStreamDroppedAlone() {
    // Timer B has text minutes and the stream starts with a rest; each bad part is dropped alone
    // while the other keys are still read.
    const SettingsDocument s = settingsFromJson(parse(R"({
        "savedTimers":[{"name":"A","minutes":20,"mode":"taunt"},{"name":"B","minutes":"x","mode":"taunt"},
                       {"name":"C","minutes":5,"mode":"drill"}],
        "savedStream":{"name":"S","segments":[{"restMinutes":5},{"focus":{"name":"A","minutes":20,"mode":"taunt"}}]},
        "idleWindows":3,"vol.voice":0.5})"));
    QCOMPARE(s.savedTimers.size(), std::size_t{2});
    // With B dropped, C moves up to index 1.
    QCOMPARE(q(s.savedTimers[1].window->name), QStringLiteral("C"));
    QVERIFY(!s.savedStream);
    QCOMPARE(s.readyWindows, std::optional<std::int64_t>(3));
    QCOMPARE(s.volumes.voice(), 0.5);
}

void TestTimerPrefs::desktopKeys_data() {
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("expected");  // "notifications|awayAfterSeconds|keepInPanel", "-" for missing
    QTest::addColumn<QString>("written");   // the desktop keys of the next write
    // Keys a document does not give are not written back, so an older file gains none.
    QTest::newRow("older file") << "{}"
                                << "-|-|-"
                                << "";
    QTest::newRow("as stored") << R"({"notifications":false,"awayAfterSeconds":0,"keepInPanel":false})"
                               << "false|0|false"
                               << R"("notifications":false,"awayAfterSeconds":0,"keepInPanel":false)";
    QTest::newRow("wrong types") << R"({"notifications":"no","awayAfterSeconds":"180","keepInPanel":1})"
                                 << "-|-|-"
                                 << "";
    QTest::newRow("real seconds") << R"({"awayAfterSeconds":90.5})"
                                  << "-|-|-"
                                  << "";
    QTest::newRow("negative seconds") << R"({"awayAfterSeconds":-5})"
                                      << "-|-|-"
                                      << "";
    // awayAfterSeconds is accepted from 0 through 86400; a real, a negative, 86401 and a value too
    // large for a signed integer all read as missing.
    QTest::newRow("beyond a day") << R"({"awayAfterSeconds":86401})"
                                  << "-|-|-"
                                  << "";
    QTest::newRow("huge seconds") << R"({"awayAfterSeconds":18446744073709551615})"
                                  << "-|-|-"
                                  << "";
    QTest::newRow("a day") << R"({"awayAfterSeconds":86400,"keepInPanel":true})"
                           << "-|86400|true"
                           << R"("awayAfterSeconds":86400,"keepInPanel":true)";
    // offerExtend is not in the expected triple, but a false value is kept and written after
    // keepInPanel.
    QTest::newRow("the extend offer turned off") << R"({"offerExtend":false,"keepInPanel":true})"
                                                 << "-|-|true"
                                                 << R"("keepInPanel":true,"offerExtend":false)";
    QTest::newRow("an extend offer of the wrong type") << R"({"offerExtend":"yes"})"
                                                       << "-|-|-"
                                                       << "";
    QTest::newRow("music on") << R"({"musicFollowsSegments":true})"
                              << "-|-|-"
                              << R"("musicFollowsSegments":true)";
    QTest::newRow("music off, after the panel") << R"({"musicFollowsSegments":false,"keepInPanel":true})"
                                                << "-|-|true"
                                                << R"("keepInPanel":true,"musicFollowsSegments":false)";
    QTest::newRow("music of a wrong type") << R"({"musicFollowsSegments":"on"})"
                                           << "-|-|-"
                                           << "";
    // Written after the panel key, whatever the document's order.
    QTest::newRow("pause on suspend") << R"({"pauseOnSuspend":false,"keepInPanel":true})"
                                      << "-|-|true"
                                      << R"("keepInPanel":true,"pauseOnSuspend":false)";
    QTest::newRow("pause on suspend, wrong type") << R"({"pauseOnSuspend":"no"})"
                                                  << "-|-|-"
                                                  << "";
}

void TestTimerPrefs::desktopKeys() {
    QFETCH(QString, document);
    QFETCH(QString, expected);
    QFETCH(QString, written);
    const SettingsDocument s = settingsFromJson(Json::parse(document.toStdString()));
    const auto flag = [](std::optional<bool> v) { return v ? QString(*v ? "true" : "false") : QStringLiteral("-"); };
    QCOMPARE(QStringList({flag(s.notifications),
                          s.awayAfterSeconds ? QString::number(*s.awayAfterSeconds) : QStringLiteral("-"),
                          flag(s.keepInPanel)})
                 .join(QLatin1Char('|')),
             expected);
    // The keys follow the volumes, and only those the document gave are written back.
    const QString out = dumped(settingsToJson(s));
    const QString volume = QStringLiteral("\"vol.sfx\":1.0");
    const QString tail = out.mid(out.indexOf(volume) + volume.size());
    QCOMPARE(tail, written.isEmpty() ? QStringLiteral("}") : QStringLiteral(",") + written + QStringLiteral("}"));
}

// The do-not-disturb switch: an older file without it reads as not chosen (the default, on) and stays without it.
void TestTimerPrefs::doNotDisturbKey_data() {
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("expected");  // "true", "false", "-" for missing
    QTest::addColumn<QString>("written");   // what follows the volumes in the next write
    // The written text keeps its leading comma, so it must directly follow the sfx volume.
    QTest::newRow("older file") << R"({"keepInPanel":true})"
                                << "-"
                                << R"(,"keepInPanel":true})";
    QTest::newRow("off") << R"({"keepInPanel":false,"doNotDisturb":false})"
                         << "false"
                         << R"(,"keepInPanel":false,"doNotDisturb":false})";
    QTest::newRow("on") << R"({"doNotDisturb":true})"
                        << "true"
                        << R"(,"doNotDisturb":true})";
    // 0 is not a boolean, so the switch reads as missing and is not written back.
    QTest::newRow("wrong type") << R"({"doNotDisturb":0})"
                                << "-"
                                << "}";
}

void TestTimerPrefs::doNotDisturbKey() {
    QFETCH(QString, document);
    QFETCH(QString, expected);
    QFETCH(QString, written);
    const SettingsDocument s = settingsFromJson(Json::parse(document.toStdString()));
    QCOMPARE(s.doNotDisturb ? QString(*s.doNotDisturb ? "true" : "false") : QStringLiteral("-"), expected);
    const QString out = dumped(settingsToJson(s));
    const QString volume = QStringLiteral("\"vol.sfx\":1.0");
    QCOMPARE(out.mid(out.indexOf(volume) + volume.size()), written);
}

void TestTimerPrefs::titleWords_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("expected");
    // A phrase of exactly kMaxTitlePhraseBytes bytes is kept, and one byte more is passed over.
    const QString longest(qsizetype(kMaxTitlePhraseBytes), QLatin1Char('a'));
    QTest::newRow("missing") << QString() << QStringList();
    QTest::newRow("not a list") << QStringLiteral(R"("YouTube")") << QStringList();
    // Phrases are kept as written: accents and surrounding spaces stay.
    QTest::newRow("as written, accents kept")
        << QStringLiteral(R"(["YouTube","Café news","  spaced  "])")
        << QStringList{QStringLiteral("YouTube"), QStringLiteral("Café news"), QStringLiteral("  spaced  ")};
    // Non-text values, the empty string and a blank phrase are passed over without dropping the
    // list.
    QTest::newRow("other types and blanks passed over")
        << QStringLiteral(R"([1,null,"",["x"],"   ","Reddit",{"a":1}])") << QStringList{QStringLiteral("Reddit")};
    QTest::newRow("too long passed over") << QStringLiteral(R"(["%1","%1a"])").arg(longest) << QStringList{longest};
    QString many = QStringLiteral("[");
    QStringList kept;
    // Builds kMaxTitlePhrases + 5 phrases w0, w1 and so on; only the first kMaxTitlePhrases go to
    // the expected list.
    for (std::size_t i = 0; i < kMaxTitlePhrases + 5; ++i) {
        many += QStringLiteral("\"w%1\",").arg(i);
        if (i < kMaxTitlePhrases) kept << QStringLiteral("w%1").arg(i);
    }
    // Replaces the trailing comma with the closing bracket.
    many.back() = QLatin1Char(']');
    QTest::newRow("only the first hundred") << many << kept;
}

void TestTimerPrefs::titleWords() {
    QFETCH(QString, stored);
    QFETCH(QStringList, expected);
    // The missing row gets a document without the distractions key at all.
    const std::string document = stored.isEmpty() ? "{}" : R"({"distractions":)" + stored.toStdString() + "}";
    QStringList read;
    for (const auto& phrase : settingsFromJson(Json::parse(document)).distractions) read << q(phrase);
    QCOMPARE(read, expected);
}

// Distractions and task words survive a write and a read, and the release before them opens the same document
// and keeps everything else in it.
void TestTimerPrefs::titleRulesRoundTripAndPreviousReader() {
    SettingsDocument written;
    written.savedTimers = {
        SavedTimerEntry{
            makeFocusWindow(
                {"Thesis", 25min, FeedbackMode::drill, std::string("tick"), std::nullopt, {"thesis", "chapter 2"}}),
            parseIsoLocal("2026-12-01T09:00")},
        SavedTimerEntry{makeFocusWindow({"Plain", 5min, FeedbackMode::taunt, {}, {}}), {}}};
    written.savedStream = std::make_shared<const SessionStream>(
        SessionStream{"Morning",
                      {makeFocusWindow({"Read", 20min, FeedbackMode::encourage, {}, {}}), makeRestInterval(5min),
                       makeFocusWindow({"Write", 30min, FeedbackMode::taunt, {}, {}})},
                      {"paper"}});
    written.readyWindows = 2;
    written.notifications = false;
    written.distractions = {"YouTube", "Reddit"};
    // Parsing the dumped text gives the document as a file would hold it.
    const Json document = Json::parse(settingsToJson(written).dump());

    const SettingsDocument read = settingsFromJson(document);
    // A read followed by a write gives the same text, so nothing read is lost or reordered.
    QCOMPARE(dumped(settingsToJson(read)), dumped(document));
    QCOMPARE(read.distractions, (std::vector<std::string>{"YouTube", "Reddit"}));
    QCOMPARE(read.savedTimers[0].window->taskWords, (std::vector<std::string>{"thesis", "chapter 2"}));
    QVERIFY(read.savedTimers[1].window->taskWords.empty());
    QCOMPARE(read.savedStream->taskWords, std::vector<std::string>{"paper"});
    // 20, 5 and 30 minutes give 1200, 300 and 1800 seconds.
    QCOMPARE(describe(*read.savedStream), QStringLiteral("F:Read:1200,R:300,F:Write:1800"));

    // The previous release reads every timer, the stream and the other keys; only the new words are unknown to it.
    const SettingsDocument older = previous_settings_codec::settingsFromJson(document);
    // The expected result is what was read minus the new words: distractions cleared, the Thesis
    // timer rebuilt without task words but with its last use, and the stream's task words cleared.
    SettingsDocument withoutWords = read;
    withoutWords.distractions.clear();
    withoutWords.savedTimers[0] =
        SavedTimerEntry{makeFocusWindow({"Thesis", 25min, FeedbackMode::drill, std::string("tick"), std::nullopt}),
                        read.savedTimers[0].lastUsedAt};
    SessionStream stream = *read.savedStream;
    stream.taskWords.clear();
    withoutWords.savedStream = std::make_shared<const SessionStream>(std::move(stream));
    // Compared through the current writer, so both sides share the same key order and form.
    QCOMPARE(dumped(settingsToJson(older)), dumped(settingsToJson(withoutWords)));
}

// No application object is made.
QTEST_APPLESS_MAIN(TestTimerPrefs)
#include "tst_timer_prefs.moc"
