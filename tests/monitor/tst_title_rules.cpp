// Window titles in the on-task rule: how a word or phrase is found in a title, and the rule's answer for every
// combination of picked window, task word, distraction, Pestrel's own window and no event yet.

#include <QtTest>

#include "monitor/monitor_service.h"
#include "monitor/on_task_reason.h"
#include "monitor/title_rules.h"
#include "toolkit/core/app_id.h"

using namespace pestrel;

using Event = MonitorService::FrontmostEvent;
using Reason = MonitorService::OnTaskReason;

// Registered so the reason can be a QTest data column.
Q_DECLARE_METATYPE(Reason)

class TestTitleRules final : public QObject {
    Q_OBJECT
private slots:
    void phraseInTitle_data();
    void phraseInTitle();
    void rule_data();
    void rule();
    void reasonsSaid_data();
    void reasonsSaid();
    void appNamesFromIds();
};

void TestTitleRules::phraseInTitle_data() {
    QTest::addColumn<QStringList>("phrases");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("found");  // empty: none
    const QString youtube = QStringLiteral("Funny cats - YouTube \u2014 Mozilla Firefox");
    // Matching ignores case, and the value found is the phrase as listed, not the title's text.
    QTest::newRow("word, other case") << QStringList{"youtube"} << youtube << "youtube";
    // A phrase must match whole words; "tube" inside "YouTube" is not found.
    QTest::newRow("not inside a word") << QStringList{"tube"} << youtube << "";
    // The runs of spaces in the phrase still match the single space in the title.
    QTest::newRow("phrase across spaces") << QStringList{"funny   cats"} << youtube << "funny   cats";
    // List order decides, not title order: "cats" is listed before "funny", so it is the one
    // found, even though "Funny" comes first in the title.
    QTest::newRow("first listed wins") << QStringList{"reddit", "cats", "funny"} << youtube << "cats";
    QTest::newRow("accents folded both ways")
        << QStringList{"cafe"} << QStringLiteral("Caf\u00e9 notes.md - Editor") << "cafe";
    // The unaccented "These" in the title matches the accented phrase, so folding works on the
    // title as well as on the phrase.
    QTest::newRow("accented phrase") << QStringList{QStringLiteral("th\u00e8se")} << "These chapter 3"
                                     << "th\u00e8se";
    // A phrase with combining accents matches a title that uses precomposed, capitalised letters.
    QTest::newRow("composed and decomposed")
        << QStringList{QStringLiteral("e\u0301te\u0301")} << QStringLiteral("\u00c9t\u00e9 plans") << "e\u0301te\u0301";
    QTest::newRow("punctuation ends a word") << QStringList{"thesis"} << "thesis.tex (~/phd) - VIM"
                                             << "thesis";
    QTest::newRow("punctuated phrase") << QStringList{"youtube.com"} << "www.youtube.com/watch"
                                       << "youtube.com";
    QTest::newRow("number is a word") << QStringList{"2048"} << "Play 2048 online"
                                      << "2048";
    // Digits count as word characters, so "204" is not found inside "2048".
    QTest::newRow("digits inside a number") << QStringList{"204"} << "Play 2048 online"
                                            << "";
    // Phrases that are empty or only spaces are left out and never match, even "anything".
    QTest::newRow("blank phrases left out") << QStringList{"", "   "} << "anything"
                                            << "";
    QTest::newRow("empty title") << QStringList{"youtube"} << ""
                                 << "";
    QTest::newRow("no phrases") << QStringList{} << youtube << "";
}

void TestTitleRules::phraseInTitle() {
    QFETCH(QStringList, phrases);
    QFETCH(QString, title);
    QFETCH(QString, found);
    std::vector<std::string> list;
    for (const QString& phrase : phrases) list.push_back(phrase.toStdString());
    // firstIn gives nothing when no phrase is found; value_or maps that to the empty string the
    // rows use for "none".
    const auto match = PhraseList(list).firstIn(title.toStdString());
    QCOMPARE(QString::fromStdString(match.value_or("")), found);
}

void TestTitleRules::rule_data() {
    QTest::addColumn<bool>("event");  // false: nothing reported yet
    QTest::addColumn<QString>("appId");
    QTest::addColumn<bool>("picked");
    QTest::addColumn<bool>("taskWord");     // the title holds the task word "thesis"
    QTest::addColumn<bool>("distraction");  // the title holds the distraction "YouTube"
    QTest::addColumn<bool>("onTask");
    QTest::addColumn<Reason>("reason");
    const QString browser = QStringLiteral("org.mozilla.firefox");
    const QString own = QString::fromLatin1(kAppId);
    // Every combination of picked, task word and distraction, in an ordinary window.
    for (const bool picked : {false, true}) {
        for (const bool taskWord : {false, true}) {
            for (const bool distraction : {false, true}) {
                // Precedence of the rule: a distraction outranks a picked window, which outranks a
                // task word; with none of them the window is off task.
                const Reason reason = distraction ? Reason::distraction
                                      : picked    ? Reason::picked
                                      : taskWord  ? Reason::taskWord
                                                  : Reason::otherWindow;
                const QByteArray name = QByteArray(picked ? "picked" : "not picked") + (taskWord ? ", task word" : "") +
                                        (distraction ? ", distraction" : "");
                QTest::newRow(name.constData())
                    << true << browser << picked << taskWord << distraction
                    << (reason != Reason::distraction && reason != Reason::otherWindow) << reason;
            }
        }
    }
    // Pestrel's own window stays on task, whatever its title says.
    QTest::newRow("own window, distraction") << true << own << false << false << true << true << Reason::ownWindow;
    // Before any event the rule has nothing to go on.
    QTest::newRow("no event yet") << false << browser << false << false << true << true << Reason::noEvent;
}

void TestTitleRules::rule() {
    QFETCH(bool, event);
    QFETCH(QString, appId);
    QFETCH(bool, picked);
    QFETCH(bool, taskWord);
    QFETCH(bool, distraction);
    QFETCH(bool, onTask);
    QFETCH(Reason, reason);
    QString title = QStringLiteral("Chapter 2");
    // The task word appears capitalised as "Thesis" and still matches the rule's "thesis", because
    // matching ignores case.
    if (taskWord) title += QStringLiteral(" \u2014 Thesis notes");
    if (distraction) title += QStringLiteral(" - YouTube");
    std::optional<Event> last;
    // The frontmost window is always id 7; only its owner and title vary.
    if (event) last = Event{std::int64_t{7}, appId.toStdString(), title.toStdString()};
    // Window 9 is picked either way, so that the selection is never empty.
    WindowSelection selection{{9, std::string("org.gnome.TextEditor")}};
    if (picked) selection.emplace_back(7, appId.toStdString());
    // First list: distractions; second: task words.
    const MonitorService::TitleRules rules{PhraseList({"YouTube"}), PhraseList({"thesis"})};
    const auto verdict = MonitorService::judge(last, selection, rules);
    QCOMPARE(verdict.onTask, onTask);
    QCOMPARE(verdict.reason, reason);
    // matched holds the listed phrase for distraction and task-word verdicts, and is empty for
    // every other reason.
    const char* word = reason == Reason::distraction ? "YouTube" : reason == Reason::taskWord ? "thesis" : "";
    QCOMPARE(verdict.matched, std::string(word));
    // Without title rules the rule is the one of picked windows alone.
    const auto plain = MonitorService::judge(last, selection, {});
    QCOMPARE(plain.onTask, !event || picked || appId == QString::fromLatin1(kAppId));
}

// The key scripts read and the sentence people hear for each reason; a missing application name leaves a sentence
// that still reads well.
void TestTitleRules::reasonsSaid_data() {
    QTest::addColumn<Reason>("reason");
    QTest::addColumn<QString>("matched");
    QTest::addColumn<QString>("appName");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("sentence");
    const QString chromium = QStringLiteral("Chromium");
    // Each row gives the key a script reads and the sentence shown; the distraction sentence names
    // the phrase and, when known, the application.
    QTest::newRow("distraction") << Reason::distraction << "YouTube" << chromium << "distraction"
                                 << "Off task: YouTube in Chromium";
    // Without an application name, the " in Chromium" part is dropped.
    QTest::newRow("distraction, no name") << Reason::distraction << "YouTube" << QString() << "distraction"
                                          << "Off task: YouTube";
    QTest::newRow("task word") << Reason::taskWord << "thesis" << chromium << "task-word"
                               << "On task: title contains 'thesis'";
    QTest::newRow("picked") << Reason::picked << "" << chromium << "picked"
                            << "On task: Chromium is one of your windows";
    QTest::newRow("other window") << Reason::otherWindow << "" << chromium << "other-window"
                                  << "Off task: Chromium is not one of your windows";
    // Without an application name, the sentence drops the name and still reads whole.
    QTest::newRow("other window, no name") << Reason::otherWindow << "" << QString() << "other-window"
                                           << "Off task: not one of your windows";
    QTest::newRow("own window") << Reason::ownWindow << "" << QString() << "own-window"
                                << "On task: Pestrel is in front";
    QTest::newRow("nothing picked") << Reason::nothingPicked << "" << QString() << "nothing-picked"
                                    << "On task: no window is picked";
    // The no-event reason uses the key "not-watching" and a sentence with no detail.
    QTest::newRow("no event yet") << Reason::noEvent << "" << QString() << "not-watching"
                                  << "On task";
}

void TestTitleRules::reasonsSaid() {
    QFETCH(Reason, reason);
    QFETCH(QString, matched);
    QFETCH(QString, appName);
    // onTask is derived from the reason exactly as in rule(): only distraction and other window
    // are off task.
    const bool onTask = reason != Reason::distraction && reason != Reason::otherWindow;
    // QTEST compares against the row's "key" column by name.
    QTEST(QString::fromLatin1(reasonKey(reason)), "key");
    // The verdict is built from onTask, the reason and the matched phrase; the sentence depends on
    // it and on the application name.
    QTEST(describeVerdict({onTask, reason, matched.toStdString()}, appName), "sentence");
}

// Names made from application ids when the host gave none.
void TestTitleRules::appNamesFromIds() {
    // As these cases show, the name is the last dotted part of the id, capitalised, with a
    // trailing ".desktop" dropped first.
    QCOMPARE(appNameFromId(std::string("org.mozilla.firefox")), QStringLiteral("Firefox"));
    QCOMPARE(appNameFromId(std::string("chromium.desktop")), QStringLiteral("Chromium"));
    // No id gives a null name, which describeVerdict treats as a missing name.
    QCOMPARE(appNameFromId(std::nullopt), QString());
}

// No GUI is needed: only pure functions are tested here.
QTEST_GUILESS_MAIN(TestTitleRules)
#include "tst_title_rules.moc"
