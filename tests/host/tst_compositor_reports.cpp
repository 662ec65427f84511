// The checks of what the KWin script and the GNOME Shell extension send, apart from the bus: what a report or an
// answer must look like to be taken, and the window tables they fill, up to their cap. (The desktops themselves are
// in tst_kwin_window_system and tst_gnome_shell_window_system.)

#include "host/wayland/gnome/shell_answers.h"
#include "host/wayland/kwin/kwin_reports.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace pestrel;

namespace {

QVariantList windowReport(const QVariant& pid, const QString& id = QStringLiteral("{a}"),
                          const QString& parent = QString()) {
    return {id, QStringLiteral("class"), QStringLiteral("caption"), pid, QString(), parent, false};
}

KWinReport kwinReport(const QString& member, const QVariantList& arguments) {
    const auto report = parseKWinReport(QStringLiteral("io.pestrel.Pestrel.KWinReports"), member, arguments);
    return report.value_or(KWinReport{});
}

QVariantList kwinWindow(const QString& id, const QString& caption, const QString& parent = QString()) {
    return {id, id.mid(1, 1), caption, 10, QString(), parent, false};
}

}  // namespace

class TestCompositorReports final : public QObject {
    Q_OBJECT
private slots:
    void kwinReportChecks_data();
    void kwinReportChecks();
    void kwinWindowsStopAtTheCap();
    void kwinFrontTitleChanges_data();
    void kwinFrontTitleChanges();
    void shellFocusChecks_data();
    void shellFocusChecks();
    void shellFocusTitleIsCut();
    void shellListRowsAreChecked();
    void shellIdsStayOneToOne();
};

void TestCompositorReports::kwinReportChecks_data() {
    QTest::addColumn<QString>("member");
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<int>("pid");  // -1: refused
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    QTest::newRow("pid as int") << "window" << windowReport(12) << 12;
    QTest::newRow("pid as whole double") << "window" << windowReport(12.0) << 12;
    QTest::newRow("pid as fraction") << "window" << windowReport(12.5) << -1;
    QTest::newRow("pid NaN") << "window" << windowReport(nan) << -1;
    QTest::newRow("pid infinite") << "window" << windowReport(infinity) << -1;
    QTest::newRow("pid far out of range") << "window" << windowReport(1e300) << -1;
    QTest::newRow("pid past int32") << "window" << windowReport(qlonglong(1) << 31) << -1;
    QTest::newRow("pid negative") << "window" << windowReport(-5) << -1;
    QTest::newRow("pid as text") << "window" << windowReport(QStringLiteral("12")) << -1;
    QTest::newRow("id too long") << "window" << windowReport(1, QString(129, QLatin1Char('x'))) << -1;
    QTest::newRow("id empty") << "window" << windowReport(1, QString()) << -1;
    QTest::newRow("parent too long") << "window"
                                     << windowReport(1, QStringLiteral("{a}"), QString(129, QLatin1Char('x'))) << -1;
    QTest::newRow("too few arguments") << "window" << QVariantList{QStringLiteral("{a}"), QStringLiteral("c")} << -1;
    QTest::newRow("activated by number") << "activated" << QVariantList{42} << -1;
    QTest::newRow("activated nothing") << "activated" << QVariantList{QString()} << 0;
    QTest::newRow("reset with arguments") << "reset" << QVariantList{true} << -1;
    QTest::newRow("unknown member") << "unknown" << QVariantList{} << -1;
}

// A window report's pid comes as whatever number type KWin's script engine made of it; anything that is not a whole
// number of a process is refused, never cast (a NaN or a huge double has no integer value).
void TestCompositorReports::kwinReportChecks() {
    QFETCH(QString, member);
    QFETCH(QVariantList, arguments);
    QFETCH(int, pid);
    const auto report = parseKWinReport(QStringLiteral("io.pestrel.Pestrel.KWinReports"), member, arguments);
    QCOMPARE(report.has_value(), pid >= 0);
    if (report && member == QLatin1String("window")) QCOMPARE(report->pid, pid);
    QVERIFY(!parseKWinReport(QStringLiteral("other.Interface"), member, arguments));
}

void TestCompositorReports::kwinWindowsStopAtTheCap() {
    WindowOwners owners;
    KWinWindows windows(owners);
    bool frontChanged = false;
    for (std::size_t i = 0; i < kMaxWindows; ++i) {
        const auto report = parseKWinReport(QStringLiteral("io.pestrel.Pestrel.KWinReports"), QStringLiteral("window"),
                                            windowReport(1, QStringLiteral("{%1}").arg(i)));
        QVERIFY(report && windows.apply(*report, frontChanged));
    }
    const auto extra = parseKWinReport(QStringLiteral("io.pestrel.Pestrel.KWinReports"), QStringLiteral("window"),
                                       windowReport(1, QStringLiteral("{extra}")));
    QVERIFY(extra && !windows.apply(*extra, frontChanged));
    QCOMPARE(windows.size(), kMaxWindows);
    // One that is known may still change, and once one closes there is room again.
    const auto known = parseKWinReport(QStringLiteral("io.pestrel.Pestrel.KWinReports"), QStringLiteral("window"),
                                       windowReport(2, QStringLiteral("{7}")));
    QVERIFY(known && windows.apply(*known, frontChanged));
    const auto closed = parseKWinReport(QStringLiteral("io.pestrel.Pestrel.KWinReports"), QStringLiteral("closed"),
                                        {QStringLiteral("{7}")});
    QVERIFY(closed && windows.apply(*closed, frontChanged));
    QVERIFY(windows.apply(*extra, frontChanged));
    const auto listing = windows.listing();
    QCOMPARE(listing.size(), kMaxWindows);
    QSet<std::uint32_t> ids;
    for (const auto& window : listing) ids.insert(window.windowId);
    QCOMPARE(static_cast<std::size_t>(ids.size()), kMaxWindows);
}

void TestCompositorReports::kwinFrontTitleChanges_data() {
    QTest::addColumn<QString>("active");
    QTest::addColumn<QString>("member");
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<bool>("frontChanged");
    QTest::addColumn<QString>("title");  // of the window in front afterwards
    const QString a = QStringLiteral("{a}");
    const QString b = QStringLiteral("{b}");
    const QString d = QStringLiteral("{d}");
    QTest::newRow("caption of the active window")
        << a << "window" << kwinWindow(a, "Thesis - Browser") << true << "Thesis - Browser";
    QTest::newRow("the same caption again") << a << "window" << kwinWindow(a, "A") << false << "A";
    QTest::newRow("caption of a window behind") << a << "window" << kwinWindow(b, "Cats - Browser") << false << "A";
    QTest::newRow("caption of the window the active dialog belongs to")
        << d << "window" << kwinWindow(a, "Thesis - Browser") << true << "Thesis - Browser";
    QTest::newRow("caption of the active dialog") << d << "window" << kwinWindow(d, "Save as", a) << false << "A";
    QTest::newRow("a window behind closes") << d << "closed" << QVariantList{b} << false << "A";
    QTest::newRow("the window the active dialog belongs to closes") << d << "closed" << QVariantList{a} << true << "D";
}

// The title of the window in front is part of what a report can change, and only that window's: a window behind it
// changes its caption without an announcement, a dialog in front speaks with its main window's title.
void TestCompositorReports::kwinFrontTitleChanges() {
    QFETCH(QString, active);
    QFETCH(QString, member);
    QFETCH(QVariantList, arguments);
    QFETCH(bool, frontChanged);
    QFETCH(QString, title);
    WindowOwners owners;
    KWinWindows windows(owners);
    bool changed = false;
    for (const QVariantList& window : {kwinWindow(QStringLiteral("{a}"), QStringLiteral("A")),
                                       kwinWindow(QStringLiteral("{b}"), QStringLiteral("B")),
                                       kwinWindow(QStringLiteral("{d}"), QStringLiteral("D"), QStringLiteral("{a}"))}) {
        QVERIFY(windows.apply(kwinReport(QStringLiteral("window"), window), changed));
    }
    QVERIFY(windows.apply(kwinReport(QStringLiteral("activated"), {active}), changed));
    QCOMPARE(windows.frontmost()->title, std::optional<std::string>("A"));

    changed = false;
    const auto report = parseKWinReport(QStringLiteral("io.pestrel.Pestrel.KWinReports"), member, arguments);
    QVERIFY(report && windows.apply(*report, changed));
    QCOMPARE(changed, frontChanged);
    QVERIFY(windows.frontmost());
    QCOMPARE(windows.frontmost()->title, std::optional<std::string>(title.toStdString()));
}

void TestCompositorReports::shellFocusChecks_data() {
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("title");  // null: none told
    const QVariant id = QVariant::fromValue(qulonglong(7));
    const QString app = QStringLiteral("org.example.Browser");
    QTest::newRow("with its title") << QVariantList{id, app, QStringLiteral("Thesis - Browser")} << true
                                    << "Thesis - Browser";
    QTest::newRow("an empty title") << QVariantList{id, app, QString()} << true << "";
    QTest::newRow("from an extension that tells no title") << QVariantList{id, app} << true << QString();
    QTest::newRow("a title that is no text") << QVariantList{id, app, 5} << false << QString();
    QTest::newRow("an argument too many") << QVariantList{id, app, QString(), QString()} << false << QString();
    QTest::newRow("the id as a string") << QVariantList{QStringLiteral("7"), app, QString()} << false << QString();
}

// The focused window's answer and signal carry its title; one the Shell loaded before an update of Pestrel does not.
void TestCompositorReports::shellFocusChecks() {
    QFETCH(QVariantList, arguments);
    QFETCH(bool, taken);
    QFETCH(QString, title);
    const auto focus = shellFocusFrom(arguments);
    QCOMPARE(focus.has_value(), taken);
    if (!focus) return;
    QCOMPARE(focus->shellId, std::uint64_t(7));
    QCOMPARE(focus->title, title.isNull() ? std::nullopt : std::optional(title.toStdString()));
}

// A title far too long is cut to whole characters.
void TestCompositorReports::shellFocusTitleIsCut() {
    const auto focus = shellFocusFrom(
        {QVariant::fromValue(qulonglong(7)), QString(), QString(QChar(0xD800)) + QString(5000, QChar(0xE9))});
    QVERIFY(focus && focus->title);
    QVERIFY(!focus->title->empty() && focus->title->size() <= kMaxReportedBytes);
    QCOMPARE(QString::fromStdString(*focus->title).toStdString(), *focus->title);
}

// A list repeating an id (or naming id 0, no window) would give one Shell window two ids of ours.
void TestCompositorReports::shellListRowsAreChecked() {
    ShellWindowList list;
    QVERIFY(list.add(5, QStringLiteral("a"), QStringLiteral("first"), QString(), 10, false));
    QVERIFY(list.add(5, QStringLiteral("b"), QStringLiteral("again"), QString(), 11, false));
    QVERIFY(list.add(0, QStringLiteral("c"), QStringLiteral("none"), QString(), 12, false));
    QVERIFY(list.add(6, QStringLiteral("d"), QString(QChar(0xD800)) + QString(5000, QChar(0xE9)), QString(), -1, true));
    const auto& windows = list.windows();
    QCOMPARE(windows.size(), std::size_t(2));
    QCOMPARE(windows[0].title, std::string("first"));
    QCOMPARE(windows[1].pid, 0);
    QVERIFY(windows[1].title.size() <= kMaxReportedBytes);
    QCOMPARE(QString::fromStdString(windows[1].title).toStdString(), windows[1].title);

    ShellWindowList full;
    std::size_t added = 0;
    while (full.add(100 + added, QString(), QString(), QString(), 1, false)) ++added;
    QCOMPARE(full.windows().size(), kMaxWindows);
    QVERIFY(!full.add(1, QString(), QString(), QString(), 1, false));
}

void TestCompositorReports::shellIdsStayOneToOne() {
    ShellWindowIds ids;
    const std::uint32_t focused = ids.windowIdOf(7);
    ShellWindowList first;
    first.add(5, {}, {}, {}, 1, false);
    first.add(7, {}, {}, {}, 1, false);
    ids.replace(first.windows(), focused);
    const std::uint32_t five = ids.windowIdOf(5);
    QCOMPARE(ids.windowIdOf(7), focused);
    QVERIFY(five != focused);
    // A list that misses the focused window keeps it; one that misses another drops it, and its id is not reused
    // for a new window.
    ShellWindowList second;
    second.add(8, {}, {}, {}, 1, false);
    ids.replace(second.windows(), focused);
    QCOMPARE(ids.shellIdOf(focused), std::optional<std::uint64_t>(7));
    QCOMPARE(ids.shellIdOf(five), std::nullopt);
    const std::uint32_t eight = ids.windowIdOf(8);
    QVERIFY(eight != focused && eight != five);
    QCOMPARE(ids.size(), std::size_t(2));
}

QTEST_GUILESS_MAIN(TestCompositorReports)
#include "tst_compositor_reports.moc"
