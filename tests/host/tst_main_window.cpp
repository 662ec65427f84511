/*
 * Checks the host's main window against a FakeWindowSystem, so no real window backend is needed.
 * windowOnTheDesktop shows the window and reads its X11 properties through the xprop tool, which
 * needs an X11 display. servicesForTheApp reaches the registered MonitorPlugin through the app
 * view's messenger, using both a method call and an event subscription. closingQuits runs the real
 * event loop until a close ends it. appShutsDownBeforeTheMessenger destroys a window whose root
 * still holds a subscription.
 */
#include "host/main_window.h"
#include "host/monitor_plugin.h"
#include "support/fake_window_system.h"
#include "toolkit/core/app_id.h"
#include "toolkit/widgets/app_view.h"

#include <QApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace pestrel;

namespace {

// A root that would like far more room than the window has.
class GreedyRoot final : public QWidget {
public:
    // The 1600x1400 hint lets windowOnTheDesktop check that setting this root does not grow the
    // window: the size read before setRoot must still hold after show.
    QSize sizeHint() const override { return {1600, 1400}; }
};

// An app root that listens to the frontmost-window events for as long as it lives.
class ListeningRoot final : public QWidget {
public:
    // The subscription opens when the root is built and is released only when the root is
    // destroyed. appShutsDownBeforeTheMessenger relies on that release happening during window
    // teardown.
    explicit ListeningRoot(BinaryMessenger& messenger)
        : subscription_(EventChannel(messenger, kFrontmostWindowChannel).listen()) {}

private:
    std::unique_ptr<EventSubscription> subscription_;
};

}  // namespace

class TestMainWindow final : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this once before the first test function, so every test sees the configured
    // host application.
    void initTestCase() { configureHostApplication(); }
    void windowOnTheDesktop();
    void servicesForTheApp();
    void closingQuits();
    void appShutsDownBeforeTheMessenger();
};

void TestMainWindow::windowOnTheDesktop() {
    MainWindow window(std::make_shared<FakeWindowSystem>());
    const QSize before = window.size();
    window.appView()->setRoot(new GreedyRoot);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.windowTitle(), QStringLiteral("Pestrel"));
    QCOMPARE(window.size(), before);

    // The native window id is passed to xprop, and only the three named properties are printed. If
    // xprop cannot start or hangs, the 5000 ms wait fails the test.
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"),
                {QStringLiteral("-id"), QString::number(window.winId()), QStringLiteral("WM_CLASS"),
                 QStringLiteral("_NET_WM_NAME"), QStringLiteral("WM_NORMAL_HINTS")});
    QVERIFY(xprop.waitForFinished(5000));
    const QString properties = QString::fromUtf8(xprop.readAllStandardOutput());
    // xprop prints WM_CLASS as two quoted strings, so matching a comma followed by the quoted id
    // checks that the second, class string equals kAppId.
    QVERIFY2(properties.contains(QStringLiteral(", \"%1\"").arg(QString::fromLatin1(kAppId))), qPrintable(properties));
    QVERIFY2(properties.contains(QStringLiteral("_NET_WM_NAME(UTF8_STRING) = \"Pestrel\"")), qPrintable(properties));
    // The window manager places the window (no position asked for), and it keeps the home screen whole.
    QVERIFY2(!properties.contains(QStringLiteral("specified location")), qPrintable(properties));
    // xprop prints WM_NORMAL_HINTS as "program specified minimum size: W by H", so this confirms
    // that kMinimumSize was passed to the window manager.
    QVERIFY2(properties.contains(QStringLiteral("program specified minimum size: %1 by %2")
                                     .arg(MainWindow::kMinimumSize.width())
                                     .arg(MainWindow::kMinimumSize.height())),
             qPrintable(properties));
    // Its title bar is on the screen.
    QTRY_VERIFY(window.geometry().top() > window.frameGeometry().top());
    // A frame top at zero or below it on screen means the title bar was not pushed above the top
    // edge.
    QVERIFY(window.frameGeometry().top() >= 0);
}

void TestMainWindow::servicesForTheApp() {
    auto fake = std::make_shared<FakeWindowSystem>();
    fake->setWindows({WindowEntry{5, 50, std::string("Five"), std::string("org.example.Five"), {}, 0, {}}});
    fake->setFrontmost(FrontWindow{5, 50, std::string("org.example.Five")});
    MainWindow window(fake);
    QVERIFY(window.plugins().contains("MonitorPlugin"));
    QVERIFY(!window.plugins().registrarFor("MonitorPlugin"));  // one plug-in per key
    QVERIFY(window.appView()->audioPlayback());
    BinaryMessenger* messenger = window.appView()->messenger();
    QVERIFY(messenger);

    // The fake holds exactly one window (id 5, pid 50), so a listWindows that reaches the plugin
    // over this messenger yields a one-element list.
    auto answer = MethodChannel(*messenger, kMonitorChannel).invokeMethod("listWindows");
    QTRY_VERIFY(answer.isFinished());
    QCOMPARE(answer.result().result.asList()->size(), std::size_t{1});

    // No frontmost change happens after listening, so the single expected event is the one sent
    // for window 5 when the listen arrives.
    auto events = EventChannel(*messenger, kFrontmostWindowChannel).listen();
    QSignalSpy spy(events.get(), &EventSubscription::event);
    QTRY_COMPARE(spy.count(), 1);
}

void TestMainWindow::closingQuits() {
    QVERIFY(QApplication::quitOnLastWindowClosed());
    MainWindow window(std::make_shared<FakeWindowSystem>());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The window closes after 100 ms, and the last window closing should make exec return 0. If it
    // does not, the 10 s timer exits with 99, so the compare fails instead of the test hanging.
    QTimer::singleShot(100, &window, &QWidget::close);
    QTimer::singleShot(10000, qApp, [] { QApplication::exit(99); });  // would mean the close did not quit
    QCOMPARE(QApplication::exec(), 0);
}

void TestMainWindow::appShutsDownBeforeTheMessenger() {
    auto fake = std::make_shared<FakeWindowSystem>();
    // Held in a unique_ptr so the window can be destroyed at a chosen moment while the fake,
    // shared through fake, outlives it.
    auto window = std::make_unique<MainWindow>(fake);
    window->appView()->setRoot(new ListeningRoot(*window->appView()->messenger()));
    QTRY_VERIFY(fake->calls("frontmostWindow") > 0);  // the listen reached the host
    window.reset();  // the root cancels its subscription on a messenger that must still exist
    // Gives the event loop 20 ms to run anything queued by the teardown while the test is still
    // active.
    QTest::qWait(20);
}

QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
