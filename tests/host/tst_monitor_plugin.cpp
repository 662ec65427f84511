#include "host/monitor_plugin.h"
#include "support/fake_window_system.h"
#include "toolkit/core/app_id.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

using namespace pestrel;

Q_DECLARE_METATYPE(pestrel::EncodableValue)

namespace {

WindowEntry window(std::int64_t number, std::int64_t pid, const char* owner, std::optional<WindowRect> bounds = {},
                   std::int64_t layer = 0) {
    return WindowEntry{number, pid, std::string(owner), layer, bounds};
}

RunningApplication app(std::int32_t pid, std::optional<std::string> id, std::optional<std::string> name = "App",
                       bool regular = true) {
    return RunningApplication{pid, std::move(id), std::move(name), regular};
}

EncodableValue record(std::int64_t id, std::int64_t pid, const char* owner, EncodableValue bundleId,
                      EncodableValue title) {
    return EncodableMap{{"windowId", id},
                        {"ownerPid", pid},
                        {"ownerName", owner},
                        {"bundleId", std::move(bundleId)},
                        {"title", std::move(title)}};
}

EncodableValue frontEvent(std::int64_t id, EncodableValue bundleId) {
    return EncodableMap{{"windowId", id}, {"bundleId", std::move(bundleId)}};
}

QImage picture(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::darkCyan);
    return image;
}

}  // namespace

class TestMonitorPlugin final : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void dispatcher_data();
    void dispatcher();
    void watcherSendsOnlyChanges();
    void listenCancelListenResends();
    void timerPollsEverySecond();
    void listWindowsMatchesTitles();
    void listWindowsWithoutTrust();
    void matchTitle_data();
    void matchTitle();
    void listRunningAppsSortsByCodePoint();
    void thumbnails_data();
    void thumbnails();
    void thumbnailsInFlightGetTheirOwnReplies();
    void withoutADisplayNothingIsListed();

private:
    MethodResponse call(const std::string& method, const EncodableValue& arguments = {});

    std::unique_ptr<LocalMessengerPair> pair_;
    std::shared_ptr<FakeWindowSystem> fake_;
    std::shared_ptr<MonitorPlugin> plugin_;
};

void TestMonitorPlugin::init() {
    pair_ = std::make_unique<LocalMessengerPair>();
    fake_ = std::make_shared<FakeWindowSystem>();
    plugin_ = MonitorPlugin::registerWith(pair_->host(), fake_);
}

void TestMonitorPlugin::cleanup() {
    plugin_.reset();
    pair_.reset();
    fake_.reset();
}

MethodResponse TestMonitorPlugin::call(const std::string& method, const EncodableValue& arguments) {
    QFuture<MethodResponse> future = MethodChannel(pair_->app(), kMonitorChannel).invokeMethod(method, arguments);
    if (!QTest::qWaitFor([&future] { return future.isFinished(); }, 5000))
        return MethodResponse::failure({"timeout", "", {}});
    return future.result();
}

void TestMonitorPlugin::dispatcher_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<EncodableValue>("arguments");
    QTest::addColumn<bool>("granted");
    QTest::addColumn<int>("status");
    QTest::addColumn<EncodableValue>("result");
    const int ok = int(MethodResponse::Status::Success);
    const int notImplemented = int(MethodResponse::Status::NotImplemented);
    const int error = int(MethodResponse::Status::Error);
    const EncodableValue none;
    QTest::newRow("thumbnailsAvailable") << "thumbnailsAvailable" << none << true << ok << EncodableValue(true);
    QTest::newRow("thumbnailsAvailable denied")
        << "thumbnailsAvailable" << none << false << ok << EncodableValue(false);
    QTest::newRow("requestThumbnailAccess") << "requestThumbnailAccess" << none << false << ok << EncodableValue(false);
    QTest::newRow("accessibilityAvailable") << "accessibilityAvailable" << none << true << ok << EncodableValue(true);
    QTest::newRow("requestAccessibilityAccess")
        << "requestAccessibilityAccess" << none << false << ok << EncodableValue(false);
    QTest::newRow("listWindows, nothing on screen")
        << "listWindows" << EncodableValue(7) << true << ok << EncodableValue(EncodableList{});
    QTest::newRow("letter case differs") << "ListWindows" << none << true << notImplemented << none;
    QTest::newRow("thumbnail letter case differs")
        << "windowthumbnail" << EncodableValue(EncodableMap{{"windowId", 1}}) << true << notImplemented << none;
    QTest::newRow("unknown method") << "shutdown" << none << true << notImplemented << none;
    const EncodableValue badArgs = EncodableValue();
    QTest::newRow("windowId as string") << "windowThumbnail" << EncodableValue(EncodableMap{{"windowId", "12"}}) << true
                                        << error << badArgs;
    QTest::newRow("windowId as double") << "windowThumbnail" << EncodableValue(EncodableMap{{"windowId", 12.0}}) << true
                                        << error << badArgs;
    QTest::newRow("windowId missing") << "windowThumbnail" << EncodableValue(EncodableMap{{"id", 12}}) << true << error
                                      << badArgs;
    QTest::newRow("arguments missing") << "windowThumbnail" << none << true << error << badArgs;
    QTest::newRow("arguments a list") << "windowThumbnail" << EncodableValue(EncodableList{12}) << true << error
                                      << badArgs;
    QTest::newRow("windowId negative names no window")
        << "windowThumbnail" << EncodableValue(EncodableMap{{"windowId", -1}}) << true << ok << none;
    QTest::newRow("windowId beyond 32 bits names no window")
        << "windowThumbnail" << EncodableValue(EncodableMap{{"windowId", std::int64_t{1} << 32}}) << true << ok << none;
}

void TestMonitorPlugin::dispatcher() {
    QFETCH(QString, method);
    QFETCH(EncodableValue, arguments);
    QFETCH(bool, granted);
    QFETCH(int, status);
    QFETCH(EncodableValue, result);
    fake_->setScreenCaptureAllowed(granted);
    fake_->setAccessibilityTrusted(granted);
    fake_->setWindows({window(std::int64_t{1} << 32, 1, "Huge")});  // must never be reached through an id
    fake_->setIcon(1, picture(8, 8));
    if (method == "listWindows") fake_->setWindows({});
    const MethodResponse response = call(method.toStdString(), arguments);
    QCOMPARE(int(response.status), status);
    if (response.isSuccess()) QVERIFY2(response.result == result, toDebugString(response.result).c_str());
    if (response.isError()) {
        QCOMPARE(response.error.code, std::string("bad_args"));
        QCOMPARE(response.error.message, std::string("windowThumbnail requires an Int windowId"));
        QVERIFY(response.error.details.isNull());
    }
}

void TestMonitorPlugin::watcherSendsOnlyChanges() {
    const WindowRect r{0, 0, 100, 100};
    fake_->setApplications({app(100, "org.example.Editor"), app(200, std::nullopt), app(300, kAppId)});
    fake_->setWindows({window(11, 100, "Editor", r), window(12, 100, "Editor", r), window(21, 200, "tool", r),
                       window(31, 300, "Pestrel", r), window(41, 400, "Panel", r, 3)});
    fake_->setFrontmost(app(100, "org.example.Editor"));

    auto subscription = EventChannel(pair_->app(), kFrontmostWindowChannel).listen();
    QSignalSpy events(subscription.get(), &EventSubscription::event);
    QTRY_COMPARE(events.count(), 1);
    QVERIFY(events.takeFirst().at(0).value<EncodableValue>() == frontEvent(11, "org.example.Editor"));

    struct Step {
        const char* what;
        std::function<void()> change;
        std::optional<EncodableValue> expected;
    };
    const std::vector<Step> steps = {
        {"same window stays in front", [] {}, std::nullopt},
        {"switch between two windows of one application",
         [this, r] {
             fake_->setWindows({window(12, 100, "Editor", r), window(11, 100, "Editor", r)});
         },
         frontEvent(12, "org.example.Editor")},
        {"frontmost application without a bundle id",
         [this, r] {
             fake_->setWindows({window(21, 200, "tool", r), window(12, 100, "Editor", r)});
             fake_->setFrontmost(app(200, std::nullopt));
         },
         frontEvent(21, nullptr)},
        {"the host itself in front",
         [this, r] {
             fake_->setWindows({window(31, 300, "Pestrel", r)});
             fake_->setFrontmost(app(300, kAppId));
         },
         frontEvent(31, kAppId)},
        {"frontmost application has only a floating panel",
         [this, r] {
             fake_->setWindows({window(41, 400, "Panel", r, 3), window(31, 300, "Pestrel", r)});
             fake_->setFrontmost(app(400, "org.example.Panel"));
         },
         std::nullopt},
        {"no frontmost application", [this] { fake_->setFrontmost(std::nullopt); }, std::nullopt},
        {"first window of the application has no number",
         [this, r] {
             fake_->setWindows({WindowEntry{std::nullopt, 100, "Editor", 0, r}, window(11, 100, "Editor", r)});
             fake_->setFrontmost(app(100, "org.example.Editor"));
         },
         std::nullopt},
        {"same window, application id changes",
         [this, r] {
             fake_->setWindows({window(31, 300, "Pestrel", r)});
             fake_->setFrontmost(app(300, "org.example.Other"));
         },
         frontEvent(31, "org.example.Other")},
    };
    for (const auto& step : steps) {
        step.change();
        plugin_->pollFrontmostWindow();
        QTest::qWait(10);
        if (step.expected) {
            QTRY_COMPARE_WITH_TIMEOUT(events.count(), 1, 500);
            QVERIFY2(events.takeFirst().at(0).value<EncodableValue>() == *step.expected, step.what);
        } else {
            QVERIFY2(events.isEmpty(), step.what);
        }
    }
    QCOMPARE(MonitorPlugin::windowKey(21, std::nullopt), std::string("21|"));
}

void TestMonitorPlugin::listenCancelListenResends() {
    fake_->setWindows({window(11, 100, "Editor")});
    fake_->setFrontmost(app(100, "org.example.Editor"));
    EventChannel channel(pair_->app(), kFrontmostWindowChannel);

    auto first = channel.listen();
    QSignalSpy firstEvents(first.get(), &EventSubscription::event);
    QTRY_COMPARE(firstEvents.count(), 1);
    QVERIFY(plugin_->isWatching());
    first->cancel();
    QTRY_VERIFY(!plugin_->isWatching());
    plugin_->pollFrontmostWindow();  // nobody listens: nothing to send

    auto second = channel.listen();
    QSignalSpy secondEvents(second.get(), &EventSubscription::event);
    QTRY_COMPARE(secondEvents.count(), 1);
    QVERIFY(secondEvents.at(0).at(0).value<EncodableValue>() == frontEvent(11, "org.example.Editor"));

    // A listen while already listening also starts de-duplication afresh.
    auto third = channel.listen();
    QSignalSpy thirdEvents(third.get(), &EventSubscription::event);
    QTRY_COMPARE(thirdEvents.count(), 1);
    QCOMPARE(firstEvents.count(), 1);
    QCOMPARE(secondEvents.count(), 1);
}

void TestMonitorPlugin::timerPollsEverySecond() {
    fake_->setWindows({window(11, 100, "Editor")});
    fake_->setFrontmost(app(100, "org.example.Editor"));
    auto subscription = EventChannel(pair_->app(), kFrontmostWindowChannel).listen();
    QSignalSpy events(subscription.get(), &EventSubscription::event);
    QTRY_COMPARE(events.count(), 1);
    fake_->setWindows({window(12, 100, "Editor")});
    QTRY_COMPARE_WITH_TIMEOUT(events.count(), 2, 3000);
}

void TestMonitorPlugin::listWindowsMatchesTitles() {
    fake_->setApplications({app(100, "org.example.Alpha"), app(200, "org.example.Beta"), app(400, std::nullopt)});
    fake_->setWindows({
        window(10, 100, "Alpha", WindowRect{0, 0, 800, 600}),
        window(90, 100, "Alpha", WindowRect{0, 0, 800, 20}, 25),                 // a menu: not listed, not counted
        WindowEntry{91, 100, std::string("Alpha"), std::nullopt, WindowRect{}},  // no layer: not listed
        window(20, 200, "Beta", WindowRect{10, 10, 300, 200}),
        window(12, 100, "Alpha", WindowRect{100, 100, 400, 300}),
        WindowEntry{std::nullopt, 200, std::string("Beta"), 0, {}},  // skipped: no number
        WindowEntry{92, std::nullopt, std::string("Beta"), 0, {}},   // skipped: no owner
        WindowEntry{93, 200, std::nullopt, 0, {}},                   // skipped: no owner name
        window(30, 300, "systemd", WindowRect{0, 0, 1, 1}),
        window(40, 400, "Bad \xff name", WindowRect{5, 5, 5, 5}),
        window(13, 100, "Alpha"),
    });
    fake_->setAccessibilityWindows(
        100, {{WindowRect{2, -2, 802, 598}, "Alpha main"}, {WindowRect{500, 500, 10, 10}, "Alpha second"}});
    fake_->setAccessibilityWindows(200, {{WindowRect{900, 900, 50, 50}, "Beta far"},
                                         {WindowRect{11, 9, 301, 199}, "Beta near 1"},
                                         {WindowRect{10, 12, 300, 202}, "Beta near 2"}});
    fake_->setAccessibilityWindows(400, {{WindowRect{5, 5, 5, 5}, std::nullopt}});

    const MethodResponse response = call("listWindows");
    QVERIFY(response.isSuccess());
    const EncodableValue expected = EncodableList{
        record(10, 100, "Alpha", "org.example.Alpha", "Alpha main"),    // frame within 2.0 points, inclusive
        record(20, 200, "Beta", "org.example.Beta", "Beta far"),        // two frames within tolerance: first by index
        record(12, 100, "Alpha", "org.example.Alpha", "Alpha second"),  // no frame match: second by index
        record(30, 300, "systemd", nullptr, nullptr),                   // no application, no accessibility windows
        record(40, 400, "Bad \xef\xbf\xbd name", nullptr, nullptr),     // unreadable title; name made valid UTF-8
        record(13, 100, "Alpha", "org.example.Alpha", nullptr),         // third window, two accessibility windows
    };
    QVERIFY2(response.result == expected, toDebugString(response.result).c_str());
    QCOMPARE(fake_->calls("accessibilityTrusted"), 1);
    QCOMPARE(fake_->calls("accessibilityWindows"), 4);  // once per process
    QCOMPARE(fake_->calls("runningApplication"), 4);
}

void TestMonitorPlugin::listWindowsWithoutTrust() {
    fake_->setAccessibilityTrusted(false);
    fake_->setWindows({window(10, 100, "Alpha", WindowRect{0, 0, 10, 10}), window(11, 100, "Alpha")});
    fake_->setAccessibilityWindows(100, {{WindowRect{0, 0, 10, 10}, "Alpha main"}, {std::nullopt, "x"}});
    const MethodResponse response = call("listWindows");
    QVERIFY(response.result == EncodableValue(EncodableList{record(10, 100, "Alpha", nullptr, nullptr),
                                                            record(11, 100, "Alpha", nullptr, nullptr)}));
    QCOMPARE(fake_->calls("accessibilityWindows"), 0);
}

void TestMonitorPlugin::matchTitle_data() {
    QTest::addColumn<bool>("hasFrame");
    QTest::addColumn<double>("offset");
    QTest::addColumn<double>("widthSign");
    QTest::addColumn<int>("fallback");
    QTest::addColumn<QString>("title");  // "<none>" for no title
    QTest::newRow("exact frame") << true << 0.0 << 1.0 << 1 << "target";
    QTest::newRow("2.0 points off still matches") << true << 2.0 << 1.0 << 1 << "target";
    QTest::newRow("2.01 points off falls back") << true << 2.01 << 1.0 << 1 << "other";
    QTest::newRow("negative width compared by size") << true << 0.0 << -1.0 << 1 << "target";
    QTest::newRow("no frame falls back") << false << 0.0 << 1.0 << 0 << "target";
    QTest::newRow("fallback beyond the list") << false << 0.0 << 1.0 << 2 << "<none>";
}

void TestMonitorPlugin::matchTitle() {
    QFETCH(bool, hasFrame);
    QFETCH(double, offset);
    QFETCH(double, widthSign);
    QFETCH(int, fallback);
    QFETCH(QString, title);
    const std::vector<AccessibilityWindow> windows = {
        {WindowRect{100 + offset, 50 - offset, widthSign * (640 + offset), 480 - offset}, "target"},
        {std::nullopt, "other"},
    };
    const auto frame = hasFrame ? std::optional(WindowRect{100, 50, 640, 480}) : std::nullopt;
    const auto got = MonitorPlugin::matchTitle(frame, windows, static_cast<std::size_t>(fallback));
    QCOMPARE(got ? QString::fromStdString(*got) : QStringLiteral("<none>"), title);
}

void TestMonitorPlugin::listRunningAppsSortsByCodePoint() {
    fake_->setApplications({
        app(1, "a.zeta", "zeta"),
        app(2, "a.emile", "E\xcc\x81mile"),  // decomposed: sorts as the precomposed letter, after every ASCII one
        app(3, "a.zulu", "Zulu"),
        app(4, "a.same1", "Same"),
        app(5, "a.agent", "Agent", false),  // not a regular application
        app(6, std::nullopt, "No id"),
        app(7, "a.noname", std::nullopt),
        app(8, "a.apple", "apple"),
        app(9, "a.same2", "Same"),
    });
    const MethodResponse response = call("listRunningApps");
    std::vector<std::string> ids;
    for (const auto& item : *response.result.asList()) ids.push_back(*item.find("bundleId")->asString());
    QCOMPARE(ids, (std::vector<std::string>{"a.same1", "a.same2", "a.zulu", "a.apple", "a.zeta", "a.emile"}));
    QVERIFY(response.result.asList()->back() ==
            EncodableValue(EncodableMap{{"bundleId", "a.emile"}, {"name", "E\xcc\x81mile"}}));
}

void TestMonitorPlugin::thumbnails_data() {
    QTest::addColumn<QSize>("captured");  // invalid: no picture
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<bool>("windowExists");
    QTest::addColumn<QSize>("icon");      // invalid: no icon
    QTest::addColumn<QSize>("expected");  // invalid: null reply
    QTest::newRow("1000x601 scaled to 300x180") << QSize(1000, 601) << true << true << QSize(32, 32) << QSize(300, 180);
    QTest::newRow("200 wide not enlarged") << QSize(200, 150) << true << true << QSize() << QSize(200, 150);
    QTest::newRow("sliver keeps one pixel") << QSize(3000, 2) << true << true << QSize() << QSize(300, 1);
    QTest::newRow("no permission gives the icon") << QSize(800, 600) << false << true << QSize(64, 48) << QSize(64, 48);
    QTest::newRow("capture fails gives the icon") << QSize() << true << true << QSize(16, 16) << QSize(16, 16);
    QTest::newRow("empty picture gives the icon") << QSize(0, 0) << true << true << QSize(16, 16) << QSize(16, 16);
    QTest::newRow("no picture, no icon") << QSize() << true << true << QSize() << QSize();
    QTest::newRow("window no longer exists") << QSize() << true << false << QSize(16, 16) << QSize();
}

void TestMonitorPlugin::thumbnails() {
    QFETCH(QSize, captured);
    QFETCH(bool, allowed);
    QFETCH(bool, windowExists);
    QFETCH(QSize, icon);
    QFETCH(QSize, expected);
    fake_->setScreenCaptureAllowed(allowed);
    if (windowExists) fake_->setWindows({window(7, 70, "Seven")});
    if (captured.isValid()) {
        fake_->setCapture(7, captured.isEmpty() ? QImage() : picture(captured.width(), captured.height()));
    }
    if (icon.isValid()) fake_->setIcon(70, picture(icon.width(), icon.height()));

    const MethodResponse response = call("windowThumbnail", EncodableMap{{"windowId", 7}});
    QVERIFY(response.isSuccess());
    if (!expected.isValid()) {
        QVERIFY(response.result.isNull());
        return;
    }
    const auto png = response.result.asQByteArray();
    QVERIFY(png);
    const QImage image = QImage::fromData(*png, "PNG");
    QCOMPARE(image.size(), expected);
    QCOMPARE(fake_->calls("captureWindow"), allowed ? 1 : 0);
    QVERIFY(fake_->capturedOffCreatorThread());
}

void TestMonitorPlugin::thumbnailsInFlightGetTheirOwnReplies() {
    std::vector<WindowEntry> windows;
    for (int i = 1; i <= 6; ++i) {
        windows.push_back(window(i, 100, "Many"));
        fake_->setCapture(static_cast<std::uint32_t>(i), picture(10 * i, 5 * i));
    }
    fake_->setWindows(windows);
    MethodChannel channel(pair_->app(), kMonitorChannel);
    std::vector<QFuture<MethodResponse>> futures;
    for (int i = 1; i <= 6; ++i)
        futures.push_back(channel.invokeMethod("windowThumbnail", EncodableMap{{"windowId", i}}));
    for (int i = 1; i <= 6; ++i) {
        auto& future = futures[static_cast<std::size_t>(i - 1)];
        QTRY_VERIFY(future.isFinished());
        const QImage image = QImage::fromData(*future.result().result.asQByteArray(), "PNG");
        QCOMPARE(image.size(), QSize(10 * i, 5 * i));
    }
}

void TestMonitorPlugin::withoutADisplayNothingIsListed() {
    const QByteArray display = qgetenv("DISPLAY");
    qunsetenv("DISPLAY");
    auto windowSystem = std::shared_ptr<WindowSystem>(createWindowSystem());
    if (!display.isEmpty()) qputenv("DISPLAY", display);
    LocalMessengerPair pair;
    MonitorPlugin::registerWith(pair.host(), windowSystem);
    MethodChannel channel(pair.app(), kMonitorChannel);
    auto windows = channel.invokeMethod("listWindows");
    auto apps = channel.invokeMethod("listRunningApps");
    auto thumbnail = channel.invokeMethod("windowThumbnail", EncodableMap{{"windowId", 1}});
    auto subscription = EventChannel(pair.app(), kFrontmostWindowChannel).listen();
    QSignalSpy events(subscription.get(), &EventSubscription::event);
    QTRY_VERIFY(windows.isFinished() && apps.isFinished() && thumbnail.isFinished());
    QVERIFY(windows.result() == MethodResponse::success(EncodableList{}));
    QVERIFY(apps.result() == MethodResponse::success(EncodableList{}));
    QVERIFY(thumbnail.result() == MethodResponse::success(nullptr));
    QTest::qWait(50);
    QCOMPARE(events.count(), 0);
}

QTEST_GUILESS_MAIN(TestMonitorPlugin)
#include "tst_monitor_plugin.moc"
