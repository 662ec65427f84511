// When Pestrel notifies, and what it sends: a recording notification service on a private session bus (a
// dbus-daemon the test starts and stops) stands in for the desktop's, so the rules can be checked on the manual
// clock. The real daemon, dunst, is driven in e2e_desktop_test.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QtTest>

#include "presence/desktop_presence.h"
#include "presence/notifier.h"
#include "support/faulty_file_ops.h"
#include "support/private_bus.h"
#include "support/screen_harness.h"

using namespace pestrel;
using namespace std::chrono_literals;

namespace {

// Answers Notify with increasing ids and keeps what it was sent.
class RecordingService final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Sent {
        QString summary;
        QString body;
        QStringList actions;
        uint replaces;
    };
    std::vector<Sent> sent;
    QStringList capabilities{QStringLiteral("actions"), QStringLiteral("body")};
    std::vector<uint> closed;

public slots:
    QStringList GetCapabilities() { return capabilities; }
    uint Notify(const QString&, uint replaces, const QString&, const QString& summary, const QString& body,
                const QStringList& actions, const QVariantMap&, int) {
        sent.push_back({summary, body, actions, replaces});
        return static_cast<uint>(sent.size()) + 40;
    }
    void CloseNotification(uint id) { closed.push_back(id); }
};

void invoke(uint id, const QString& key) {
    QDBusMessage signal =
        QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                   QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("ActionInvoked"));
    signal << id << key;
    QDBusConnection::sessionBus().send(signal);
}

}  // namespace

class TestNotifications : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void segmentEndsAndCompletionNotify();
    void quietWhileTheWindowIsActiveOrTurnedOff();
    void aMinuteBeforeTheEndOffersFiveMore();
    void namesAreTextWhereTheBodyIsMarkup();
    void unsavedSessionToldOnceWhileAway_data();
    void unsavedSessionToldOnceWhileAway();

private:
    std::unique_ptr<test::PrivateSessionBus> bus_;
    RecordingService service_;
};

void TestNotifications::initTestCase() {
    // A bus of this test's own, so no notification daemon of the desktop (or one a bus started on demand) answers.
    bus_ = std::make_unique<test::PrivateSessionBus>();
    QVERIFY(!bus_->address().isEmpty());
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus_->address().toUtf8());
    QDBusConnection bus = QDBusConnection::sessionBus();
    QVERIFY(bus.isConnected());
    QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service_,
                               QDBusConnection::ExportAllSlots));
    QVERIFY2(bus.registerService(QStringLiteral("org.freedesktop.Notifications")),
             "another notification service owns the name");
}

void TestNotifications::cleanupTestCase() {
    QDBusConnection::sessionBus().unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    bus_.reset();
}

void TestNotifications::segmentEndsAndCompletionNotify() {
    service_.sent.clear();
    SessionControllerArgs args;
    args.savedTimers = {SavedTimerEntry{test::window("Essay", 25min), {}}};
    args.readyFocusSeconds = 60;
    args.readyRestSeconds = 30;
    args.readyWindows = 3;
    test::Harness h(args);
    QWidget window;  // never shown, so never the active window
    DesktopPresence presence(*h.controller, &window);
    h.controller->startSession();

    // The first focus window runs out: the rest is announced with a button that skips it.
    h.run(60s);
    QTRY_COMPARE(service_.sent.size(), std::size_t{1});
    QCOMPARE(service_.sent[0].summary, QStringLiteral("Focus done \u2014 rest 30 s"));
    QCOMPARE(service_.sent[0].body, QStringLiteral("Essay"));
    QCOMPARE(service_.sent[0].actions, (QStringList{"skip-rest", "Skip rest", "default", "Show"}));
    QCOMPARE(service_.sent[0].replaces, 0u);
    // Another program's notification with the same action key skips nothing; Pestrel's does.
    invoke(7, QStringLiteral("skip-rest"));
    QTest::qWait(200);
    QCOMPARE(h.controller->segmentKind(), SegmentKind::rest);
    invoke(41, QStringLiteral("skip-rest"));
    QTRY_COMPARE(h.controller->segmentKind(), SegmentKind::focus);
    // A skipped rest is not announced as over.
    QTest::qWait(200);
    QCOMPARE(service_.sent.size(), std::size_t{1});

    h.run(60s);
    h.run(30s);
    QTRY_COMPARE(service_.sent.size(), std::size_t{3});
    QCOMPARE(service_.sent[2].summary, QStringLiteral("Rest over \u2014 back to Essay"));
    QCOMPARE(service_.sent[2].actions, (QStringList{"default", "Show"}));
    QCOMPARE(service_.sent[2].replaces, 42u);  // replaces the one before, so they never pile up

    h.run(60s);
    QTRY_COMPARE(service_.sent.size(), std::size_t{4});
    QCOMPARE(service_.sent[3].summary, QStringLiteral("Session complete \u2014 100% on task"));
    QCOMPARE(service_.sent[3].body, QStringLiteral("Essay \u00b7 3 focus windows \u00b7 #1 all time"));
}

void TestNotifications::quietWhileTheWindowIsActiveOrTurnedOff() {
    service_.sent.clear();
    SessionControllerArgs args;
    args.savedTimers = {SavedTimerEntry{test::window("Essay", 25min), {}}};
    args.readyFocusSeconds = 60;
    args.readyRestSeconds = 30;
    args.readyWindows = 3;
    test::Harness h(args);
    QWidget window;
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    DesktopPresence presence(*h.controller, &window);
    h.controller->startSession();
    h.run(90s);  // focus done, rest over: the user was looking at Pestrel all along
    QTest::qWait(300);
    QVERIFY(service_.sent.empty());

    window.hide();
    h.controller->setNotifications(false);
    h.run(90s);
    QTest::qWait(300);
    QVERIFY(service_.sent.empty());
    h.controller->setNotifications(true);
    h.run(60s);
    QTRY_COMPARE(service_.sent.size(), std::size_t{1});
    QVERIFY(service_.sent[0].summary.startsWith(QStringLiteral("Session complete")));
}

void TestNotifications::aMinuteBeforeTheEndOffersFiveMore() {
    service_.sent.clear();
    service_.closed.clear();
    SessionControllerArgs args;
    args.savedTimers = {SavedTimerEntry{test::window("Essay", 25min), {}}};
    args.readyFocusSeconds = 120;
    args.readyRestSeconds = 30;
    args.readyWindows = 2;
    test::Harness h(args);
    QWidget window;  // never shown, so never the active window
    DesktopPresence presence(*h.controller, &window);
    h.controller->startSession();

    // From when the countdown reads 01:00.
    h.run(59s);
    QTest::qWait(200);
    QVERIFY(service_.sent.empty());
    h.run(1s);
    QTRY_COMPARE(service_.sent.size(), std::size_t{1});
    QCOMPARE(service_.sent[0].summary, QStringLiteral("Focus ends in a minute"));
    QCOMPARE(service_.sent[0].body, QStringLiteral("Essay"));
    QCOMPARE(service_.sent[0].actions, (QStringList{"extend", "+5 min", "default", "Show"}));
    h.run(10s);  // once per segment
    QTest::qWait(200);
    QCOMPARE(service_.sent.size(), std::size_t{1});

    // The button adds five minutes and the offer is taken back; a minute before the new end it comes again.
    invoke(41, QStringLiteral("extend"));
    QTRY_COMPARE(std::chrono::ceil<std::chrono::seconds>(h.controller->remaining()), 350s);
    QTRY_COMPARE(service_.closed, std::vector<uint>{41});
    h.run(289s);
    QTest::qWait(200);
    QCOMPARE(service_.sent.size(), std::size_t{1});
    h.run(1s);
    QTRY_COMPARE(service_.sent.size(), std::size_t{2});
    QCOMPARE(service_.sent[1].summary, QStringLiteral("Focus ends in a minute"));
    QCOMPARE(h.controller->progress().completed, 0);

    // The end of focus replaces the offer; with the offer turned off, the next focus window ends unannounced.
    h.run(60s);
    QTRY_COMPARE(service_.sent.size(), std::size_t{3});
    QCOMPARE(service_.sent[2].summary, QStringLiteral("Focus done \u2014 rest 30 s"));
    h.controller->setOfferExtend(false);
    h.controller->skip();
    h.run(119s);
    QTest::qWait(200);
    QCOMPARE(service_.sent.size(), std::size_t{3});
}

void TestNotifications::namesAreTextWhereTheBodyIsMarkup() {
    // A name is whatever a file or another program said; a service that reads the body as markup must show it as
    // written, not load the image it names.
    const QString name = QStringLiteral("<img src=\"/dev/zero\"> <b>Essay</b> & co");
    const QString escaped = QStringLiteral("&lt;img src=&quot;/dev/zero&quot;&gt; &lt;b&gt;Essay&lt;/b&gt; &amp; co");
    struct Case {
        QStringList capabilities;
        QString expected;
    };
    for (const Case& c : {Case{{QStringLiteral("body"), QStringLiteral("body-markup")}, escaped},
                          Case{{QStringLiteral("body")}, name}}) {
        service_.capabilities = c.capabilities;
        service_.sent.clear();
        DesktopNotifier notifier;
        // The capabilities come back on their own time: notify until a notification reflects them.
        QTRY_VERIFY([&] {
            notifier.notify(QStringLiteral("Focus done"), name, {});
            return !service_.sent.empty() && service_.sent.back().body == c.expected;
        }());
        QCOMPARE(service_.sent.back().summary, QStringLiteral("Focus done"));
    }
    service_.capabilities = {QStringLiteral("actions"), QStringLiteral("body")};
}

// A finished session that cannot be stored is told once when the window is away, however many retries fail, and the
// notification is withdrawn once a retry stores it. While the user looks at the window, the window says it.
void TestNotifications::unsavedSessionToldOnceWhileAway_data() {
    QTest::addColumn<bool>("away");
    QTest::newRow("window away") << true;
    QTest::newRow("window active") << false;
}

void TestNotifications::unsavedSessionToldOnceWhileAway() {
    QFETCH(bool, away);
    service_.sent.clear();
    service_.closed.clear();
    test::FaultyFileOps ops;
    ops.fail("sessions.json", "write", ENOSPC);
    test::Harness h({}, {}, ops);
    QWidget window;
    if (!away) {
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }
    DesktopPresence presence(*h.controller, &window);
    h.controller->restart(std::make_shared<const SessionStream>(SessionStream{"Essay", {test::window("Essay", 2s)}}));
    h.run(3s);
    QTRY_VERIFY(h.controller->sessionUnsaved());
    SessionSaver& saver = h.controller->session().saver();
    const QString unsaved = QStringLiteral("Couldn't save this session \u2014 Pestrel will keep trying");
    if (away) {
        QTRY_COMPARE(service_.sent.size(), std::size_t{1});
        QCOMPARE(service_.sent[0].summary, unsaved);
        QCOMPARE(service_.sent[0].body, QStringLiteral("Essay"));
        QCOMPARE(service_.sent[0].actions, (QStringList{"default", "Show"}));
    }
    for (int retry = 0; retry < 3; ++retry) {
        const auto delay = saver.retryDelay().value_or(0ms);
        QVERIFY(delay > 0ms);
        h.clock.advance(delay);
        QTRY_VERIFY(saver.retryDelay().value_or(0ms) > delay);
    }
    // The user looks away before the disk has room again: only the session's completion is said then. What was
    // sent before it is all that was sent during the failure.
    window.hide();
    ops.heal();
    h.clock.advance(*saver.retryDelay());
    QTRY_VERIFY(!h.controller->sessionUnsaved());
    QTRY_COMPARE(service_.sent.size(), away ? std::size_t{2} : std::size_t{1});
    QVERIFY(service_.sent.back().summary.startsWith(QStringLiteral("Session complete")));
    QCOMPARE(service_.closed, away ? std::vector<uint>{41} : std::vector<uint>{});
}

QTEST_MAIN(TestNotifications)
#include "tst_notifications.moc"
