// The wlroots backend and the monitor channels on a real compositor: headless sway (tests/support/sway-session)
// with native clients, foot and a Qt window of our own (pestrel_wayland_client), focused through swaymsg and seen
// from the app's side of the channels.

#include "host/monitor_plugin.h"
#include "host/wayland/wlroots/wlroots_window_system.h"
#include "support/sway_session.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace pestrel;
using pestrel::test::SwaySession;

namespace {

constexpr char kFootId[] = "io.pestrel.test.foot";
constexpr char kProbeId[] = "io.pestrel.test.probe";

struct Listed {
    std::int64_t windowId = 0;
    std::int64_t ownerPid = -1;
    std::string ownerName;
    std::optional<std::string> appId;
    std::optional<std::string> title;
};

std::optional<std::string> text(const EncodableValue* value) {
    if (!value || !value->asString()) return std::nullopt;
    return *value->asString();
}

std::optional<std::string> titleOf(WindowSystem& system, const std::string& appId) {
    for (const WindowEntry& entry : system.onScreenWindows()) {
        if (entry.appId == appId) return entry.title;
    }
    return std::nullopt;
}

// Lets everything queued on this thread so far run: an announcement queued before the call has run once it
// returns true.
bool runQueued() {
    bool reached = false;
    QObject context;
    QMetaObject::invokeMethod(
        &context, [&reached] { reached = true; }, Qt::QueuedConnection);
    return QTest::qWaitFor([&reached] { return reached; }, 5000);
}

}  // namespace

class TestWlrootsWindowSystem final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void listsNativeClientsWithIdsNamesAndTitles();
    void frontmostEventsFollowFocus();
    void dialogCountsAsItsWindow();
    void titleChangeKeepsTheWindowId();
    void titleChangeAnnouncedInFrontOnly_data();
    void titleChangeAnnouncedInFrontOnly();
    void closedClientDisappears();
    void thumbnailsAreIconsAndNothingToAsk();
    void strangeIdsAndHugeTitles();
    void compositorThatGoesAway();
    void unreachableCompositor();

private:
    MethodResponse call(const std::string& method, const EncodableValue& arguments = {});
    std::vector<Listed> listWindows();
    std::optional<Listed> listed(const std::string& appId);
    int count(const std::string& appId) {
        int n = 0;
        for (const Listed& w : listWindows()) n += w.appId == appId;
        return n;
    }
    // Starts a Qt probe window and waits until it is listed.
    QProcess* startProbe(const QString& appId, const QString& title);
    void command(QProcess* client, const QByteArray& line);

    std::unique_ptr<SwaySession> sway_;
    QTemporaryDir data_;
    LocalMessengerPair pair_;
    std::shared_ptr<WindowSystem> system_;
    std::shared_ptr<MonitorPlugin> plugin_;
    std::unique_ptr<EventSubscription> events_;
    std::vector<EncodableValue> received_;
    QProcess* foot_ = nullptr;
    QProcess* probe_ = nullptr;
    QProcess* behind_ = nullptr;  // a window that stays behind the probe's
};

MethodResponse TestWlrootsWindowSystem::call(const std::string& method, const EncodableValue& arguments) {
    auto future = MethodChannel(pair_.app(), kMonitorChannel).invokeMethod(method, arguments);
    if (!QTest::qWaitFor([&] { return future.isFinished(); }, 10000)) return {};
    return future.result();
}

std::vector<Listed> TestWlrootsWindowSystem::listWindows() {
    std::vector<Listed> windows;
    const MethodResponse response = call("listWindows");
    const EncodableList* list = response.result.asList();
    if (!list) return windows;
    for (const EncodableValue& record : *list) {
        Listed w;
        w.windowId = record.find("windowId")->asInt().value_or(0);
        w.ownerPid = record.find("ownerPid")->asInt().value_or(-1);
        w.ownerName = text(record.find("ownerName")).value_or("");
        w.appId = text(record.find("bundleId"));
        w.title = text(record.find("title"));
        windows.push_back(std::move(w));
    }
    return windows;
}

std::optional<Listed> TestWlrootsWindowSystem::listed(const std::string& appId) {
    for (Listed& w : listWindows()) {
        if (w.appId == appId) return w;
    }
    return std::nullopt;
}

QProcess* TestWlrootsWindowSystem::startProbe(const QString& appId, const QString& title) {
    QProcess* probe = sway_->startClient(QStringLiteral(PESTREL_WAYLAND_CLIENT),
                                         {QStringLiteral("--app-id"), appId, QStringLiteral("--title"), title});
    probe->waitForReadyRead(10000);
    probe->readLine();  // "ready"
    return probe;
}

void TestWlrootsWindowSystem::command(QProcess* client, const QByteArray& line) {
    client->write(line + '\n');
    QVERIFY(client->waitForReadyRead(10000));
    QCOMPARE(client->readLine().trimmed(), QByteArray("ok"));
}

void TestWlrootsWindowSystem::initTestCase() {
    sway_ = std::make_unique<SwaySession>();
    QVERIFY2(sway_->ok(), qPrintable(sway_->error()));

    // A desktop entry for the foot window's id names it and gives its icon (foot's own, from the hicolor theme).
    QDir(data_.path()).mkpath(QStringLiteral("applications"));
    QFile entry(data_.filePath(QStringLiteral("applications/%1.desktop").arg(QLatin1String(kFootId))));
    QVERIFY(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nName=Work Terminal\nName[de]=Arbeitsterminal\nIcon=foot\n");
    entry.close();

    foot_ =
        sway_->startClient(QStringLiteral("foot"),
                           {QStringLiteral("--app-id"), QLatin1String(kFootId), QStringLiteral("--title"),
                            QStringLiteral("Foot work \u00e9t\u00e9"), QStringLiteral("sleep"), QStringLiteral("600")});
    probe_ = startProbe(QLatin1String(kProbeId), QStringLiteral("Probe window"));

    WlrootsOptions options;
    options.display = sway_->display().toStdString();
    options.dataDirs = {data_.path(), QStringLiteral("/usr/share")};
    options.iconTheme = QStringLiteral("hicolor");
    std::string why;
    system_ = createWlrootsWindowSystem(options, &why);
    QVERIFY2(system_, why.c_str());
    QVERIFY(system_->watchesSession());
    plugin_ = MonitorPlugin::registerWith(pair_.host(), system_);
    events_ = EventChannel(pair_.app(), kFrontmostWindowChannel).listen();
    connect(events_.get(), &EventSubscription::event, this,
            [this](const EncodableValue& event) { received_.push_back(event); });
    QTRY_VERIFY_WITH_TIMEOUT(listed(kFootId) && listed(kProbeId), 15000);
}

void TestWlrootsWindowSystem::cleanupTestCase() {
    events_.reset();
    plugin_.reset();
    system_.reset();
    if (sway_) sway_->stop();
}

void TestWlrootsWindowSystem::listsNativeClientsWithIdsNamesAndTitles() {
    const auto foot = listed(kFootId);
    const auto probe = listed(kProbeId);
    QVERIFY(foot && probe);
    QVERIFY(foot->windowId > 0 && probe->windowId > 0 && foot->windowId != probe->windowId);
    // No process ids in this protocol; names from the desktop entry, else the id.
    QCOMPARE(foot->ownerPid, 0);
    QCOMPARE(foot->ownerName, std::string("Work Terminal"));
    QCOMPARE(foot->title, std::optional<std::string>("Foot work \u00e9t\u00e9"));
    QCOMPARE(probe->ownerName, std::string(kProbeId));
    QCOMPARE(probe->title, std::optional<std::string>("Probe window"));
    // The running applications are the listed ids with those names.
    const MethodResponse running = call("listRunningApps");
    const EncodableList* apps = running.result.asList();
    QVERIFY(apps);
    std::vector<std::string> names;
    for (const auto& app : *apps) names.push_back(text(app.find("name")).value_or(toDebugString(app)));
    QVERIFY2(std::count(names.begin(), names.end(), "Work Terminal") == 1,
             toDebugString(EncodableValue(*apps)).c_str());
    QVERIFY(std::count(names.begin(), names.end(), std::string(kProbeId)) == 1);
}

void TestWlrootsWindowSystem::frontmostEventsFollowFocus() {
    const auto foot = listed(kFootId);
    const auto probe = listed(kProbeId);
    QVERIFY(foot && probe);
    const auto waitFor = [&](const Listed& w) {
        return QTest::qWaitFor(
            [&] {
                return !received_.empty() && received_.back().find("windowId")->asInt() == w.windowId &&
                       text(received_.back().find("bundleId")) == w.appId;
            },
            5000);
    };
    // Each change is announced (latency is measured by bench_wlroots_window_system, not asserted here).
    for (const Listed* target : {&*foot, &*probe, &*foot, &*probe}) {
        QElapsedTimer clock;
        clock.start();
        QVERIFY(sway_->focus(QStringLiteral("[app_id=\"%1\"]").arg(QString::fromStdString(*target->appId))));
        QVERIFY2(waitFor(*target), target->appId->c_str());
        qInfo("focus of %s announced %lld ms after swaymsg was started", target->appId->c_str(),
              static_cast<long long>(clock.elapsed()));
    }
    // Nothing changes, nothing is sent: announcements and the safety poll send no event twice.
    const std::size_t count = received_.size();
    QTest::qWait(1300);
    QCOMPARE(received_.size(), count);
}

// A compositor that names a dialog's parent (protocol version 3) makes it part of its window: not listed, and in
// front it counts as that window. One that does not (sway 1.7 sends no parent) shows it as a window of its own.
void TestWlrootsWindowSystem::dialogCountsAsItsWindow() {
    const auto probe = listed(kProbeId);
    QVERIFY(probe);
    command(probe_, "dialog Probe dialog");
    QVERIFY(sway_->focus(QStringLiteral("[title=\"^Probe dialog$\"]")));
    // In front: the dialog itself, or (parent named) the probe's window listed alone.
    QTRY_VERIFY_WITH_TIMEOUT(
        (system_->frontmostWindow() && system_->frontmostWindow()->windowId != probe->windowId) || count(kProbeId) == 1,
        5000);
    QTest::qWait(200);
    const auto front = system_->frontmostWindow();
    QVERIFY(front);
    QCOMPARE(front->appId, std::optional<std::string>(kProbeId));
    const std::vector<Listed> windows = listWindows();
    const auto dialog = std::find_if(windows.begin(), windows.end(), [](const Listed& w) {
        return w.title == std::optional<std::string>("Probe dialog");
    });
    // The title is that of the window reported.
    if (dialog == windows.end()) {
        QCOMPARE(front->windowId, probe->windowId);
        QCOMPARE(front->title, probe->title);
    } else {
        qInfo("the compositor names no parent: the dialog is window %lld", static_cast<long long>(dialog->windowId));
        QCOMPARE(front->windowId, dialog->windowId);
        QCOMPARE(front->title, std::optional<std::string>("Probe dialog"));
    }
    command(probe_, "close");
    QTRY_COMPARE_WITH_TIMEOUT(count(kProbeId), 1, 5000);
}

void TestWlrootsWindowSystem::titleChangeKeepsTheWindowId() {
    const auto before = listed(kProbeId);
    QVERIFY(before);
    command(probe_, "title Renamed probe");
    QTRY_COMPARE_WITH_TIMEOUT(listed(kProbeId)->title, std::optional<std::string>("Renamed probe"), 5000);
    QCOMPARE(listed(kProbeId)->windowId, before->windowId);
}

// A browser that switches tabs changes only its window's title: a change of the window in front is announced and
// frontmostWindow reads it (cut like all outside text); one of a window behind it is not announced.
void TestWlrootsWindowSystem::titleChangeAnnouncedInFrontOnly_data() {
    QTest::addColumn<bool>("inFront");
    QTest::addColumn<QString>("newTitle");
    QTest::newRow("in front") << true << QStringLiteral("Funny cats - YouTube");
    QTest::newRow("behind") << false << QStringLiteral("Funny cats - YouTube");
    QTest::newRow("in front, huge") << true << QString(20000, QChar(0x00e9));
}

void TestWlrootsWindowSystem::titleChangeAnnouncedInFrontOnly() {
    QFETCH(bool, inFront);
    QFETCH(QString, newTitle);
    const std::string behindId = "io.pestrel.test.behind";
    if (!behind_) {
        behind_ = startProbe(QString::fromStdString(behindId), QStringLiteral("Behind"));
        QTRY_VERIFY_WITH_TIMEOUT(listed(behindId), 10000);
    }
    // A connection of its own, whose announcements the test counts (the plug-in holds the other one's listener).
    WlrootsOptions options;
    options.display = sway_->display().toStdString();
    std::string why;
    const std::unique_ptr<WindowSystem> watcher = createWlrootsWindowSystem(options, &why);
    QVERIFY2(watcher, why.c_str());
    int announced = 0;
    watcher->setFrontmostListener([&announced] { ++announced; });
    QVERIFY(sway_->focus(QStringLiteral("[app_id=\"^%1$\"]").arg(QLatin1String(kProbeId))));
    QTRY_VERIFY_WITH_TIMEOUT(watcher->frontmostWindow() && watcher->frontmostWindow()->appId == kProbeId, 5000);
    QVERIFY(runQueued());
    announced = 0;

    const std::string targetId = inFront ? std::string(kProbeId) : behindId;
    const std::optional<std::string> frontTitle = titleOf(*watcher, kProbeId);
    const std::optional<std::string> oldTitle = titleOf(*watcher, targetId);
    QVERIFY(frontTitle && oldTitle && *oldTitle != newTitle.toStdString());
    command(inFront ? probe_ : behind_, "title " + newTitle.toUtf8());
    QTRY_VERIFY_WITH_TIMEOUT(titleOf(*watcher, targetId) != oldTitle, 5000);
    QVERIFY(runQueued());
    QCOMPARE(announced > 0, inFront);

    const auto front = watcher->frontmostWindow();
    QVERIFY(front);
    QCOMPARE(front->appId, std::optional<std::string>(kProbeId));
    QVERIFY(front->title);
    if (!inFront) {
        QCOMPARE(front->title, frontTitle);
        return;
    }
    // The new title, or (where the client or the cap of 4096 bytes cut it) its start in whole characters.
    const std::string full = newTitle.toStdString();
    if (full.size() <= 4096) {
        QCOMPARE(*front->title, full);
    } else {
        QVERIFY(!front->title->empty() && front->title->size() <= 4096 && full.starts_with(*front->title));
        QCOMPARE(QString::fromStdString(*front->title).toStdString(), *front->title);
    }
    // And the app hears of it.
    QTRY_VERIFY_WITH_TIMEOUT(!received_.empty() && text(received_.back().find("title")) == front->title, 5000);
}

void TestWlrootsWindowSystem::closedClientDisappears() {
    QProcess* extra = startProbe(QStringLiteral("io.pestrel.test.extra"), QStringLiteral("Short-lived"));
    QTRY_VERIFY_WITH_TIMEOUT(listed("io.pestrel.test.extra"), 10000);
    const std::int64_t windowId = listed("io.pestrel.test.extra")->windowId;
    QVERIFY(sway_->focus(QStringLiteral("[app_id=\"io.pestrel.test.extra\"]")));
    QTRY_VERIFY_WITH_TIMEOUT(system_->frontmostWindow() && system_->frontmostWindow()->windowId == windowId, 5000);
    command(extra, "quit");
    QTRY_VERIFY_WITH_TIMEOUT(!listed("io.pestrel.test.extra"), 5000);
    // Whatever sway focuses next is reported, never the closed window.
    QTest::qWait(200);
    const auto front = system_->frontmostWindow();
    QVERIFY(!front || front->windowId != windowId);
    QVERIFY(call("windowThumbnail", EncodableMap{{"windowId", windowId}}).result.isNull());
}

void TestWlrootsWindowSystem::thumbnailsAreIconsAndNothingToAsk() {
    QCOMPARE(call("thumbnailsAvailable").result.asBool(), std::optional<bool>(false));
    QCOMPARE(call("thumbnailAccessRequestable").result.asBool(), std::optional<bool>(false));
    QCOMPARE(call("requestThumbnailAccess").result.asBool(), std::optional<bool>(false));
    QCOMPARE(call("watchingAvailable").result.asBool(), std::optional<bool>(true));
    // The foot window's thumbnail is foot's icon, named by its desktop entry.
    const auto foot = listed(kFootId);
    QVERIFY(foot);
    const auto bytes = call("windowThumbnail", EncodableMap{{"windowId", foot->windowId}}).result.asQByteArray();
    QVERIFY(bytes);
    QImage icon;
    QVERIFY(icon.loadFromData(*bytes, "PNG"));
    QVERIFY(icon.width() >= 48 && icon.width() <= 128);
    // A number that names no window has no thumbnail.
    QVERIFY(call("windowThumbnail", EncodableMap{{"windowId", 999999}}).result.isNull());
}

void TestWlrootsWindowSystem::strangeIdsAndHugeTitles() {
    // An id that looks like a path is shown as it is and never used to find a file; a huge title is cut.
    const QString pathId = QStringLiteral("../../../etc/passwd");
    const QString huge = QString(20000, QChar(0x00e9));
    startProbe(pathId, huge);
    QTRY_VERIFY_WITH_TIMEOUT(listed(pathId.toStdString()), 10000);
    const auto strange = listed(pathId.toStdString());
    QCOMPARE(strange->ownerName, pathId.toStdString());
    QVERIFY(strange->title && !strange->title->empty() && strange->title->size() <= 4096);
    QVERIFY(QString::fromStdString(*strange->title).toUtf8() == QByteArray::fromStdString(*strange->title));
    QVERIFY(call("windowThumbnail", EncodableMap{{"windowId", strange->windowId}}).result.isNull());
    // The others are still there.
    QVERIFY(listed(kFootId) && listed(kProbeId));
}

void TestWlrootsWindowSystem::compositorThatGoesAway() {
    SwaySession other;
    QVERIFY2(other.ok(), qPrintable(other.error()));
    QProcess* client = other.startClient(QStringLiteral(PESTREL_WAYLAND_CLIENT),
                                         {QStringLiteral("--app-id"), QStringLiteral("io.pestrel.test.doomed"),
                                          QStringLiteral("--title"), QStringLiteral("Doomed")});
    QVERIFY(client->waitForReadyRead(10000));
    WlrootsOptions options;
    options.display = other.display().toStdString();
    std::string why;
    std::shared_ptr<WindowSystem> system = createWlrootsWindowSystem(options, &why);
    QVERIFY2(system, why.c_str());
    QTRY_VERIFY_WITH_TIMEOUT(!system->onScreenWindows().empty(), 10000);
    int announced = 0;
    system->setFrontmostListener([&] { ++announced; });
    other.stop();
    // The loss is noticed, said once, and from then on nothing is listed, nothing is in front, nothing is watched.
    QTRY_VERIFY_WITH_TIMEOUT(!system->watchesSession(), 5000);
    QVERIFY(system->onScreenWindows().empty());
    QVERIFY(!system->frontmostWindow());
    QVERIFY(system->runningApplications().empty());
    QVERIFY(!system->windowIcon(1));
    QVERIFY(announced >= 1);
}

void TestWlrootsWindowSystem::unreachableCompositor() {
    // No compositor at that path: refused with the reason (a compositor without the protocol: e2e_wayland_test).
    WlrootsOptions options;
    options.display = data_.filePath(QStringLiteral("no-such-socket")).toStdString();
    std::string why;
    QVERIFY(!createWlrootsWindowSystem(options, &why));
    QVERIFY2(why.find("cannot connect") != std::string::npos, why.c_str());
}

QTEST_MAIN(TestWlrootsWindowSystem)
#include "tst_wlroots_window_system.moc"
