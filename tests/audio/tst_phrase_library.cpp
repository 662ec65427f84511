/*
 * Checks the asset paths and random draws that the phrase library provides. Phrase paths are built
 * from a mode, a number and a voice. Tick and alarm paths take an optional name from settings and
 * fall back to defaults, and the effect lists are fixed per mode. For PhraseRandomizers the tests
 * check that each mode's phrase draws cycle through all thirty numbers, that drawing for one mode
 * leaves the others' sequences alone, that a seed makes draws repeatable, and that voices come
 * only from kVoices.
 */
#include <QTest>

#include <algorithm>
#include <set>

#include "audio/phrase_library.h"

using namespace pestrel;

// Registers the optional name with Qt's meta-type system so it can serve as a QTest data column.
Q_DECLARE_METATYPE(std::optional<std::string>)

namespace {
QString q(const std::string& s) {
    return QString::fromStdString(s);
}
}  // namespace

class TestPhraseLibrary : public QObject {
    Q_OBJECT
private slots:
    void phrasePaths_data();
    void phrasePaths();
    void tickAndAlarmPaths_data();
    void tickAndAlarmPaths();
    void effectLists();
    void phraseBagsCycleThroughThirty();
    void bagsAreIndependent();
    void voices();
};

void TestPhraseLibrary::phrasePaths_data() {
    QTest::addColumn<FeedbackMode>("mode");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("voice");
    QTest::addColumn<QString>("path");
    // Paths take the form audio/<mode>/phrase_<two-digit number>_<voice>.mp3.
    QTest::newRow("drill 7 coral") << FeedbackMode::drill << 7 << "coral"
                                   << "audio/drill/phrase_07_coral.mp3";
    QTest::newRow("one digit is padded") << FeedbackMode::taunt << 5 << "alloy"
                                         << "audio/taunt/phrase_05_alloy.mp3";
    QTest::newRow("two digits stay") << FeedbackMode::encourage << 30 << "nova"
                                     << "audio/encourage/phrase_30_nova.mp3";
    // The enum value explicit_ appears as the text "explicit" in the path.
    QTest::newRow("explicit keeps its text form") << FeedbackMode::explicit_ << 12 << "onyx"
                                                  << "audio/explicit/phrase_12_onyx.mp3";
}

void TestPhraseLibrary::phrasePaths() {
    QFETCH(FeedbackMode, mode);
    QFETCH(int, number);
    QFETCH(QString, voice);
    QTEST(q(phraseAsset(mode, number, voice.toStdString())), "path");
}

void TestPhraseLibrary::tickAndAlarmPaths_data() {
    QTest::addColumn<std::optional<std::string>>("name");
    QTest::addColumn<QString>("tick");
    QTest::addColumn<QString>("alarm");
    QTest::newRow("absent: defaults") << std::optional<std::string>() << "audio/tick/clocktick.mp3"
                                      << "audio/alarm/bell.mp3";
    // A name that is not one of the kind's own (it came from a settings file) plays the default.
    QTest::newRow("metronome is Ogg") << std::optional<std::string>("metronome") << "audio/tick/metronome.ogg"
                                      << "audio/alarm/bell.mp3";
    // A name is looked up only among its own kind: beep is a tick, so the alarm falls back to
    // bell, and horn is an alarm, so the tick falls back to clocktick.
    QTest::newRow("beep") << std::optional<std::string>("beep") << "audio/tick/beep.mp3"
                          << "audio/alarm/bell.mp3";
    QTest::newRow("horn") << std::optional<std::string>("horn") << "audio/tick/clocktick.mp3"
                          << "audio/alarm/horn.mp3";
    // A name that would lead out of the asset directory gives both defaults.
    QTest::newRow("climbs out") << std::optional<std::string>("../../../../etc/passwd") << "audio/tick/clocktick.mp3"
                                << "audio/alarm/bell.mp3";
    QTest::newRow("empty") << std::optional<std::string>("") << "audio/tick/clocktick.mp3"
                           << "audio/alarm/bell.mp3";
    // A capitalised name also gives the defaults, so matching depends on case.
    QTest::newRow("other case") << std::optional<std::string>("Chime") << "audio/tick/clocktick.mp3"
                                << "audio/alarm/bell.mp3";
}

void TestPhraseLibrary::tickAndAlarmPaths() {
    QFETCH(std::optional<std::string>, name);
    QTEST(q(tickAssetPath(name)), "tick");
    QTEST(q(alarmAssetPath(name)), "alarm");
}

void TestPhraseLibrary::effectLists() {
    const auto& taunt = attentionEffects(FeedbackMode::taunt);
    QCOMPARE(taunt.size(), std::size_t{13});
    QCOMPARE(attentionEffects(FeedbackMode::encourage).size(), std::size_t{12});
    QCOMPARE(attentionEffects(FeedbackMode::drill).size(), std::size_t{12});
    // explicit shares taunt's effect list.
    QCOMPARE(attentionEffects(FeedbackMode::explicit_), taunt);
    QCOMPARE(q(taunt.front()), QStringLiteral("audio/sfx/taunt_airhorn.mp3"));
    QCOMPARE(q(attentionEffects(FeedbackMode::drill)[1]), QStringLiteral("audio/sfx/drill_bugle.ogg"));
    const auto& encourage = attentionEffects(FeedbackMode::encourage);
    // The return ding is also among encourage's effects.
    QVERIFY(std::find(encourage.begin(), encourage.end(), std::string(kReturnDingAsset)) != encourage.end());
    std::set<std::string> all;
    for (FeedbackMode mode : kFeedbackModes) all.insert(attentionEffects(mode).begin(), attentionEffects(mode).end());
    // 37 distinct files means that, apart from explicit reusing taunt's list, no file appears
    // twice, either within a list or across modes.
    QCOMPARE(all.size(), std::size_t{13 + 12 + 12});
}

void TestPhraseLibrary::phraseBagsCycleThroughThirty() {
    // A fixed seed makes the draws repeat on every run.
    PhraseRandomizers randomizers(42);
    for (FeedbackMode mode : kFeedbackModes) {
        std::set<int> cycle;
        // A full cycle yields each number from 1 to 30 exactly once.
        for (int i = 0; i < kPhrasesPerMode; ++i) cycle.insert(randomizers.nextPhraseIndex(mode));
        QCOMPARE(cycle.size(), std::size_t{30});
        QCOMPARE(*cycle.begin(), 1);
        QCOMPARE(*cycle.rbegin(), 30);
        const int first = randomizers.nextPhraseIndex(mode);  // the 31st starts a new cycle
        QVERIFY(first >= 1 && first <= 30);
    }
}

void TestPhraseLibrary::bagsAreIndependent() {
    // Same seed, so both start alike; draining taunt in one must not move explicit (or any other bag).
    PhraseRandomizers touched(7), untouched(7);
    // Twenty draws of each kind go past taunt's 13 effects, so the touched randomizer has finished
    // at least one cycle of them.
    for (int i = 0; i < 20; ++i) {
        touched.nextSfx(FeedbackMode::taunt);
        touched.nextPhraseIndex(FeedbackMode::taunt);
        touched.randomVoice();
    }
    // Thirty draws go past two cycles of explicit's 13 effects and drill's 12, so those later
    // cycles must match as well.
    for (int i = 0; i < 30; ++i) {
        QCOMPARE(touched.nextSfx(FeedbackMode::explicit_), untouched.nextSfx(FeedbackMode::explicit_));
        QCOMPARE(touched.nextPhraseIndex(FeedbackMode::explicit_), untouched.nextPhraseIndex(FeedbackMode::explicit_));
        QCOMPARE(touched.nextSfx(FeedbackMode::drill), untouched.nextSfx(FeedbackMode::drill));
    }
    // Taunt and explicit hold the same files yet shuffle them with different generators.
    PhraseRandomizers r(7);
    std::vector<std::string> taunt, explicitOrder;
    for (int i = 0; i < 13; ++i) {
        taunt.push_back(r.nextSfx(FeedbackMode::taunt));
        explicitOrder.push_back(r.nextSfx(FeedbackMode::explicit_));
    }
    QVERIFY(taunt != explicitOrder);
    // Without a seed every run differs.
    PhraseRandomizers a, b;
    std::vector<int> orderA, orderB;
    // Two unseeded randomizers must give different orders over a full taunt cycle.
    for (int i = 0; i < kPhrasesPerMode; ++i) {
        orderA.push_back(a.nextPhraseIndex(FeedbackMode::taunt));
        orderB.push_back(b.nextPhraseIndex(FeedbackMode::taunt));
    }
    QVERIFY(orderA != orderB);
}

void TestPhraseLibrary::voices() {
    PhraseRandomizers randomizers(3);
    std::set<std::string_view> seen;
    // Each of the 300 draws must be a known voice, and every voice must turn up.
    for (int i = 0; i < 300; ++i) {
        const std::string_view voice = randomizers.randomVoice();
        QVERIFY(std::find(kVoices.begin(), kVoices.end(), voice) != kVoices.end());
        seen.insert(voice);
    }
    QCOMPARE(seen.size(), kVoices.size());
}

QTEST_APPLESS_MAIN(TestPhraseLibrary)
#include "tst_phrase_library.moc"
