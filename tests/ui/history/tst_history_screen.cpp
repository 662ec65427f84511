// The history page over a real store: fixture history files, the two orders, editing in place, swipe-to-delete
// with its confirmation, and the way in from the completion dialog.

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>
#include <nlohmann/json.hpp>

#include "support/damaged_files.h"
#include "support/screen_harness.h"
#include "toolkit/widgets/navigator.h"
#include "toolkit/widgets/swipe_to_dismiss.h"
#include "ui/history/history_rows.h"
#include "ui/history/history_screen.h"
#include "ui/history/history_screen_loader.h"
#include "ui/style/display_text.h"

using namespace pestrel;
using namespace std::chrono_literals;
using test::Harness;

namespace {

// One history record as the fixture writer takes it; a record that sets no name is called "Focus",
// which is why the delete dialog below quotes "Focus" and a recent row's accessible name starts
// with it.
struct Fixture {
    std::string id;
    int score;
    // Written as given, unchecked: the "yesterday" row in listsTopTenThenRecent shows that a
    // string which cannot be read as a date keeps its record off the page.
    std::string completedAt;
    std::string name = "Focus";
    std::string label = "";
};

// n records "r1".."rn": r<i> completed on day i of March 2025 with score 100 - 5i, so the best scores are the
// oldest sessions and the leaderboard order differs from the order of completion.
std::vector<Fixture> numbered(int n) {
    std::vector<Fixture> out;
    for (int i = 1; i <= n; ++i) {
        // The day is padded to two digits, so i = 3 gives "2025-03-03T10:00:00.000"; the score
        // falls by five per day, so r1 has 95, r10 has 50 and r15 has 25.
        out.push_back({"r" + std::to_string(i), 100 - 5 * i,
                       QStringLiteral("2025-03-%1T10:00:00.000").arg(i, 2, 10, QChar('0')).toStdString()});
    }
    return out;
}

// Writes the records as one JSON array into sessions.json under `folder`, the file the store in
// Page is pointed at.
void writeHistory(const QString& folder, const std::vector<Fixture>& records) {
    Json array = Json::array();
    for (const Fixture& f : records) {
        // Each record gets the same two middle fields; 60000 sits where the statistics test's
        // helper puts focus minutes times 60'000, so every fixture here counts as one minute of
        // focus.
        SessionRecord r{f.id, f.name, f.label, f.score, 1, 60000, f.completedAt};
        array.push_back(r.toJson());
    }
    QFile file(folder + "/sessions.json");
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The QFile closes when it leaves scope at the end of this function, so the bytes are on disk
    // before the Page constructor builds the store over the folder.
    file.write(QByteArray::fromStdString(array.dump()));
}

// Reads the file back through the store and blocks on the result, so a test can check what was
// written to disk rather than what the screen shows.
std::vector<SessionRecord> readHistory(LocalStore& store) {
    auto f = store.loadSessions();
    f.waitForFinished();
    return f.result();
}

// A loader over a fresh folder holding `records`, loaded.
struct Page {
    // Declared first, so the folder is created before the store needs it and removed only after
    // the loader and the store are destroyed.
    QTemporaryDir dir;
    std::unique_ptr<LocalStore> store;
    // Declared after `store`, so it is destroyed first, while the store it was built over still
    // exists.
    std::unique_ptr<HistoryScreenLoader> loader;

    explicit Page(const std::vector<Fixture>& records) {
        writeHistory(dir.path(), records);
        const QString folder = dir.path();
        // The lambda holds its own copy of the path, so the store keeps finding the folder however
        // long it calls it.
        store = std::make_unique<LocalStore>([folder] { return folder; });
        loader = std::make_unique<HistoryScreenLoader>(*store, systemClock());
        // The first load's result arrives through the event loop, so the spy is in place before it.
        QSignalSpy loaded(loader.get(), &HistoryScreenLoader::reloaded);
        loader->resize(600, 900);
        loader->show();
        // count() == 1 accepts a load that already signalled while show() ran; otherwise wait()
        // spins the event loop until the signal comes, and fails after QSignalSpy's default five
        // seconds.
        QVERIFY(loaded.count() == 1 || loaded.wait());
    }
    // Assumes the first load has finished, as the constructor has checked, so that the loader has
    // a screen to return.
    HistoryScreen& screen() { return *loader->screen(); }
    // Runs `action` and waits for the reload it causes.
    template <typename F>
    void andReload(F action) {
        // wait() only counts signals that arrive after it starts, so the helper relies on the
        // reload reaching the spy through the event loop after `action` returns.
        QSignalSpy loaded(loader.get(), &HistoryScreenLoader::reloaded);
        action();
        QVERIFY(loaded.wait());
    }
    template <typename Row>
    Row* card(const QString& key) {
        SwipeToDismiss* row = screen().row(key);
        return row ? qobject_cast<Row*>(row->child()) : nullptr;
    }
};

// Drags `row` to the left by `dx` pixels with real mouse events on its child; the pointer moves on the screen
// and the row moves under it.
void swipe(SwipeToDismiss* row, int dx) {
    QWidget* target = row->child();
    // The press lands 10 px inside the right edge, halfway down, in global coordinates, so the
    // same screen point can be mapped again after the row moves.
    const QPoint start = target->mapToGlobal(QPoint(target->width() - 10, target->height() / 2));
    auto send = [&](QEvent::Type type, QPoint global, Qt::MouseButton button, Qt::MouseButtons buttons) {
        // The local position is recomputed from the global point on each event: as the row slides,
        // the same screen point falls further into the child, as with a real pointer.
        QMouseEvent event(type, target->mapFromGlobal(global), global, button, buttons, Qt::NoModifier);
        // sendEvent delivers at once, without the window system, so the drag does not depend on
        // where the window sits on screen.
        QCoreApplication::sendEvent(target, &event);
    };
    send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    // Four moves of a quarter each; for dx = 360 the pointer steps 90, 180, 270 and 360 px left. A
    // negative dx drags to the right.
    for (int step = 1; step <= 4; ++step) {
        send(QEvent::MouseMove, start - QPoint(dx * step / 4, 0), Qt::NoButton, Qt::LeftButton);
    }
    send(QEvent::MouseButtonRelease, start - QPoint(dx, 0), Qt::LeftButton, Qt::NoButton);
}

}  // namespace

// QtTest runs each private slot as a test function; a slot named X_data fills the table of rows
// that X is run once for.
class TestHistoryScreen : public QObject {
    Q_OBJECT
private slots:
    void listsTopTenThenRecent_data();
    void listsTopTenThenRecent();
    void savingAFieldAsksOnlyForARealChange_data();
    void savingAFieldAsksOnlyForARealChange();
    void renameAndRelabelReachTheFile();
    void editInProgressSurvivesAReload();
    void swipeAsksBeforeDeleting_data();
    void swipeAsksBeforeDeleting();
    void deleteKeyAsksToo_data();
    void deleteKeyAsksToo();
    void figuresAreTabular();
    void viewHistoryShowsTheNewRecord();
    void damagedHistoryOpensAndStillRecords_data();
    void damagedHistoryOpensAndStillRecords();
    void longNamesAreShortenedNeverCut();
    void formatDate();
};

void TestHistoryScreen::listsTopTenThenRecent_data() {
    QTest::addColumn<std::vector<Fixture>>("records");
    // The keys are written with short prefixes, and listsTopTenThenRecent shortens the real keys
    // to match before comparing.
    QTest::addColumn<QString>("expected");  // row keys in order, "lb-" and "re-" for the two parts

    QTest::newRow("no sessions") << std::vector<Fixture>{} << "";
    // Seven records all fit in the top ten, so there is no recent part, and r1, with the highest
    // score of 95, comes first.
    QTest::newRow("seven") << numbered(7) << "lb-r1 lb-r2 lb-r3 lb-r4 lb-r5 lb-r6 lb-r7";
    // The top ten are r1..r10 (scores 95 down to 50); the other five are listed newest first, r15
    // down to r11.
    QTest::newRow("fifteen")
        << numbered(15)
        << "lb-r1 lb-r2 lb-r3 lb-r4 lb-r5 lb-r6 lb-r7 lb-r8 lb-r9 lb-r10 re-r15 re-r14 re-r13 re-r12 re-r11";
    // Six records are outside the top ten, and only the five newest, r16..r12, are shown; r11 is
    // dropped.
    QTest::newRow("sixteen: the oldest outside the top ten is left out")
        << numbered(16)
        << "lb-r1 lb-r2 lb-r3 lb-r4 lb-r5 lb-r6 lb-r7 lb-r8 lb-r9 lb-r10 re-r16 re-r15 re-r14 re-r13 re-r12";
    // c leads on 90. a, b and d tie on 80 and rank by completion, latest first: b (2 March), then
    // d, which is half a second after a, so milliseconds break the tie.
    QTest::newRow("equal scores: the later ranks higher") << std::vector<Fixture>{{"a", 80, "2025-03-01T10:00:00.000"},
                                                                                  {"b", 80, "2025-03-02T09:00:00.000"},
                                                                                  {"c", 90, "2025-02-01T10:00:00.000"},
                                                                                  {"d", 80, "2025-03-01T10:00:00.500"}}
                                                          << "lb-c lb-b lb-d lb-a";
    // "bad" has the best score, 99, yet is absent; the two readable records still appear in score
    // order.
    QTest::newRow("a date that cannot be read hides only its record")
        << std::vector<Fixture>{{"a", 70, "2025-03-01T10:00:00.000"},
                                {"bad", 99, "yesterday"},
                                {"c", 60, "2025-03-02T10:00:00.000"}}
        << "lb-a lb-c";
}

void TestHistoryScreen::listsTopTenThenRecent() {
    QFETCH(std::vector<Fixture>, records);
    QFETCH(QString, expected);
    Page page(records);
    QString keys = page.screen().rowKeys().join(' ');
    // Each replace() acts on the whole joined string, turning "leaderboard-r1" into "lb-r1" and
    // "recent-r15" into "re-r15".
    keys.replace("leaderboard-", "lb-").replace("recent-", "re-");
    QCOMPARE(keys, expected);

    // Hidden labels stay in the widget tree, so a label only counts when it has the exact text and
    // isVisible().
    auto visibleText = [&](const QString& text) {
        for (QLabel* label : page.screen().findChildren<QLabel*>()) {
            if (label->text() == text && label->isVisible()) return true;
        }
        return false;
    };
    // The empty-history message is visible only when there are no rows, "Top 10" whenever there is
    // any row, and "Recent" only when the recent part has rows.
    const bool empty = expected.isEmpty();
    QCOMPARE(visibleText("No sessions yet \u2014 finish a focus session to get on the board."), empty);
    QCOMPARE(visibleText("Top 10"), !empty);
    QCOMPARE(visibleText("Recent"), expected.contains("re-"));
    // Ranks follow the leaderboard order.
    const QStringList keysList = page.screen().rowKeys();
    // Leaderboard keys come first in rowKeys(), so the loop stops at the first key that is not
    // one; position i expects the label "#" + (i + 1), so index 0 wants "#1".
    for (int i = 0; i < keysList.size() && keysList[i].startsWith("leaderboard-"); ++i) {
        auto* row = page.card<LeaderboardRow>(keysList[i]);
        QVERIFY(row);
        bool found = false;
        for (QLabel* label : row->findChildren<QLabel*>()) found |= label->text() == "#" + QString::number(i + 1);
        QVERIFY2(found, qPrintable(keysList[i]));
    }
}

void TestHistoryScreen::savingAFieldAsksOnlyForARealChange_data() {
    QTest::addColumn<bool>("name");  // the name field, else the label field
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("how");        // "enter", "check" or "outside"
    QTest::addColumn<QString>("requested");  // what the row asks for; "-" for nothing

    // The typed text is trimmed before it is compared or sent, so "  Essay v2 " is asked for as
    // "Essay v2".
    QTest::newRow("new name, trimmed") << true << "  Essay v2 "
                                       << "enter"
                                       << "Essay v2";
    QTest::newRow("name by check mark") << true << "Deep work"
                                        << "check"
                                        << "Deep work";
    QTest::newRow("name by a tap outside") << true << "Deep work"
                                           << "outside"
                                           << "Deep work";
    // A name that trims to nothing is refused: the edit closes and no rename is asked for.
    QTest::newRow("blank name is refused") << true << "   "
                                           << "enter"
                                           << "-";
    // "Essay" is the row's current name, so saving it asks for nothing.
    QTest::newRow("same name writes nothing") << true << "Essay"
                                              << "enter"
                                              << "-";
    // Unlike a name, a label may be empty: clearing it asks for a relabel to "".
    QTest::newRow("cleared label is stored empty") << false << ""
                                                   << "enter"
                                                   << "";
    QTest::newRow("label by a tap outside") << false << " later "
                                            << "outside"
                                            << "later";
    // "draft" is the current label, so the check mark closes the edit without asking.
    QTest::newRow("same label writes nothing") << false << "draft"
                                               << "check"
                                               << "-";
}

void TestHistoryScreen::savingAFieldAsksOnlyForARealChange() {
    QFETCH(bool, name);
    QFETCH(QString, typed);
    QFETCH(QString, how);
    QFETCH(QString, requested);
    QStringList asked;
    HistoryActions actions;
    // Each callback appends "id field value", for example "r1 name Essay v2", so both the field
    // and the value can be compared in one list.
    actions.onRename = [&](const std::string& id, const std::string& v) {
        asked << QString::fromStdString(id + " name " + v);
    };
    actions.onRelabel = [&](const std::string& id, const std::string& v) {
        asked << QString::fromStdString(id + " label " + v);
    };
    QWidget window;
    // The label fills the top 40 px and the row starts at y = 50, so a click on the label lands
    // outside the row being edited.
    auto* outsideTarget = new QLabel("elsewhere", &window);
    outsideTarget->setGeometry(0, 0, 600, 40);
    auto* row = new LeaderboardRow(1, {"r1", "Essay", "draft", 90, {}}, actions, &window);
    row->setGeometry(0, 50, 600, 80);
    window.resize(600, 200);
    window.show();
    // Clicks and key presses are only delivered once the window has been shown on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QTest::mouseClick(name ? static_cast<QWidget*>(row->nameButton()) : row->labelButton(), Qt::LeftButton);
    QVERIFY(name ? row->editingName() : row->editingLabel());
    QLineEdit* field = name ? row->nameField() : row->labelField();
    QCOMPARE(field->text(), name ? QStringLiteral("Essay") : QStringLiteral("draft"));
    // setText puts the value in without key presses, so nothing can commit the edit before the
    // chosen way of saving.
    field->setText(typed);
    if (how == "enter") {
        QTest::keyClick(field, Qt::Key_Return);
    } else if (how == "check") {
        // The check mark is found by its object name "saveEdit" among the children of the field's
        // parent.
        QTest::mouseClick(field->parentWidget()->findChild<QToolButton*>("saveEdit"), Qt::LeftButton);
    } else {
        QTest::mouseClick(outsideTarget, Qt::LeftButton);
    }
    QVERIFY(!row->editingName() && !row->editingLabel());
    // For the name row "new name, trimmed" this builds {"r1 name Essay v2"}; "-" builds an empty
    // list, meaning no callback may run.
    const QStringList expected = requested == "-"
                                     ? QStringList{}
                                     : QStringList{QStringLiteral("r1 %1 %2").arg(name ? "name" : "label", requested)};
    QCOMPARE(asked, expected);
    // Until the reload the row shows what the record says.
    QCOMPARE(row->nameButton()->text(), QStringLiteral("Essay"));
}

void TestHistoryScreen::renameAndRelabelReachTheFile() {
    // Only record a sets a name and a label; b keeps the default name "Focus" and an empty label.
    Page page({{"a", 80, "2025-03-01T10:00:00.000", "Essay", "draft"}, {"b", 70, "2025-03-02T10:00:00.000"}});
    // Each change waits for its own reload, so the relabel starts only after the rename has been
    // written and the page redrawn.
    page.andReload([&] { page.loader->rename("a", "Thesis"); });
    page.andReload([&] { page.loader->relabel("a", ""); });
    auto records = readHistory(*page.store);
    QCOMPARE(records.size(), std::size_t{2});
    // Index 0 is a because writeHistory wrote a first and the assertions expect that order to be
    // kept.
    QCOMPARE(records[0].name, std::string("Thesis"));
    QCOMPARE(records[0].label, std::string(""));
    QCOMPARE(page.card<LeaderboardRow>("leaderboard-a")->nameButton()->text(), QStringLiteral("Thesis"));
    // With the label cleared, the button's accessible name ends with nothing after "currently ".
    QCOMPARE(page.card<LeaderboardRow>("leaderboard-a")->labelButton()->accessibleName(),
             QStringLiteral("Edit label, currently "));

    // A record that went away in the meantime: nothing changes, the page still reloads.
    QFile file(page.dir.path() + "/sessions.json");
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file's bytes are kept so that a rename of an unknown id can be shown to leave them
    // exactly as they were.
    const QByteArray before = file.readAll();
    file.close();
    page.andReload([&] { page.loader->rename("gone", "Ghost"); });
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
}

void TestHistoryScreen::editInProgressSurvivesAReload() {
    Page page(numbered(3));
    // With three records, r3 is in the top ten, so its card is a LeaderboardRow.
    auto* row = page.card<LeaderboardRow>("leaderboard-r3");
    QTest::mouseClick(row->nameButton(), Qt::LeftButton);
    row->nameField()->setText("half typed");
    // Another record's rename reloads the page; the same record in the same part keeps its row and edit.
    page.andReload([&] { page.loader->rename("r1", "Renamed"); });
    // The same pointer means the reload kept this widget instead of building a new one, which is
    // how the half-typed text and open editor survive.
    QCOMPARE(page.card<LeaderboardRow>("leaderboard-r3"), row);
    QVERIFY(row->editingName());
    QCOMPARE(row->nameField()->text(), QStringLiteral("half typed"));
    QCOMPARE(page.card<LeaderboardRow>("leaderboard-r1")->nameButton()->text(), QStringLiteral("Renamed"));
}

void TestHistoryScreen::swipeAsksBeforeDeleting_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("share");       // swipe length in percent of the row width
    QTest::addColumn<QString>("answer");  // the button pressed, or "-" when no dialog should open
    QTest::addColumn<bool>("deleted");

    QTest::newRow("leaderboard row, delete") << "leaderboard-r2" << 60 << "Delete" << true;
    QTest::newRow("leaderboard row, cancel") << "leaderboard-r2" << 60 << "Cancel" << false;
    // Of twelve records, r11 and r12 fall outside the top ten, so r12 has a row in the recent
    // part.
    QTest::newRow("recent row, delete") << "recent-r12" << 60 << "Delete" << true;
    QTest::newRow("short swipe slides back") << "leaderboard-r2" << 15 << "-" << false;
    // A negative share makes swipe() drag to the right.
    QTest::newRow("a swipe to the right does nothing") << "leaderboard-r2" << -60 << "-" << false;
}

void TestHistoryScreen::swipeAsksBeforeDeleting() {
    QFETCH(QString, key);
    QFETCH(int, share);
    QFETCH(QString, answer);
    QFETCH(bool, deleted);
    Page page(numbered(12));
    SwipeToDismiss* row = page.screen().row(key);
    QVERIFY(row);
    // section('-', 1) keeps the text after the first dash: "recent-r12" gives "r12".
    const std::string id = key.section('-', 1).toStdString();
    // The length is a share of the row's width: a 580 px row and 60 give a 348 px drag, 15 gives
    // 87.
    swipe(row, row->width() * share / 100);
    if (answer == "-") {
        // Time for the row to slide back before checking that no dialog opened and that the offset
        // is 0 again.
        QTest::qWait(400);
        QVERIFY(!test::openDialog("Delete session?"));
        QCOMPARE(row->offset(), 0);
        return;
    }
    // QTRY_VERIFY polls while events run, since the dialog may open after the release is handled.
    QTRY_VERIFY(test::openDialog("Delete session?"));
    ModalDialog* dialog = test::openDialog("Delete session?");
    QCOMPARE(dialog->findChild<QLabel*>("dialogMessage")->text(),
             QStringLiteral("This removes \"Focus\" from your history."));
    if (deleted) {
        // The spy must exist before the press, because pressing Delete starts the write and the
        // reload.
        QSignalSpy loaded(page.loader.get(), &HistoryScreenLoader::reloaded);
        Harness::press(dialog, answer);
        // The row leaves the screen as soon as Delete is pressed, before the reload that follows
        // the write.
        QVERIFY(!page.screen().rowKeys().contains(key));  // gone from the screen at once
        QVERIFY(loaded.wait());
    } else {
        Harness::press(dialog, answer);
        // After Cancel the row returns to offset 0, which may happen over several events, hence
        // the polling compare.
        QTRY_COMPARE(row->offset(), 0);
    }
    const auto records = readHistory(*page.store);
    // Checked in the file itself: the id is present exactly when the answer was not Delete.
    const bool inFile = std::any_of(records.begin(), records.end(), [&](const SessionRecord& r) { return r.id == id; });
    QCOMPARE(inFile, !deleted);
    QCOMPARE(records.size(), std::size_t(deleted ? 11 : 12));
    const bool onScreen = std::any_of(page.screen().entries().begin(), page.screen().entries().end(),
                                      [&](const SessionEntry& e) { return e.id == id; });
    QCOMPARE(onScreen, !deleted);
}

void TestHistoryScreen::viewHistoryShowsTheNewRecord() {
    SessionControllerArgs args;
    // A single saved timer, "Morning", lasting 60 s, which startSession() then runs.
    args.savedTimers = {SavedTimerEntry{test::window("Morning", 60s), {}}};
    Harness h(args);
    Navigator navigator;
    auto* home = new QWidget;
    navigator.setHome(home);
    navigator.resize(600, 800);
    navigator.show();
    h.controller->attach(home);
    h.controller->startSession();
    while (h.controller->engineState() == EngineState::runningFocus) h.run(200ms);
    QTRY_VERIFY(h.dialog("Session complete"));
    // Drops what was logged so far, so the check for "alarm stop" only sees what pressing "View
    // History" caused.
    h.log.take();
    Harness::press(h.dialog("Session complete"), "View History");
    QVERIFY(h.log.lines.contains("alarm stop"));
    QCOMPARE(h.controller->engineState(), EngineState::ready);
    QCOMPARE(navigator.depth(), 1);
    auto* loader = qobject_cast<HistoryScreenLoader*>(navigator.top());
    QVERIFY(loader);
    const std::string id = h.sessions().at(0).id;
    // The one finished session is the only record, so the history shows just its leaderboard row.
    QTRY_COMPARE(loader->screen()->rowKeys(), QStringList{"leaderboard-" + QString::fromStdString(id)});

    // Leaving the page redraws the home screen.
    QSignalSpy changed(h.controller.get(), &SessionController::changed);
    QVERIFY(navigator.pop());
    // Popping the page emits changed exactly once.
    QCOMPARE(changed.count(), 1);
}

void TestHistoryScreen::damagedHistoryOpensAndStillRecords_data() {
    QTest::addColumn<QString>("kind");
    // One row per damage kind listed in test::kDamage.
    for (const QString& kind : test::kDamage) QTest::newRow(qPrintable(kind)) << kind;
}

void TestHistoryScreen::damagedHistoryOpensAndStillRecords() {
    QFETCH(QString, kind);
    // 256 << 20 is 268,435,456 bytes, that is 256 MiB, passed both when writing the damage and
    // when checking the kept copy.
    constexpr qint64 limit = qint64{256} << 20;
    QTemporaryDir dir;
    const QString folder = dir.path();
    // The returned bytes are what was written, compared later with the copy kept aside.
    const QByteArray damage = test::writeDamage(folder + "/sessions.json", kind, "array", limit);
    LocalStore store([folder] { return folder; });
    HistoryScreenLoader loader(store, systemClock());
    QSignalSpy loaded(&loader, &HistoryScreenLoader::reloaded);
    loader.resize(600, 900);
    loader.show();
    QVERIFY(loaded.count() == 1 || loaded.wait());
    // Whatever the damage, the page opens with no rows.
    QVERIFY(loader.screen()->rowKeys().isEmpty());

    // A session finished now is recorded, and what was there is kept aside.
    store.addSession(SessionRecord{"new", "Focus", "", 90, 1, 60000, "2025-03-04T10:00:00.000"}).waitForFinished();
    // reload() and the wait make the screen read the file again after the new session was added.
    loader.reload();
    QVERIFY(loaded.wait());
    QCOMPARE(loader.screen()->rowKeys(), QStringList{"leaderboard-new"});
    // Exactly one copy named sessions.json.damaged-* must exist beside the new file.
    const QStringList aside = QDir(folder).entryList({"sessions.json.damaged-*"}, QDir::AllEntries);
    QCOMPARE(aside.size(), 1);
    QVERIFY(test::keptAs(folder + "/" + aside.front(), damage, limit));
}

void TestHistoryScreen::longNamesAreShortenedNeverCut() {
    // A 5,000,000-character name, far longer than any display or tooltip limit.
    const std::string huge(5'000'000, 'N');
    // The emoji lies outside the Basic Multilingual Plane and takes two UTF-16 units in a QString.
    const std::string longLabel = std::string(300, 'L') + "\U0001F600";
    Page page({{"a", 90, "2025-03-01T10:00:00.000", huge, longLabel}, {"b", 80, "2025-03-02T10:00:00.000"}});
    auto* row = page.card<LeaderboardRow>("leaderboard-a");
    QVERIFY(row);
    for (TextButton* button : {row->nameButton(), row->labelButton()}) {
        // The shown text stays within kDisplayLimit and ends with an ellipsis (U+2026), marking
        // that it was shortened.
        QVERIFY(button->text().size() <= kDisplayLimit);
        QVERIFY(button->text().endsWith(QChar(0x2026)));
        // The tooltip stays within kToolTipLimit plus a margin of 16 characters.
        QVERIFY(button->toolTip().size() <= kToolTipLimit + 16);
    }
    // The whole 300-character label fits in the tooltip; for the name, at least the first 1000
    // characters are there.
    QVERIFY(row->labelButton()->toolTip().contains(QString(300, 'L')));
    QVERIFY(row->nameButton()->toolTip().contains(QString(1000, 'N')));
    // A short name is shown whole.
    QCOMPARE(page.card<LeaderboardRow>("leaderboard-b")->nameButton()->text(), QStringLiteral("Focus"));
    // A picture is saved only when the variable names a folder.
    if (const QByteArray shots = qgetenv("PESTREL_SCREENSHOT_DIR"); !shots.isEmpty())
        page.loader->grab().save(QString::fromLocal8Bit(shots) + "/history-long-names.png");

    // Editing the label leaves the stored name whole, and the field holds the whole label.
    row->labelButton()->click();
    QVERIFY(row->labelField());
    // The editor gets the full label, emoji included, not the shortened text on the button.
    QCOMPARE(row->labelField()->text(), QString::fromStdString(longLabel));
    page.andReload([&] { page.loader->relabel("a", "short"); });
    const auto records = readHistory(*page.store);
    // Relabelling leaves the 5,000,000-character name whole in the file.
    QCOMPARE(records.at(0).name.size(), huge.size());
    QCOMPARE(records.at(0).label, std::string("short"));
}

void TestHistoryScreen::formatDate() {
    // A time one millisecond before midnight still formats as its own day.
    QCOMPARE(pestrel::formatDate(*parseIsoLocal("2025-03-04T23:59:59.999")), QStringLiteral("2025-03-04"));
    // The year 987 is padded to four digits, "0987".
    QCOMPARE(pestrel::formatDate(*parseIsoLocal("0987-11-02T00:00:00")), QStringLiteral("0987-11-02"));
}

// Every row can be deleted from the keyboard: the Delete key on a focused recent row, or on a focused control of a
// leaderboard row, asks as a full swipe does.
void TestHistoryScreen::deleteKeyAsksToo_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("answer");
    QTest::newRow("recent row, delete") << "recent-r12"
                                        << "Delete";
    // For a leaderboard row the key goes to its name button, not to the row as a whole.
    QTest::newRow("leaderboard name, cancel") << "leaderboard-r2"
                                              << "Cancel";
}

void TestHistoryScreen::deleteKeyAsksToo() {
    QFETCH(QString, key);
    QFETCH(QString, answer);
    Page page(numbered(12));
    page.loader->activateWindow();
    // Key events and focus only work once the window is active.
    QVERIFY(QTest::qWaitForWindowActive(page.loader.get()));
    SwipeToDismiss* row = page.screen().row(key);
    QVERIFY(row);
    QWidget* target = key.startsWith("recent") ? row->child() : row->findChild<QWidget*>("nameButton");
    // The target has to accept Tab focus, or a keyboard user could not reach it to press Delete.
    QVERIFY(target->focusPolicy() & Qt::TabFocus);
    // r12's score is 100 - 5 * 12 = 40, and it completed on 12 March.
    if (key.startsWith("recent")) QVERIFY(target->accessibleName().startsWith("Focus, 40%, 2025-03-12"));
    target->setFocus(Qt::TabFocusReason);
    QTest::keyClick(target, Qt::Key_Delete);
    QTRY_VERIFY(test::openDialog("Delete session?"));
    ModalDialog* dialog = test::openDialog("Delete session?");
    if (answer == "Delete") {
        QSignalSpy loaded(page.loader.get(), &HistoryScreenLoader::reloaded);
        Harness::press(dialog, answer);
        QVERIFY(!page.screen().rowKeys().contains(key));
        QVERIFY(loaded.wait());
        QCOMPARE(readHistory(*page.store).size(), std::size_t{11});
    } else {
        Harness::press(dialog, answer);
        QVERIFY(page.screen().rowKeys().contains(key));
        // After Cancel, focus goes back to the control that had it before the dialog.
        QCOMPARE(QApplication::focusWidget(), target);
    }
}

// Rank, score and date give every digit the same width: a column of them lines up whatever the values.
void TestHistoryScreen::figuresAreTabular() {
    Page page(numbered(12));
    for (const char* name : {"scoreText", "dateText"}) {
        QSet<int> widths;
        QStringList texts;
        for (QLabel* label : page.screen().findChildren<QLabel*>(QString::fromLatin1(name))) {
            // Only labels on leaderboard cards count, so twelve records give ten of each kind.
            if (!qobject_cast<LeaderboardRow*>(label->parentWidget())) continue;
            widths.insert(label->sizeHint().width());
            texts << label->text();
        }
        QCOMPARE(texts.size(), 10);
        // The ten scores (95 down to 50) and the ten dates (1 to 10 March) differ only in their
        // digits, so a single width means every digit is drawn the same width.
        QCOMPARE(widths.size(), 1);
    }
}

// Builds main() for this test class; the .moc include supplies the code that Q_OBJECT needs.
QTEST_MAIN(TestHistoryScreen)
#include "tst_history_screen.moc"
