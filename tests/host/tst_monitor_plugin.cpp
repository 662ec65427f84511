/*
 * Exercises MonitorPlugin end to end over a LocalMessengerPair. The plugin is registered on the
 * host side with a FakeWindowSystem, and each test talks to it from the app side through
 * MethodChannel calls and EventChannel subscriptions on the monitor channels. The fake's setters
 * decide which windows, applications, pictures and permissions the plugin sees. Its call counters
 * show how often the plugin queried it. init gives every test function a fresh pair, fake and
 * plugin, so no state is carried between tests. The cases cover method dispatch and argument
 * checks, the frontmost-window watcher and its de-duplication, listing filters and ordering, and
 * thumbnail and icon scaling.
 */
#include "host/monitor_plugin.h"
#include "support/fake_window_system.h"
#include "toolkit/core/app_id.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

using namespace pestrel;

// Needed so EncodableValue can serve as a QTest data column and be read back from QSignalSpy
// arguments with QVariant::value.
Q_DECLARE_METATYPE(pestrel::EncodableValue)

namespace {

// Layer defaults to 0, and listWindows below shows that a layer-0 entry is listed. The rect is
// always empty here.
WindowEntry window(std::int64_t windowId, std::int64_t pid, const char* owner, std::optional<std::string> appId = {},
                   std::optional<std::string> title = {}, std::int64_t layer = 0) {
    return WindowEntry{windowId, pid, std::string(owner), std::move(appId), std::move(title), layer, WindowRect{}};
}

// The pid defaults to 100. The title stays absent unless given, which keeps title handling out of
// most watcher steps.
FrontWindow front(std::int64_t windowId, std::optional<std::string> appId, std::int32_t pid = 100,
                  std::optional<std::string> title = std::nullopt) {
    return FrontWindow{windowId, pid, std::move(appId), std::move(title)};
}

// By default the application has the name "App" and counts as regular, so it qualifies for
// listRunningApps unless a test overrides that.
RunningApplication app(std::int32_t pid, std::optional<std::string> id, std::optional<std::string> name = "App",
                       bool regular = true) {
    return RunningApplication{pid, std::move(id), std::move(name), regular};
}

// Mirrors one element of the listWindows reply. The reply is compared with ==, so the keys must
// match exactly, and the app id travels under "bundleId".
EncodableValue record(std::int64_t id, std::int64_t pid, const char* owner, EncodableValue appId,
                      EncodableValue title) {
    return EncodableMap{{"windowId", id},
                        {"ownerPid", pid},
                        {"ownerName", owner},
                        {"bundleId", std::move(appId)},
                        {"title", std::move(title)}};
}

// The "title" key is added only when a title is given. Frontmost events without a title, or with
// titles unreadable, carry no such key at all.
EncodableValue frontEvent(std::int64_t id, EncodableValue appId, std::optional<std::string> title = std::nullopt) {
    EncodableMap event{{"windowId", id}, {"bundleId", std::move(appId)}};
    if (title) event.emplace("title", *title);
    return event;
}

// Only the size of this solid picture matters: the tests decode the PNG reply and compare its
// dimensions.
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
    void announcedChangesAreSentAtOnce();
    void listenCancelListenResends();
    void timerPollsEverySecond();
    void listWindows_data();
    void listWindows();
    void listRunningAppsSortsByCodePoint();
    void thumbnails_data();
    void thumbnails();
    void thumbnailsInFlightGetTheirOwnReplies();
    void windowIcons_data();
    void windowIcons();
    void withoutADisplayNothingIsListed();

private:
    // Gives up after 5000 ms with a failure coded "timeout", so a missing reply shows up as a
    // status mismatch rather than a blocked test.
    MethodResponse call(const std::string& method, const EncodableValue& arguments = {});

    std::unique_ptr<LocalMessengerPair> pair_;
    std::shared_ptr<FakeWindowSystem> fake_;
    std::shared_ptr<MonitorPlugin> plugin_;
};

// Qt Test calls init before each test function, so every test starts with a new messenger pair, a
// new fake and a new plugin.
void TestMonitorPlugin::init() {
    pair_ = std::make_unique<LocalMessengerPair>();
    fake_ = std::make_shared<FakeWindowSystem>();
    plugin_ = MonitorPlugin::registerWith(pair_->host(), fake_);
}

// The plugin is released before the messenger pair it was registered with.
void TestMonitorPlugin::cleanup() {
    plugin_.reset();
    pair_.reset();
    fake_.reset();
}

MethodResponse TestMonitorPlugin::call(const std::string& method, const EncodableValue& arguments) {
    // A new app-side channel is built for every call. The host-side plugin answers it, and the
    // reply arrives through the event loop that qWaitFor keeps running.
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
    // The status column is typed int, so the enum values are cast here and again in the comparison
    // in dispatcher.
    const int ok = int(MethodResponse::Status::success);
    const int notImplemented = int(MethodResponse::Status::notImplemented);
    const int error = int(MethodResponse::Status::error);
    const EncodableValue none;
    // The granted column sets the capture, title and session-watching permissions together, so
    // "thumbnailsAvailable" follows it. requestThumbnailAccess answers false and
    // thumbnailAccessRequestable answers true, even when granted is false.
    QTest::newRow("thumbnailsAvailable") << "thumbnailsAvailable" << none << true << ok << EncodableValue(true);
    QTest::newRow("thumbnailsAvailable denied")
        << "thumbnailsAvailable" << none << false << ok << EncodableValue(false);
    QTest::newRow("requestThumbnailAccess") << "requestThumbnailAccess" << none << false << ok << EncodableValue(false);
    QTest::newRow("thumbnailAccessRequestable")
        << "thumbnailAccessRequestable" << none << false << ok << EncodableValue(true);
    QTest::newRow("watchingAvailable") << "watchingAvailable" << none << true << ok << EncodableValue(true);
    QTest::newRow("watchingAvailable, backend blind to the session")
        << "watchingAvailable" << none << false << ok << EncodableValue(false);
    QTest::newRow("watchingSetup, nothing to offer")
        << "watchingSetup" << none << true << ok
        << EncodableValue(EncodableMap{{"step", std::string("none")}, {"message", std::string()}});
    QTest::newRow("accessibilityAvailable") << "accessibilityAvailable" << none << true << ok << EncodableValue(true);
    QTest::newRow("requestAccessibilityAccess")
        << "requestAccessibilityAccess" << none << false << ok << EncodableValue(false);
    // The stray argument 7 does not turn listWindows into an error. The window list is emptied in
    // dispatcher, so the reply is an empty list.
    QTest::newRow("listWindows, nothing on screen")
        << "listWindows" << EncodableValue(7) << true << ok << EncodableValue(EncodableList{});
    // Method names are matched by exact case, so "ListWindows" and "windowthumbnail" count as
    // unknown, just like "shutdown".
    QTest::newRow("letter case differs") << "ListWindows" << none << true << notImplemented << none;
    QTest::newRow("thumbnail letter case differs")
        << "windowthumbnail" << EncodableValue(EncodableMap{{"windowId", 1}}) << true << notImplemented << none;
    QTest::newRow("unknown method") << "shutdown" << none << true << notImplemented << none;
    // Error rows expect a null result. For those rows dispatcher checks the error code, message
    // and details instead.
    const EncodableValue badArgs = EncodableValue();
    // Only an integer "windowId" inside a map is accepted. The string "12", the double 12.0, the
    // wrong key "id", absent arguments and a list each give bad_args.
    QTest::newRow("windowId as string") << "windowThumbnail" << EncodableValue(EncodableMap{{"windowId", "12"}}) << true
                                        << error << badArgs;
    QTest::newRow("windowId as double") << "windowThumbnail" << EncodableValue(EncodableMap{{"windowId", 12.0}}) << true
                                        << error << badArgs;
    QTest::newRow("windowId missing") << "windowThumbnail" << EncodableValue(EncodableMap{{"id", 12}}) << true << error
                                      << badArgs;
    QTest::newRow("arguments missing") << "windowThumbnail" << none << true << error << badArgs;
    QTest::newRow("arguments a list") << "windowThumbnail" << EncodableValue(EncodableList{12}) << true << error
                                      << badArgs;
    // Ids outside the 32-bit window range, such as -1 and 2^32, are not argument errors: they
    // succeed with a null reply because they name no window.
    QTest::newRow("windowId negative names no window")
        << "windowThumbnail" << EncodableValue(EncodableMap{{"windowId", -1}}) << true << ok << none;
    QTest::newRow("windowId beyond 32 bits names no window")
        << "windowThumbnail" << EncodableValue(EncodableMap{{"windowId", std::int64_t{1} << 32}}) << true << ok << none;
    QTest::newRow("windowIcon of no window")
        << "windowIcon" << EncodableValue(EncodableMap{{"windowId", 5}}) << true << ok << none;
    QTest::newRow("windowIcon, windowId as string")
        << "windowIcon" << EncodableValue(EncodableMap{{"windowId", "5"}}) << true << error << badArgs;
    QTest::newRow("windowIcon, arguments missing") << "windowIcon" << none << true << error << badArgs;
    QTest::newRow("windowIcon, windowId beyond 32 bits names no window")
        << "windowIcon" << EncodableValue(EncodableMap{{"windowId", std::int64_t{1} << 32}}) << true << ok << none;
}

void TestMonitorPlugin::dispatcher() {
    QFETCH(QString, method);
    QFETCH(EncodableValue, arguments);
    QFETCH(bool, granted);
    QFETCH(int, status);
    QFETCH(EncodableValue, result);
    fake_->setCanCaptureWindows(granted);
    fake_->setCanReadTitles(granted);
    fake_->setWatchesSession(granted);
    // The fake holds a window whose id is exactly 2^32, owned by pid 1, which has an icon. A null
    // reply for the 2^32 rows therefore shows that the id was rejected, not looked up.
    fake_->setWindows({window(std::int64_t{1} << 32, 1, "Huge")});  // must never be reached through an id
    fake_->setIcon(1, picture(8, 8));
    // The listWindows rows expect an empty list, so the huge window is removed for them.
    if (method == "listWindows") fake_->setWindows({});
    const MethodResponse response = call(method.toStdString(), arguments);
    QCOMPARE(int(response.status), status);
    // toDebugString prints the actual reply in the failure message, making a mismatch readable.
    if (response.isSuccess()) QVERIFY2(response.result == result, toDebugString(response.result).c_str());
    if (response.isError()) {
        QCOMPARE(response.error.code, std::string("bad_args"));
        // The message is built from the method name, for example "windowIcon requires an Int
        // windowId".
        QCOMPARE(response.error.message, method.toStdString() + " requires an Int windowId");
        QVERIFY(response.error.details.isNull());
    }
}

void TestMonitorPlugin::watcherSendsOnlyChanges() {
    // The fake reports this window before anyone listens, so the first event comes from the listen
    // itself and reports window 11.
    fake_->setFrontmost(front(11, "org.example.Editor"));

    auto subscription = EventChannel(pair_->app(), kFrontmostWindowChannel).listen();
    QSignalSpy events(subscription.get(), &EventSubscription::event);
    QTRY_COMPARE(events.count(), 1);
    QVERIFY(events.takeFirst().at(0).value<EncodableValue>() == frontEvent(11, "org.example.Editor"));

    // A frontmost value of nullopt means the fake reports no frontmost window. An expected value
    // of nullopt means no event may arrive for this step.
    struct Step {
        const char* what;
        std::optional<FrontWindow> frontmost;
        std::optional<EncodableValue> expected;
    };
    // The steps run in order, and each result depends on the last event sent. An event goes out
    // only when the window id, the app id or the title differs from it. For example, after the
    // initial 11/Editor event, reporting 11/Editor again sends nothing, while 12/Editor does. A
    // missing frontmost window and an id of 2^32 send nothing. Invalid UTF-8 such as "caf\xe9"
    // arrives with U+FFFD in place of the bad byte.
    const std::vector<Step> steps = {
        {"same window stays in front", front(11, "org.example.Editor"), std::nullopt},
        {"switch between two windows of one application", front(12, "org.example.Editor"),
         frontEvent(12, "org.example.Editor")},
        {"application without an id", front(21, std::nullopt, 200), frontEvent(21, nullptr)},
        {"the host itself in front", front(31, kAppId, 300), frontEvent(31, kAppId)},
        {"no frontmost window", std::nullopt, std::nullopt},
        {"a window id beyond 32 bits", front(std::int64_t{1} << 32, "org.example.Huge"), std::nullopt},
        {"same window, application id changes", front(31, "org.example.Other", 300),
         frontEvent(31, "org.example.Other")},
        // A browser that switches tabs: the same window under a new title.
        {"the window gains a title", front(31, "org.example.Other", 300, "Project docs"),
         frontEvent(31, "org.example.Other", "Project docs")},
        {"same title again", front(31, "org.example.Other", 300, "Project docs"), std::nullopt},
        {"the title changes", front(31, "org.example.Other", 300, "Funny cats \u2014 YouTube"),
         frontEvent(31, "org.example.Other", "Funny cats \u2014 YouTube")},
        {"a title that is not UTF-8 arrives mended", front(31, "org.example.Other", 300, "caf\xe9"),
         frontEvent(31, "org.example.Other", "caf\uFFFD")},
        {"titles may not be read", front(31, "org.example.Other", 300, "Hidden"), frontEvent(31, "org.example.Other")},
    };
    for (const auto& step : steps) {
        // Title reading is switched off only for the last step. That step sends an event without a
        // "title" key, which differs from the previous titled event.
        if (std::string_view(step.what) == "titles may not be read") fake_->setCanReadTitles(false);
        fake_->setFrontmost(step.frontmost);
        // The poll is driven by hand so each step is checked on its own. The 10 ms wait lets any
        // queued event arrive before an empty spy is taken as "nothing sent".
        plugin_->pollFrontmostWindow();
        QTest::qWait(10);
        if (step.expected) {
            QTRY_COMPARE_WITH_TIMEOUT(events.count(), 1, 5000);
            QVERIFY2(events.takeFirst().at(0).value<EncodableValue>() == *step.expected, step.what);
        } else {
            QVERIFY2(events.isEmpty(), step.what);
        }
    }
}

// A backend that announces changes gets them sent right away, not at the next poll; the announcements stop with
// the listening.
void TestMonitorPlugin::announcedChangesAreSentAtOnce() {
    fake_->setFrontmost(front(11, "org.example.Editor"));
    auto subscription = EventChannel(pair_->app(), kFrontmostWindowChannel).listen();
    QSignalSpy events(subscription.get(), &EventSubscription::event);
    QTRY_COMPARE(events.count(), 1);
    QVERIFY(fake_->hasFrontmostListener());

    // The count before the announcement is recorded. An announcement makes the plugin query the
    // fake once, synchronously, while the event itself arrives later through the event loop.
    const int asked = fake_->calls("frontmostWindow");
    fake_->setFrontmost(front(12, "org.example.Editor"));
    fake_->announceFrontmostChange();
    QCOMPARE(fake_->calls("frontmostWindow"), asked + 1);  // asked inside the announcement
    QTRY_COMPARE(events.count(), 2);
    QVERIFY(events.at(1).at(0).value<EncodableValue>() == frontEvent(12, "org.example.Editor"));

    // After cancel, the plugin stops watching and removes its listener from the fake. A later
    // announcement then triggers no frontmostWindow query, and the count stays at asked + 1.
    subscription->cancel();
    QTRY_VERIFY(!plugin_->isWatching());
    QVERIFY(!fake_->hasFrontmostListener());
    fake_->announceFrontmostChange();
    QCOMPARE(fake_->calls("frontmostWindow"), asked + 1);
}

void TestMonitorPlugin::listenCancelListenResends() {
    fake_->setFrontmost(front(11, "org.example.Editor"));
    EventChannel channel(pair_->app(), kFrontmostWindowChannel);

    auto first = channel.listen();
    QSignalSpy firstEvents(first.get(), &EventSubscription::event);
    QTRY_COMPARE(firstEvents.count(), 1);
    QVERIFY(plugin_->isWatching());
    first->cancel();
    QTRY_VERIFY(!plugin_->isWatching());
    // No one is listening, so this poll sends nothing. Window 11 was the last window sent, yet the
    // second listen still receives it, which shows that a listen resets the record of what was
    // last sent.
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

// The change to window 12 is never announced, so only the plugin's periodic poll can find it. The
// 3000 ms limit leaves room for that poll to run.
void TestMonitorPlugin::timerPollsEverySecond() {
    fake_->setFrontmost(front(11, "org.example.Editor"));
    auto subscription = EventChannel(pair_->app(), kFrontmostWindowChannel).listen();
    QSignalSpy events(subscription.get(), &EventSubscription::event);
    QTRY_COMPARE(events.count(), 1);
    fake_->setFrontmost(front(12, "org.example.Editor"));  // not announced: the poll finds it
    QTRY_COMPARE_WITH_TIMEOUT(events.count(), 2, 3000);
}

// listWindows runs twice, once with titles readable and once without, and the same filtering is
// expected both times.
void TestMonitorPlugin::listWindows_data() {
    QTest::addColumn<bool>("canReadTitles");
    QTest::newRow("titles readable") << true;
    QTest::newRow("titles not readable") << false;
}

void TestMonitorPlugin::listWindows() {
    QFETCH(bool, canReadTitles);
    fake_->setCanReadTitles(canReadTitles);
    const std::optional<std::string> none;
    // Entries with a nonzero layer or no layer are left out. So are entries missing a window id,
    // an owner pid or an owner name, and entries whose pid is beyond 32 bits. The remaining
    // windows 10, 20, 40 and 12 keep the fake's order, and every invalid byte in the text becomes
    // the UTF-8 encoding of U+FFFD.
    fake_->setWindows({
        window(10, 100, "Alpha", "org.example.Alpha", "Alpha main"),
        window(90, 100, "Alpha", "org.example.Alpha", "menu", 25),                 // a menu: not listed
        WindowEntry{91, 100, std::string("Alpha"), none, none, std::nullopt, {}},  // no layer: not listed
        window(20, 200, "Beta"),
        WindowEntry{std::nullopt, 200, std::string("Beta"), none, none, 0, {}},  // skipped: no window id
        WindowEntry{92, std::nullopt, std::string("Beta"), none, none, 0, {}},   // skipped: no owner
        WindowEntry{93, 200, std::nullopt, none, none, 0, {}},                   // skipped: no owner name
        window(94, std::int64_t{1} << 40, "Huge pid"),                           // skipped: pid beyond 32 bits
        window(40, 400, "Bad \xff name", "bad.\xff", "T\xfftle"),
        window(12, 100, "Alpha", "org.example.Alpha", "Alpha second"),
    });
    const MethodResponse response = call("listWindows");
    QVERIFY(response.isSuccess());
    // When titles cannot be read, the "title" key stays in each record but holds null. Beta has
    // neither an app id nor a title, so both fields are null regardless.
    auto title = [canReadTitles](const char* text) { return canReadTitles ? EncodableValue(text) : EncodableValue(); };
    const EncodableValue expected = EncodableList{
        record(10, 100, "Alpha", "org.example.Alpha", title("Alpha main")),
        record(20, 200, "Beta", nullptr, nullptr),
        // Text made valid UTF-8.
        record(40, 400, "Bad \xef\xbf\xbd name", "bad.\xef\xbf\xbd", title("T\xef\xbf\xbdtle")),
        record(12, 100, "Alpha", "org.example.Alpha", title("Alpha second")),
    };
    QVERIFY2(response.result == expected, toDebugString(response.result).c_str());
    // The whole reply comes from exactly one onScreenWindows query to the fake.
    QCOMPARE(fake_->calls("onScreenWindows"), 1);
}

// Applications that are not regular, or that lack an id or a name, are left out (entries 5, 6 and
// 7). The rest are ordered by the code points of their names, so uppercase "Same" and "Zulu" come
// before lowercase "apple" and "zeta". The two "Same" entries come out as a.same1 then a.same2.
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
    // Each item of the reply is read as a map carrying a "bundleId" string.
    for (const auto& item : *response.result.asList()) ids.push_back(*item.find("bundleId")->asString());
    QCOMPARE(ids, (std::vector<std::string>{"a.same1", "a.same2", "a.zulu", "a.apple", "a.zeta", "a.emile"}));
    // The reply keeps the decomposed spelling of the name even though the ordering treats it as
    // the precomposed letter. Each item holds only "bundleId" and "name".
    QVERIFY(response.result.asList()->back() ==
            EncodableValue(EncodableMap{{"bundleId", "a.emile"}, {"name", "E\xcc\x81mile"}}));
}

// An invalid captured size leaves no capture configured. A size of 0x0 stores a null image, so the
// capture exists but yields nothing usable.
void TestMonitorPlugin::thumbnails_data() {
    QTest::addColumn<QSize>("captured");  // invalid: no picture
    QTest::addColumn<bool>("canCapture");
    QTest::addColumn<bool>("windowExists");
    QTest::addColumn<QSize>("icon");      // invalid: no icon
    QTest::addColumn<QSize>("expected");  // invalid: null reply
    // Captures are scaled down to at most 300 pixels wide with proportions kept. For example,
    // 1000x601 becomes 300 by 601*0.3=180.3, rounded to 180, and 3000x2 would give 0.2 but keeps
    // one pixel. Narrower captures such as 200x150 are left as they are.
    QTest::newRow("1000x601 scaled to 300x180") << QSize(1000, 601) << true << true << QSize(32, 32) << QSize(300, 180);
    QTest::newRow("200 wide not enlarged") << QSize(200, 150) << true << true << QSize() << QSize(200, 150);
    QTest::newRow("sliver keeps one pixel") << QSize(3000, 2) << true << true << QSize() << QSize(300, 1);
    // Without capture permission, or when there is no usable capture, the owner's icon is sent at
    // its own size: 64x48 stays 64x48.
    QTest::newRow("no permission gives the icon") << QSize(800, 600) << false << true << QSize(64, 48) << QSize(64, 48);
    QTest::newRow("capture fails gives the icon") << QSize() << true << true << QSize(16, 16) << QSize(16, 16);
    QTest::newRow("empty picture gives the icon") << QSize(0, 0) << true << true << QSize(16, 16) << QSize(16, 16);
    QTest::newRow("no picture, no icon") << QSize() << true << true << QSize() << QSize();
    // Even though pid 70 has an icon, a window that is no longer listed gets a null reply.
    QTest::newRow("window no longer exists") << QSize() << true << false << QSize(16, 16) << QSize();
}

void TestMonitorPlugin::thumbnails() {
    QFETCH(QSize, captured);
    QFETCH(bool, canCapture);
    QFETCH(bool, windowExists);
    QFETCH(QSize, icon);
    QFETCH(QSize, expected);
    fake_->setCanCaptureWindows(canCapture);
    if (windowExists) fake_->setWindows({window(7, 70, "Seven")});
    if (captured.isValid()) {
        fake_->setCapture(7, captured.isEmpty() ? QImage() : picture(captured.width(), captured.height()));
    }
    // Icons are keyed by the owner pid, and 70 is the pid that owns window 7.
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
    // The fake is asked to capture only when permission is granted, and that capture runs on a
    // thread other than the one that created the fake.
    QCOMPARE(fake_->calls("captureWindow"), canCapture ? 1 : 0);
    QVERIFY(fake_->capturedOffCreatorThread());
}

// The icon alone, whatever the capture permission: small enough for a badge, never enlarged, proportions kept.
void TestMonitorPlugin::windowIcons_data() {
    QTest::addColumn<bool>("windowExists");
    QTest::addColumn<QSize>("icon");      // invalid: no icon
    QTest::addColumn<QSize>("expected");  // invalid: null reply
    QTest::newRow("large icon scaled down") << true << QSize(512, 512) << QSize(64, 64);
    QTest::newRow("small icon as it is") << true << QSize(16, 16) << QSize(16, 16);
    QTest::newRow("wide icon keeps its proportions") << true << QSize(256, 64) << QSize(64, 16);
    QTest::newRow("tall icon keeps its proportions") << true << QSize(32, 200) << QSize(10, 64);
    QTest::newRow("sliver keeps one pixel") << true << QSize(1000, 2) << QSize(64, 1);
    QTest::newRow("no icon") << true << QSize() << QSize();
    QTest::newRow("window no longer exists") << false << QSize(16, 16) << QSize();
}

void TestMonitorPlugin::windowIcons() {
    QFETCH(bool, windowExists);
    QFETCH(QSize, icon);
    QFETCH(QSize, expected);
    fake_->setCanCaptureWindows(true);
    if (windowExists) fake_->setWindows({window(7, 70, "Seven")});
    // If this 800x600 capture were used, the reply size would expose it. The captureWindow count
    // checked below must stay at zero.
    fake_->setCapture(7, picture(800, 600));  // never sent for an icon
    if (icon.isValid()) fake_->setIcon(70, picture(icon.width(), icon.height()));

    const MethodResponse response = call("windowIcon", EncodableMap{{"windowId", 7}});
    QVERIFY(response.isSuccess());
    QCOMPARE(fake_->calls("captureWindow"), 0);
    if (!expected.isValid()) {
        QVERIFY(response.result.isNull());
        return;
    }
    const auto png = response.result.asQByteArray();
    QVERIFY(png);
    QCOMPARE(QImage::fromData(*png, "PNG").size(), expected);
}

// All six requests are sent before any reply is awaited. Each window has a distinct capture size
// of 10i by 5i, so a reply routed to the wrong request would show up as a size mismatch: window 3,
// for instance, must decode to 30x15.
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

// DISPLAY is unset only while createWindowSystem runs, then restored if it had a value. The
// backend built this way reports empty lists, a null thumbnail and no frontmost events within 50
// ms.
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

// QTEST_GUILESS_MAIN runs these tests without a GUI application, and the fake backend together
// with QImage is enough for them.
QTEST_GUILESS_MAIN(TestMonitorPlugin)
#include "tst_monitor_plugin.moc"
