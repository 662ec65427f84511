// The monitor channels end to end on a real X server (run under scripts/test-env): real xterm and xlogo windows
// activated with xdotool, and a window of this process configured as Pestrel's own, seen from the app's side
// of the channels.

#include "host/main_window.h"
#include "host/monitor_plugin.h"
#include "toolkit/core/app_id.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

using namespace pestrel;

namespace {

QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(15000)) return {};
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

}  // namespace

class TestMonitorPluginX11 final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void frontmostEventsFollowActivation();
    void listWindowsFrontToBack();
    void thumbnailsOfLiveAndClosedWindows();

private:
    // Starts a program and answers its one client window, or 0.
    std::int64_t start(QProcess& process, const QString& program, const QStringList& arguments, const QString& cls);
    void activate(std::int64_t window) {
        run(QStringLiteral("xdotool"),
            {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window)});
    }
    MethodResponse call(const std::string& method, const EncodableValue& arguments = {});

    LocalMessengerPair pair_;
    std::shared_ptr<MonitorPlugin> plugin_;
    QProcess term_;
    QProcess logo_;
    std::int64_t termWindow_ = 0;
    std::int64_t logoWindow_ = 0;
};

std::int64_t TestMonitorPluginX11::start(QProcess& process, const QString& program, const QStringList& arguments,
                                         const QString& cls) {
    process.start(program, arguments);
    if (!process.waitForStarted(10000)) return 0;
    // xdotool gives up when a window it looks at vanishes meanwhile; ask again until the window shows up.
    for (int attempt = 0; attempt < 20; ++attempt) {
        const QString found =
            run(QStringLiteral("xdotool"),
                {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                 QStringLiteral("--pid"), QString::number(process.processId()), QStringLiteral("--class"), cls});
        const std::int64_t window = found.split(QLatin1Char('\n')).constLast().toLongLong();
        if (window > 0) return window;
        QThread::msleep(250);
    }
    return 0;
}

void TestMonitorPluginX11::initTestCase() {
    configureHostApplication();
    plugin_ = MonitorPlugin::registerWith(pair_.host(), createWindowSystem());
    termWindow_ =
        start(term_, QStringLiteral("xterm"),
              {QStringLiteral("-class"), QStringLiteral("PestrelProbe"), QStringLiteral("-title"),
               QStringLiteral("Probe \u00e9t\u00e9"), QStringLiteral("-geometry"), QStringLiteral("80x24+40+40")},
              QStringLiteral("PestrelProbe"));
    logoWindow_ = start(logo_, QStringLiteral("xlogo"), {QStringLiteral("-geometry"), QStringLiteral("150x120+300+60")},
                        QStringLiteral("XLogo"));
    QVERIFY(termWindow_ > 0);
    QVERIFY(logoWindow_ > 0);
}

void TestMonitorPluginX11::cleanupTestCase() {
    for (QProcess* p : {&term_, &logo_}) {
        p->kill();
        p->waitForFinished(5000);
    }
}

MethodResponse TestMonitorPluginX11::call(const std::string& method, const EncodableValue& arguments) {
    QFuture<MethodResponse> future = MethodChannel(pair_.app(), kMonitorChannel).invokeMethod(method, arguments);
    if (!QTest::qWaitFor([&future] { return future.isFinished(); }, 10000))
        return MethodResponse::failure({"timeout", "", {}});
    return future.result();
}

void TestMonitorPluginX11::frontmostEventsFollowActivation() {
    activate(termWindow_);
    auto subscription = EventChannel(pair_.app(), kFrontmostWindowChannel).listen();
    QSignalSpy events(subscription.get(), &EventSubscription::event);
    const auto lastEvent = [&events] { return events.constLast().at(0).value<EncodableValue>(); };
    QTRY_VERIFY(!events.isEmpty());
    QVERIFY2(
        lastEvent() == EncodableValue(EncodableMap{
                           {"windowId", termWindow_}, {"bundleId", "PestrelProbe"}, {"title", "Probe \u00e9t\u00e9"}}),
        toDebugString(lastEvent()).c_str());
    // A new title of the front window is a new event.
    run(QStringLiteral("xdotool"), {QStringLiteral("set_window"), QStringLiteral("--name"), QStringLiteral("Thesis"),
                                    QString::number(termWindow_)});
    QTRY_VERIFY_WITH_TIMEOUT(
        lastEvent() ==
            EncodableValue(EncodableMap{{"windowId", termWindow_}, {"bundleId", "PestrelProbe"}, {"title", "Thesis"}}),
        10000);
    run(QStringLiteral("xdotool"), {QStringLiteral("set_window"), QStringLiteral("--name"),
                                    QStringLiteral("Probe \u00e9t\u00e9"), QString::number(termWindow_)});

    activate(logoWindow_);
    QTRY_VERIFY_WITH_TIMEOUT(lastEvent() == EncodableValue(EncodableMap{
                                                {"windowId", logoWindow_}, {"bundleId", "XLogo"}, {"title", "xlogo"}}),
                             5000);

    // Pestrel's own window carries the application id.
    QWidget own;
    own.setWindowTitle(QStringLiteral("Pestrel"));
    own.resize(200, 100);
    own.show();
    QVERIFY(QTest::qWaitForWindowExposed(&own));
    activate(static_cast<std::int64_t>(own.winId()));
    QTRY_VERIFY_WITH_TIMEOUT(
        lastEvent() ==
            EncodableValue(EncodableMap{
                {"windowId", static_cast<std::int64_t>(own.winId())}, {"bundleId", kAppId}, {"title", "Pestrel"}}),
        5000);
    const auto count = events.count();
    QTest::qWait(1500);  // a full poll period with nothing changed
    QCOMPARE(events.count(), count);
}

void TestMonitorPluginX11::listWindowsFrontToBack() {
    activate(termWindow_);
    activate(logoWindow_);
    const MethodResponse response = call("listWindows");
    QVERIFY(response.isSuccess());
    std::vector<std::int64_t> order;
    for (const auto& record : *response.result.asList()) {
        const std::int64_t id = *record.find("windowId")->asInt();
        if (id == termWindow_) {
            QCOMPARE(*record.find("ownerPid")->asInt(), term_.processId());
            QCOMPARE(*record.find("bundleId")->asQString(), QStringLiteral("PestrelProbe"));
            QCOMPARE(*record.find("title")->asQString(), QStringLiteral("Probe \u00e9t\u00e9"));
        }
        if (id == termWindow_ || id == logoWindow_) order.push_back(id);
    }
    QCOMPARE(order, (std::vector<std::int64_t>{logoWindow_, termWindow_}));
}

void TestMonitorPluginX11::thumbnailsOfLiveAndClosedWindows() {
    const MethodResponse live = call("windowThumbnail", EncodableMap{{"windowId", termWindow_}});
    QVERIFY(live.isSuccess());
    const auto png = live.result.asQByteArray();
    QVERIFY(png);
    const QImage image = QImage::fromData(*png, "PNG");
    QVERIFY(!image.isNull());
    QVERIFY(image.width() <= kThumbnailMaxWidth);
    QVERIFY(image.width() > 0 && image.height() > 0);

    logo_.kill();
    QVERIFY(logo_.waitForFinished(5000));
    QTRY_VERIFY(call("windowThumbnail", EncodableMap{{"windowId", logoWindow_}}) == MethodResponse::success(nullptr));
}

QTEST_MAIN(TestMonitorPluginX11)
#include "tst_monitor_plugin_x11.moc"
