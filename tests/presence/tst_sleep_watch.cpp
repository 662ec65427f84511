// The login manager's word of a sleep, as the program hears it: a stand-in for logind owns its name on a private
// system bus and sends PrepareForSleep(true), then (false) after the wake, to a session on the manual clock.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QtTest>

#include "presence/desktop_presence.h"
#include "presence/sleep_watch.h"
#include "support/private_bus.h"
#include "support/screen_harness.h"

using namespace pestrel;
using namespace std::chrono_literals;

namespace {

const QString kLogin = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");

// The login manager's object; it only has to be there.
class FakeLoginManager final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
};

// Counts the signals this process received, so the test knows when one has arrived.
class Heard final : public QObject {
    Q_OBJECT
public:
    int count = 0;
public slots:
    void onPrepareForSleep(bool) { ++count; }
};

}  // namespace

class TestSleepWatch : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void focusPausesAsOfTheWord_data();
    void focusPausesAsOfTheWord();

private:
    // Sends PrepareForSleep(`sleeping`) from the stand-in and waits until this process has received it.
    void say(bool sleeping);

    std::unique_ptr<test::PrivateSystemBus> bus_;
    std::unique_ptr<QDBusConnection> login_;
    FakeLoginManager manager_;
    Heard heard_;
};

void TestSleepWatch::initTestCase() {
    bus_ = std::make_unique<test::PrivateSystemBus>();
    QVERIFY2(!bus_->address().isEmpty(), "dbus-daemon did not start");
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", bus_->address().toUtf8());
    login_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(bus_->address(), kLogin));
    QVERIFY(login_->isConnected());
    QVERIFY(login_->registerObject(kPath, &manager_, QDBusConnection::ExportAllSlots));
    QVERIFY(login_->registerService(kLogin));
    QVERIFY(QDBusConnection::systemBus().isConnected());
    QVERIFY(QDBusConnection::systemBus().connect(kLogin, kPath, kManager, QStringLiteral("PrepareForSleep"), &heard_,
                                                 SLOT(onPrepareForSleep(bool))));
}

void TestSleepWatch::cleanupTestCase() {
    if (login_) {
        login_->unregisterService(kLogin);
        login_.reset();
        QDBusConnection::disconnectFromBus(kLogin);
    }
    bus_.reset();
}

void TestSleepWatch::say(bool sleeping) {
    const int before = heard_.count;
    QDBusMessage signal = QDBusMessage::createSignal(kPath, kManager, QStringLiteral("PrepareForSleep"));
    signal << sleeping;
    QVERIFY(login_->send(signal));
    QTRY_COMPARE(heard_.count, before + 1);
    // The watch's delivery was queued with the counter's, in the same pass over the message.
    QCoreApplication::processEvents();
}

void TestSleepWatch::focusPausesAsOfTheWord_data() {
    QTest::addColumn<bool>("switchOn");
    QTest::addColumn<int>("remainingMs");  // after the word, the sleep and two seconds awake
    QTest::addColumn<QString>("tip");
    // Told at 30 s: paused as of exactly then, not at the ticker's last step before it.
    QTest::newRow("on") << true << 1'470'000 << QStringLiteral("Paused \u2014 the computer slept");
    QTest::newRow("off") << false << 1'468'999 << QStringLiteral("Focus \u2014 24:28 left, on task");
}

void TestSleepWatch::focusPausesAsOfTheWord() {
    QFETCH(bool, switchOn);
    QFETCH(int, remainingMs);
    QFETCH(QString, tip);

    SessionControllerArgs args;
    args.savedTimers = {SavedTimerEntry{test::window("Essay", 25min), {}}};
    args.pauseOnSuspend = switchOn;
    test::Harness h(args);
    SleepWatch watch(h.controller->session());
    QVERIFY(watch.listening());
    h.controller->startSession();
    h.run(30s);

    say(true);
    h.clock.suspend(20min);
    h.run(2s);
    say(false);
    QCOMPARE(h.controller->session().pausedForSleep(), switchOn);
    QCOMPARE(h.controller->engineState(), switchOn ? EngineState::paused : EngineState::runningFocus);
    QCOMPARE(std::chrono::duration_cast<std::chrono::milliseconds>(h.controller->remaining()).count(), remainingMs);
    QCOMPARE(panelToolTipOf(*h.controller), tip);
}

QTEST_MAIN(TestSleepWatch)
#include "tst_sleep_watch.moc"
