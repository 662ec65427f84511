// The statistics page over a real store: the figures it states (to the eye and to assistive technology), the span
// switch, the update when a session completes while it is open, the history page's export and import, and
// pictures at the window's minimum and a large size (kept in PESTREL_SCREENSHOT_DIR when it names a folder).

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QToolButton>
#include <QtTest>
#include <nlohmann/json.hpp>

#include "support/screen_harness.h"
#include "toolkit/widgets/navigator.h"
#include "ui/history/file_chooser.h"
#include "ui/history/history_screen.h"
#include "ui/history/history_screen_loader.h"
#include "ui/history/stats_charts.h"
#include "ui/history/stats_screen.h"
#include "ui/style/fonts.h"
#include "ui/style/theme.h"

using namespace pestrel;
using namespace std::chrono_literals;
using test::Harness;

namespace {

const QDate kToday(2025, 3, 4);  // a Tuesday

SessionRecord rec(const std::string& id, const QString& completedAt, int score, int focusMinutes,
                  const std::string& name = "Deep work") {
    return SessionRecord{id, name, "", score, 1, std::int64_t(focusMinutes) * 60'000, completedAt.toStdString()};
}

// Three weeks of work: today twice (75 minutes), yesterday once, a gap, and older days; one unreadable date.
std::vector<SessionRecord> fixture() {
    std::vector<SessionRecord> records = {
        rec("1", "2025-03-04T09:10:00.000", 90, 50),  rec("2", "2025-03-04T14:45:00.000", 70, 25),
        rec("3", "2025-03-03T23:59:59.999", 64, 45),  rec("4", "2025-03-01T10:00:00.000", 88, 30),
        rec("5", "2025-02-28T00:00:00.000", 100, 20), rec("6", "yesterday", 50, 10),
    };
    for (int d = 6; d <= 20; ++d) {
        const QString date = kToday.addDays(-d).toString(Qt::ISODate);
        records.push_back(rec("o" + std::to_string(d), date + "T0" + QString::number(8 + d % 2) + ":30:00", 40 + 3 * d,
                              15 + 7 * (d % 5)));
    }
    return records;
}

void writeHistory(const QString& folder, const std::vector<SessionRecord>& records) {
    Json array = Json::array();
    for (const SessionRecord& r : records) array.push_back(r.toJson());
    QFile file(folder + "/sessions.json");
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray::fromStdString(array.dump()));
}

QString text(QWidget* root, const char* name) {
    auto* label = root->findChild<QLabel*>(name);
    return label ? label->text() : QStringLiteral("<missing %1>").arg(name);
}

// The app's look, as start-up sets it.
void applyAppLook() {
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QApplication::setPalette(Theme::palette());
    qApp->setStyleSheet(Theme::styleSheet());
    registerAppFonts(QStringLiteral(PESTREL_FONT_SOURCE_DIR));
}

// A store over a fresh folder holding `records`, and the statistics page over it, loaded.
struct Page {
    QTemporaryDir dir;
    test::FakeClock clock;
    std::unique_ptr<LocalStore> store;
    std::unique_ptr<StatsScreen> page;

    explicit Page(const std::vector<SessionRecord>& records) {
        writeHistory(dir.path(), records);
        store = std::make_unique<LocalStore>([folder = dir.path()] { return folder; });
        clock.setWallStart(QDateTime(kToday, QTime(12, 0)));
        page = std::make_unique<StatsScreen>(*store, clock);
        QSignalSpy loaded(page.get(), &StatsScreen::reloaded);
        page->resize(480, 720);
        page->show();
        QVERIFY(loaded.wait());
    }
};

}  // namespace

class TestStatsScreen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        applyAppLook();
    }
    void cleanup() { setFileChooser({}); }

    void statesTheFigures();
    void chartsStateEachFigure_data();
    void chartsStateEachFigure();
    void spanSwitch();
    void spanSwitchIsOneChoiceOfTwo();
    void glanceHeadingsOnOneLine_data();
    void glanceHeadingsOnOneLine();
    void updatesWhenASessionCompletes();
    void exportAndImportFromTheMenu();
    void pictures_data();
    void pictures();
};

void TestStatsScreen::statesTheFigures() {
    Page p(fixture());
    QWidget* page = p.page.get();
    QCOMPARE(text(page, "todayFocus"), "1 h 15 min");
    QCOMPARE(text(page, "todayDetail"), "2 sessions\n80% on task");
    QCOMPARE(page->findChild<QLabel*>("todayDetail")->accessibleName(), "Today: 2 sessions, average on-task score 80%");
    // en_US weeks start on Sunday the 2nd: Monday's and today's sessions.
    QCOMPARE(text(page, "weekFocus"), "2 h");
    QCOMPARE(text(page, "weekDetail"), "3 sessions\n75% on task");
    QCOMPARE(text(page, "currentStreak"), "2 days");  // Monday and today; Sunday the 2nd has none
    QCOMPARE(text(page, "longestStreak"), "15 days");
    QCOMPARE(page->findChild<QLabel*>("currentStreak")->accessibleName(), "Current streak: 2 days");
    QVERIFY(page->findChild<QLabel*>("statsNote")->isVisible());
    QCOMPARE(text(page, "statsNote"), "1 session has a completion time that cannot be read; it is not counted.");

    // An empty history: zeros and no note, nothing missing.
    Page empty({});
    QCOMPARE(text(empty.page.get(), "todayFocus"), "0 min");
    QCOMPARE(text(empty.page.get(), "weekDetail"), "No sessions");
    QCOMPARE(text(empty.page.get(), "longestStreak"), "0 days");
    QVERIFY(!empty.page->findChild<QLabel*>("statsNote")->isVisible());
    QCOMPARE(empty.page->scoreChart()->accessibleName(), "On-task score per session, last 14 days: no sessions");
}

void TestStatsScreen::chartsStateEachFigure_data() {
    QTest::addColumn<QString>("chart");
    QTest::addColumn<int>("children");
    QTest::addColumn<int>("index");  // a child to read; -1 for the last
    QTest::addColumn<QString>("name");
    QTest::newRow("daily: summary") << "dailyFocusChart" << 14 << -2
                                    << "Focus minutes per day, last 14 days: 402 minutes in total";
    QTest::newRow("daily: today") << "dailyFocusChart" << 14 << -1 << "Tuesday, March 4: 75 minutes in 2 sessions";
    QTest::newRow("daily: over midnight")
        << "dailyFocusChart" << 14 << 12 << "Monday, March 3: 45 minutes in 1 session";
    QTest::newRow("daily: no focus") << "dailyFocusChart" << 14 << 11 << "Sunday, March 2: 0 minutes";
    QTest::newRow("score: summary")
        << "scoreTrendChart" << 13 << -2
        << "On-task score per session, last 14 days: 13 sessions, from 58% to 100%, latest 70%, 5-session average 82%";
    QTest::newRow("score: latest") << "scoreTrendChart" << 13 << -1 << "March 4, 14:45: 70%, average 82%";
    QTest::newRow("heat map: summary") << "endingsHeatMap" << 168 << -2
                                       << "When sessions end, by weekday and hour: 20 sessions, most on "
                                          "Tuesday from 09:00 (2 sessions)";
    // Rows start on Sunday (en_US): Tuesday is the third row.
    QTest::newRow("heat map: Tuesday 14:00")
        << "endingsHeatMap" << 168 << 2 * 24 + 14 << "Tuesday 14:00 to 15:00: 1 session";
    QTest::newRow("heat map: Monday 23:00")
        << "endingsHeatMap" << 168 << 1 * 24 + 23 << "Monday 23:00 to 00:00: 1 session";
}

void TestStatsScreen::chartsStateEachFigure() {
    QFETCH(QString, chart);
    QFETCH(int, children);
    QFETCH(int, index);
    QFETCH(QString, name);
    Page p(fixture());
    auto* widget = p.page->findChild<ChartWidget*>(chart);
    QVERIFY(widget);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(iface);
    QCOMPARE(iface->role(), QAccessible::Chart);
    QCOMPARE(iface->childCount(), children);
    if (index == -2) {
        QCOMPARE(iface->text(QAccessible::Name), name);
        return;
    }
    QAccessibleInterface* child = iface->child(index == -1 ? children - 1 : index);
    QVERIFY(child && child->isValid());
    QCOMPARE(child->text(QAccessible::Name), name);
    QCOMPARE(child->parent(), iface);
    QCOMPARE(iface->indexOfChild(child), index == -1 ? children - 1 : index);
    // The part is where it is drawn, inside the chart, and found there.
    const QRect chartRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    QVERIFY(chartRect.contains(child->rect()));
    QCOMPARE(iface->childAt(child->rect().center().x(), child->rect().center().y()), child);
}

void TestStatsScreen::spanSwitch() {
    Page p(fixture());
    QCOMPARE(p.page->dailyChart()->days().size(), std::size_t{14});
    // Switched as assistive technology does it: toggled, without a click.
    p.page->findChild<QAbstractButton*>("span30")->toggle();
    QCOMPARE(p.page->spanDays(), 30);
    QCOMPARE(p.page->dailyChart()->days().size(), std::size_t{30});
    QCOMPARE(p.page->dailyChart()->days().front().date, kToday.addDays(-29));
    QCOMPARE(p.page->scoreChart()->points().size(), std::size_t{20});
    QCOMPARE(QAccessible::queryAccessibleInterface(p.page->dailyChart())->childCount(), 30);
    QVERIFY(!p.page->findChild<QAbstractButton*>("span14")->isChecked());
    p.page->findChild<QAbstractButton*>("span14")->click();
    QCOMPARE(p.page->dailyChart()->days().size(), std::size_t{14});
}

// Assistive technology hears one choice of two, named as a whole, not two check boxes: two radio buttons in a
// named group, and checking one releases the other.
void TestStatsScreen::spanSwitchIsOneChoiceOfTwo() {
    Page p({});
    auto* span14 = p.page->findChild<QAbstractButton*>("span14");
    auto* span30 = p.page->findChild<QAbstractButton*>("span30");
    QAccessibleInterface* first = QAccessible::queryAccessibleInterface(span14);
    QAccessibleInterface* second = QAccessible::queryAccessibleInterface(span30);
    QVERIFY(first && second);
    QCOMPARE(first->role(), QAccessible::RadioButton);
    QCOMPARE(second->role(), QAccessible::RadioButton);
    QCOMPARE(first->text(QAccessible::Name), "Last 14 days");
    QVERIFY(first->state().checked && !second->state().checked);
    QAccessibleInterface* group = first->parent();
    QVERIFY(group && group == second->parent());
    QCOMPARE(group->role(), QAccessible::Grouping);
    QCOMPARE(group->text(QAccessible::Name), "Days shown");
    // The arrow keys move the choice within the group, as radio buttons do.
    span14->setFocus();
    QTest::keyClick(span14, Qt::Key_Right);
    QVERIFY(span30->isChecked() && !span14->isChecked());
    QCOMPARE(p.page->spanDays(), 30);
}

// "TODAY" and "THIS WEEK" sit on one line when one card has more lines under its heading than the other.
void TestStatsScreen::glanceHeadingsOnOneLine_data() {
    QTest::addColumn<int>("width");
    QTest::newRow("minimum") << 400;
    QTest::newRow("wide") << 900;
}

void TestStatsScreen::glanceHeadingsOnOneLine() {
    QFETCH(int, width);
    // Nothing today; yesterday, in this week, a session with a score: two lines under "THIS WEEK", one under "TODAY".
    Page p({rec("1", "2025-03-03T09:10:00.000", 90, 50)});
    p.page->resize(width, 720);
    QCOMPARE(text(p.page.get(), "todayDetail"), "No sessions");
    QCOMPARE(text(p.page.get(), "weekDetail"), "1 session\n90% on task");
    QLabel* today = nullptr;
    QLabel* week = nullptr;
    for (QLabel* label : p.page->findChildren<QLabel*>()) {
        if (label->text() == "TODAY") today = label;
        if (label->text() == "THIS WEEK") week = label;
    }
    QVERIFY(today && week);
    QApplication::processEvents();
    const QRect todayText(today->mapTo(p.page.get(), today->contentsRect().topLeft()), today->sizeHint());
    const QRect weekText(week->mapTo(p.page.get(), week->contentsRect().topLeft()), week->sizeHint());
    QCOMPARE(today->mapTo(p.page.get(), QPoint(0, 0)).y(), week->mapTo(p.page.get(), QPoint(0, 0)).y());
    QCOMPARE(today->height(), week->height());
    QCOMPARE(todayText.y(), weekText.y());
}

void TestStatsScreen::updatesWhenASessionCompletes() {
    SessionControllerArgs args;
    args.savedTimers = {SavedTimerEntry{test::window("Morning", 60s), {}}};
    Harness h(args);
    Navigator navigator;
    auto* home = new QWidget;
    navigator.setHome(home);
    navigator.resize(480, 720);
    navigator.show();
    h.controller->attach(home);
    h.controller->openHistory();
    auto* loader = qobject_cast<HistoryScreenLoader*>(navigator.top());
    QVERIFY(loader);
    loader->findChild<QToolButton*>("statsButton")->click();
    auto* stats = qobject_cast<StatsScreen*>(navigator.top());
    QVERIFY(stats);
    QTRY_COMPARE(stats->stats().readable, 0);

    QSignalSpy reloaded(stats, &StatsScreen::reloaded);
    h.controller->startSession();
    while (h.controller->engineState() == EngineState::runningFocus) h.run(200ms);
    QTRY_VERIFY(h.dialog("Session complete"));
    QTRY_COMPARE(stats->stats().readable, 1);
    QVERIFY(reloaded.count() >= 1);
    // Today is the app's clock's day, the day the session ended on it, whatever the computer's calendar says.
    QCOMPARE(stats->stats().todayFigures.sessions, 1);
    // The history page under it has the record too.
    QTRY_COMPARE(loader->records().size(), std::size_t{1});
    Harness::press(h.dialog("Session complete"), "Close");
}

void TestStatsScreen::exportAndImportFromTheMenu() {
    QTemporaryDir dir;
    writeHistory(dir.path(), {rec("1", "2025-03-04T09:10:00.000", 90, 50, "Tax, \"final\"")});
    LocalStore store([folder = dir.path()] { return folder; });
    HistoryScreenLoader loader(store, systemClock());
    loader.resize(480, 720);
    loader.show();
    QTRY_COMPARE(loader.records().size(), std::size_t{1});
    if (const QString shots = qEnvironmentVariable("PESTREL_SCREENSHOT_DIR"); !shots.isEmpty())
        QVERIFY(loader.grab().save(shots + "/history_top_bar.png"));
    QTemporaryDir files;
    QString answer;
    std::vector<FileRequest> asked;
    setFileChooser([&](QWidget*, const FileRequest& request, std::function<void(QString)> done) {
        asked.push_back(request);
        done(answer);
    });
    QSignalSpy finished(&loader, &HistoryScreenLoader::transferFinished);
    const auto trigger = [&](const char* action) {
        auto* a = loader.findChild<QAction*>(action);
        QVERIFY(a);
        a->trigger();
    };

    // Cancelling the dialog does nothing.
    answer.clear();
    trigger("exportCsvAction");
    QCOMPARE(asked.back().kind, FileRequest::Kind::save);
    QVERIFY(asked.back().suggestedName.endsWith(".csv"));
    QTest::qWait(50);
    QCOMPARE(finished.count(), 0);

    answer = files.filePath("mine.csv");
    trigger("exportCsvAction");
    QVERIFY(finished.wait());
    QCOMPARE(finished.last().at(0).toBool(), true);
    QFile csv(answer);
    QVERIFY(csv.open(QIODevice::ReadOnly));
    QVERIFY(csv.readAll().contains("\"Tax, \"\"final\"\"\""));
    Harness::press(qobject_cast<ModalDialog*>(loader.findChild<ModalDialog*>("transferDialog")), "OK");

    // Import: one new record, one already present, one unreadable.
    answer = files.filePath("import.json");
    QFile in(answer);
    QVERIFY(in.open(QIODevice::WriteOnly));
    in.write(QByteArray::fromStdString("[" + rec("1", "2025-03-04T09:10:00.000", 90, 50).toJson().dump() + "," +
                                       rec("2", "2025-03-05T10:00:00.000", 77, 20, "Imported").toJson().dump() +
                                       ",{\"id\":3}]"));
    in.close();
    trigger("importAction");
    QCOMPARE(asked.back().kind, FileRequest::Kind::open);
    QVERIFY(finished.wait());
    QCOMPARE(finished.last().at(1).toString(), "1 session added, 1 was already in your history, 1 could not be read.");
    QTRY_COMPARE(loader.records().size(), std::size_t{2});
    QTRY_COMPARE(loader.screen()->rowKeys().size(), 2);

    // A damaged file is refused and the history stays as it was.
    QVERIFY(in.open(QIODevice::WriteOnly | QIODevice::Truncate));
    in.write("[{\"id\":\"9\",");
    in.close();
    QFile history(dir.filePath("sessions.json"));
    QVERIFY(history.open(QIODevice::ReadOnly));
    const QByteArray before = history.readAll();
    history.close();
    trigger("importAction");
    QVERIFY(finished.wait());
    QCOMPARE(finished.last().at(0).toBool(), false);
    QVERIFY(finished.last().at(1).toString().endsWith("Your history was not changed."));
    QVERIFY(history.open(QIODevice::ReadOnly));
    QCOMPARE(history.readAll(), before);
}

void TestStatsScreen::pictures_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("minimum") << QSize(400, 560);
    QTest::newRow("large") << QSize(1280, 900);
}

void TestStatsScreen::pictures() {
    QFETCH(QSize, size);
    Page p(fixture());
    p.page->resize(size);
    // The window manager answers the resize of a shown window in its own time (and may first echo the old size):
    // wait until the page has the size asked for and the column has followed the viewport.
    QTRY_COMPARE(p.page->size(), size);
    auto* scroll = p.page->findChild<QScrollArea*>();
    QTRY_COMPARE(scroll->widget()->width(), scroll->viewport()->width());
    QCOMPARE(p.page->size(), size);
    // Everything fits the width: the column is no wider than what shows of it, so nothing is cut off at the side.
    QVERIFY(scroll->widget()->minimumSizeHint().width() <= scroll->viewport()->width());
    for (ChartWidget* chart : p.page->findChildren<ChartWidget*>()) {
        QVERIFY(chart->width() >= 240);
        // Every bar, point and cell is drawn inside its chart.
        for (const ChartWidget::Part& part : chart->parts())
            QVERIFY2(QRectF(chart->rect()).contains(part.rect), qPrintable(part.name));
        QVERIFY(chart->mapTo(p.page.get(), QPoint(chart->width(), 0)).x() <= size.width());
    }
    const QString dir = qEnvironmentVariable("PESTREL_SCREENSHOT_DIR");
    if (dir.isEmpty()) return;
    const QString name = QStringLiteral("%1/stats_%2x%3").arg(dir).arg(size.width()).arg(size.height());
    QVERIFY(p.page->grab().save(name + ".png"));
    // The whole scrolling column, for a look at what lies below the fold.
    QVERIFY(scroll->widget()->grab().save(name + "_full.png"));
    p.page->setSpanDays(30);
    QApplication::processEvents();
    QVERIFY(scroll->widget()->grab().save(name + "_30days.png"));
}

QTEST_MAIN(TestStatsScreen)
#include "tst_stats_screen.moc"
