// The desktop's do-not-disturb as the session drives it, against recording services on a private session bus (a
// dbus-daemon the test starts and stops): a notification server that answers as Plasma's (Inhibit, UnInhibit) or
// as xfce4-notifyd, and xfconf. They run on a connection and a thread of their own, so every call crosses the bus
// as it would from another process. dunst is driven for real in e2e_do_not_disturb_test, GNOME Shell in
// tst_do_not_disturb_gnome.

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusVariant>
#include <QFile>
#include <QMutex>
#include <QThread>
#include <QtTest>

#include <set>

#include "presence/desktop_presence.h"
#include "presence/do_not_disturb.h"
#include "support/input_idle.h"
#include "support/private_bus.h"
#include "support/screen_harness.h"

using namespace pestrel;
using namespace std::chrono_literals;

namespace {

// What the services were asked, in order, across both of them: "Inhibit io.pestrel.Pestrel Focus 0 hints",
// "UnInhibit 101", "Set xfce4-notifyd /do-not-disturb true", "Notify Focus done — rest 30 s".
class CallLog {
public:
    void add(const QString& line) {
        QMutexLocker lock(&mutex_);
        lines_ << line;
    }
    QStringList lines() const {
        QMutexLocker lock(&mutex_);
        return lines_;
    }
    void clear() {
        QMutexLocker lock(&mutex_);
        lines_.clear();
    }
    // The position of the first line starting with `prefix` at or after `from`; -1 when there is none.
    int find(const QString& prefix, int from = 0) const {
        const QStringList all = lines();
        for (int i = from; i < all.size(); ++i) {
            if (all[i].startsWith(prefix)) return i;
        }
        return -1;
    }

private:
    mutable QMutex mutex_;
    QStringList lines_;
};

// The notification server, as Plasma's (with inhibitions) or as another one by the name it gives.
class NotificationService final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    explicit NotificationService(CallLog& log) : log_(log) {}
    void setServer(const QString& name, const QString& vendor) {
        QMutexLocker lock(&mutex_);
        name_ = name;
        vendor_ = vendor;
    }
    std::set<uint> inhibitions() const {
        QMutexLocker lock(&mutex_);
        return inhibitions_;
    }

public slots:
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion) {
        QMutexLocker lock(&mutex_);
        vendor = vendor_;
        version = QStringLiteral("5.27");
        specVersion = QStringLiteral("1.2");
        return name_;
    }
    QStringList GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }
    uint Notify(const QString&, uint, const QString&, const QString& summary, const QString&, const QStringList&,
                const QVariantMap& hints, int) {
        const bool critical = hints.value(QStringLiteral("urgency")).toInt() == 2;
        log_.add(QStringLiteral("Notify ") + summary + (critical ? QStringLiteral(" (critical)") : QString()));
        return 1;
    }
    uint Inhibit(const QString& desktopEntry, const QString& reason, const QVariantMap& hints) {
        QMutexLocker lock(&mutex_);
        const uint cookie = ++lastCookie_;
        inhibitions_.insert(cookie);
        log_.add(QStringLiteral("Inhibit %1 %2 %3 hints").arg(desktopEntry, reason).arg(hints.size()));
        return cookie;
    }
    void UnInhibit(uint cookie) {
        QMutexLocker lock(&mutex_);
        inhibitions_.erase(cookie);
        log_.add(QStringLiteral("UnInhibit %1").arg(cookie));
    }

private:
    CallLog& log_;
    mutable QMutex mutex_;
    QString name_;
    QString vendor_;
    uint lastCookie_ = 100;
    std::set<uint> inhibitions_;
};

// xfconf's settings store, with only the property xfce4-notifyd keeps its do-not-disturb in.
class XfconfService final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.xfce.Xfconf")
public:
    explicit XfconfService(CallLog& log) : log_(log) {}
    // Nothing: the property was never set.
    void setValue(std::optional<bool> on) {
        QMutexLocker lock(&mutex_);
        value_ = on;
    }
    std::optional<bool> value() const {
        QMutexLocker lock(&mutex_);
        return value_;
    }

public slots:
    QDBusVariant GetProperty(const QString& channel, const QString& property) {
        QMutexLocker lock(&mutex_);
        if (channel != QLatin1String("xfce4-notifyd") || property != QLatin1String("/do-not-disturb") || !value_) {
            sendErrorReply(QStringLiteral("org.xfce.Xfconf.Error.PropertyNotFound"),
                           QStringLiteral("Property \"%1\" does not exist on channel \"%2\"").arg(property, channel));
            return {};
        }
        return QDBusVariant(*value_);
    }
    void SetProperty(const QString& channel, const QString& property, const QDBusVariant& value) {
        QMutexLocker lock(&mutex_);
        const QVariant v = value.variant();
        log_.add(
            QStringLiteral("Set %1 %2 %3")
                .arg(channel, property,
                     v.typeId() == QMetaType::Bool ? QString(v.toBool() ? "true" : "false") : QStringLiteral("?")));
        if (channel == QLatin1String("xfce4-notifyd") && property == QLatin1String("/do-not-disturb"))
            value_ = v.toBool();
    }

private:
    CallLog& log_;
    mutable QMutex mutex_;
    std::optional<bool> value_;
};

enum class Desktop { plasma, xfce };

}  // namespace

Q_DECLARE_METATYPE(Desktop)

class TestDoNotDisturb : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void followsTheFocusWindows_data();
    void followsTheFocusWindows();
    void putsBackWhatAKilledPestrelLeft_data();
    void putsBackWhatAKilledPestrelLeft();
    void restoresTheStateFromBeforeItTookIt();
    void releasedWhileAway();
    void ownOfferGetsThrough();
    void otherServicesHaveNone();

private:
    // Which desktop the services stand for.
    void become(Desktop desktop);
    // Whether the desktop holds notifications back now.
    bool held(Desktop desktop) const;

    std::unique_ptr<test::PrivateSessionBus> bus_;
    QThread thread_;
    CallLog log_;
    NotificationService* notifications_ = nullptr;
    XfconfService* xfconf_ = nullptr;
};

void TestDoNotDisturb::initTestCase() {
    // A bus of this test's own, so no notification daemon or settings store of the desktop answers.
    bus_ = std::make_unique<test::PrivateSessionBus>();
    QVERIFY(!bus_->address().isEmpty());
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus_->address().toUtf8());
    QVERIFY(QDBusConnection::sessionBus().isConnected());

    notifications_ = new NotificationService(log_);
    xfconf_ = new XfconfService(log_);
    notifications_->moveToThread(&thread_);
    xfconf_->moveToThread(&thread_);
    connect(&thread_, &QThread::finished, notifications_, &QObject::deleteLater);
    connect(&thread_, &QThread::finished, xfconf_, &QObject::deleteLater);
    thread_.start();
    QDBusConnection services = QDBusConnection::connectToBus(bus_->address(), QStringLiteral("services"));
    QVERIFY(services.isConnected());
    QVERIFY(services.registerObject(QStringLiteral("/org/freedesktop/Notifications"), notifications_,
                                    QDBusConnection::ExportAllSlots));
    QVERIFY(services.registerService(QStringLiteral("org.freedesktop.Notifications")));
    QVERIFY(services.registerObject(QStringLiteral("/org/xfce/Xfconf"), xfconf_, QDBusConnection::ExportAllSlots));
    QVERIFY(services.registerService(QStringLiteral("org.xfce.Xfconf")));
}

void TestDoNotDisturb::cleanupTestCase() {
    QDBusConnection::disconnectFromBus(QStringLiteral("services"));
    thread_.quit();
    thread_.wait();
    bus_.reset();
}

void TestDoNotDisturb::become(Desktop desktop) {
    if (desktop == Desktop::plasma) {
        notifications_->setServer(QStringLiteral("Plasma"), QStringLiteral("KDE"));
    } else {
        notifications_->setServer(QStringLiteral("Xfce Notify Daemon"), QStringLiteral("Xfce"));
    }
    xfconf_->setValue(std::nullopt);
    log_.clear();
}

bool TestDoNotDisturb::held(Desktop desktop) const {
    return desktop == Desktop::plasma ? !notifications_->inhibitions().empty() : xfconf_->value().value_or(false);
}

void TestDoNotDisturb::followsTheFocusWindows_data() {
    QTest::addColumn<Desktop>("desktop");
    QTest::newRow("Plasma") << Desktop::plasma;
    QTest::newRow("Xfce") << Desktop::xfce;
}

// Held while focus runs, released at once at a pause, a skip, the switch turned off, a focus window's end and when
// Pestrel quits; taken again at a resume, the switch turned on and the next focus window. Pestrel's own
// notification of a focus window's end comes after the release, the one of a rest's end before the take.
void TestDoNotDisturb::followsTheFocusWindows() {
    QFETCH(Desktop, desktop);
    become(desktop);
    QTemporaryDir data;
    const QString stateFile = data.filePath(QString::fromLatin1(DoNotDisturb::kStateFileName));
    SessionControllerArgs args;
    args.savedTimers = {SavedTimerEntry{test::window("Essay", 25min), {}}};
    args.readyFocusSeconds = 60;
    args.readyRestSeconds = 30;
    args.readyWindows = 3;
    test::Harness h(args);
    QWidget window;  // never shown, so never the active window: every notification is sent
    auto doNotDisturb = std::make_unique<DoNotDisturb>(data.path());
    DesktopPresence presence(*h.controller, &window);
    presence.followDoNotDisturb(doNotDisturb.get());

    h.controller->startSession();
    QTRY_VERIFY(held(desktop));
    if (desktop == Desktop::plasma) {
        QCOMPARE(log_.lines(), QStringList{"Inhibit io.pestrel.Pestrel Focus 0 hints"});
        QVERIFY(!QFile::exists(stateFile));  // nothing outlives Pestrel's connection
    } else {
        QCOMPARE(log_.lines(), QStringList{"Set xfce4-notifyd /do-not-disturb true"});
        QFile file(stateFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray(R"({"backend":"xfce","before":false})"));
        QCOMPARE(file.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFileDevice::Permissions());
    }

    // Released by the time each operation returns.
    h.controller->togglePause();
    QVERIFY(!held(desktop));
    QVERIFY(!QFile::exists(stateFile));
    if (desktop == Desktop::plasma) QCOMPARE(log_.lines().last(), QStringLiteral("UnInhibit 101"));
    h.controller->togglePause();
    QTRY_VERIFY(held(desktop));
    h.controller->setDoNotDisturb(false);
    QVERIFY(!held(desktop));
    h.controller->setDoNotDisturb(true);
    QTRY_VERIFY(held(desktop));

    // The first focus window runs out: released, then its end announced.
    log_.clear();
    h.run(60s);
    QTRY_VERIFY(log_.find(QStringLiteral("Notify Focus done")) >= 0);
    QVERIFY(!held(desktop));
    const int released =
        log_.find(desktop == Desktop::plasma ? QStringLiteral("UnInhibit")
                                             : QStringLiteral("Set xfce4-notifyd /do-not-disturb false"));
    QVERIFY2(released >= 0 && released < log_.find(QStringLiteral("Notify Focus done")),
             qPrintable(log_.lines().join(", ")));

    // The rest runs out: its end announced, then taken for the second focus window.
    log_.clear();
    h.run(30s);
    QTRY_VERIFY(held(desktop));
    const int announced = log_.find(QStringLiteral("Notify Rest over"));
    QVERIFY2(announced >= 0 &&
                 announced < log_.find(desktop == Desktop::plasma ? QStringLiteral("Inhibit") : QStringLiteral("Set")),
             qPrintable(log_.lines().join(", ")));

    // Skipped: the rest runs without it; the third focus window takes it again.
    h.controller->skip();
    QCOMPARE(h.controller->segmentKind(), SegmentKind::rest);
    QVERIFY(!held(desktop));
    h.controller->skip();
    QTRY_VERIFY(held(desktop));

    // Pestrel quits while focus runs.
    doNotDisturb.reset();
    QVERIFY(!held(desktop));
    QVERIFY(!QFile::exists(stateFile));
    if (desktop == Desktop::plasma) QVERIFY(notifications_->inhibitions().empty());
}

// At start, a state file a killed Pestrel left is put back and removed; one that cannot be read stands for
// notifications shown; without one, the desktop's switch is left as the user set it.
void TestDoNotDisturb::putsBackWhatAKilledPestrelLeft_data() {
    QTest::addColumn<QByteArray>("file");  // "-": none
    QTest::addColumn<bool>("after");       // xfce4-notifyd's do-not-disturb after the start
    QTest::addColumn<QString>("calls");
    QTest::newRow("none: the user's own") << QByteArray("-") << true << "";
    QTest::newRow("was off") << QByteArray(R"({"backend":"xfce","before":false})") << false
                             << "Set xfce4-notifyd /do-not-disturb false";
    QTest::newRow("was on") << QByteArray(R"({"backend":"xfce","before":true})") << true
                            << "Set xfce4-notifyd /do-not-disturb true";
    QTest::newRow("cut short") << QByteArray(R"({"backend":"xfce","bef)") << false
                               << "Set xfce4-notifyd /do-not-disturb false";
    QTest::newRow("empty") << QByteArray("") << false << "Set xfce4-notifyd /do-not-disturb false";
    QTest::newRow("wrong types") << QByteArray(R"({"backend":7,"before":"no"})") << false
                                 << "Set xfce4-notifyd /do-not-disturb false";
    QTest::newRow("not an object") << QByteArray(R"([true])") << false << "Set xfce4-notifyd /do-not-disturb false";
    QTest::newRow("binary") << QByteArray("\xff\xfe\x00\x01", 4) << false << "Set xfce4-notifyd /do-not-disturb false";
}

void TestDoNotDisturb::putsBackWhatAKilledPestrelLeft() {
    QFETCH(QByteArray, file);
    QFETCH(bool, after);
    QFETCH(QString, calls);
    become(Desktop::xfce);
    xfconf_->setValue(true);  // on, as the killed Pestrel left it (or as the user set it)
    QTemporaryDir data;
    const QString stateFile = data.filePath(QString::fromLatin1(DoNotDisturb::kStateFileName));
    if (file != "-") {
        QFile out(stateFile);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(file);
    }
    DoNotDisturb doNotDisturb(data.path());
    QSignalSpy known(&doNotDisturb, &DoNotDisturb::availabilityKnown);
    doNotDisturb.detect();
    QCOMPARE(known.size(), 1);
    QCOMPARE(known[0][0].toBool(), true);
    QCOMPARE(xfconf_->value(), std::optional<bool>(after));
    QCOMPARE(log_.lines().join(", "), calls);
    QVERIFY(!QFile::exists(stateFile));
}

// What comes back is what was there before Pestrel took it, even when the user turned the switch meanwhile.
void TestDoNotDisturb::restoresTheStateFromBeforeItTookIt() {
    become(Desktop::xfce);
    QTemporaryDir data;
    DoNotDisturb doNotDisturb(data.path());
    xfconf_->setValue(true);  // the user had it on already
    doNotDisturb.hold(true);
    QVERIFY(doNotDisturb.holding());
    xfconf_->setValue(false);  // and turned it off during the focus window
    doNotDisturb.hold(false);
    QCOMPARE(xfconf_->value(), std::optional<bool>(true));
}

// A focus window that pauses itself because nobody touched anything gives the desktop its notifications back.
void TestDoNotDisturb::releasedWhileAway() {
    become(Desktop::xfce);
    QTemporaryDir data;
    test::FakeClock clock;
    test::CommandLog log;
    test::LoopbackListener listener;
    test::InputIdle idle{clock};
    LocalStore store([folder = data.path()] { return folder; });
    AudioService audio(test::makeRecordingPlayers(log), clock, PhraseRandomizers(3));
    SessionControllerArgs args;
    args.store = &store;
    args.audio = &audio;
    args.savedTimers = {SavedTimerEntry{test::window("Essay", 25min), {}}};
    args.awayAfterSeconds = 60;
    SessionControllerEnvironment env;
    env.clock = &clock;
    env.dataBusEndpoint = listener.url();
    env.idleSource = &idle;
    SessionController controller(std::move(args), env);
    controller.activate();
    DoNotDisturb doNotDisturb(data.path());
    DesktopPresence presence(controller, nullptr);
    presence.followDoNotDisturb(&doNotDisturb);
    controller.startSession();
    QTRY_VERIFY(held(Desktop::xfce));
    QTRY_VERIFY([&] {
        clock.advance(1s);
        QCoreApplication::processEvents();
        return controller.session().pausedForAway();
    }());
    QVERIFY(!held(Desktop::xfce));
    idle.input();
    controller.togglePause();
    QTRY_VERIFY(held(Desktop::xfce));
}

// A notification server without a do-not-disturb Pestrel knows: nothing is held, and the settings say why.
// The offer of five more minutes a minute before the end is Pestrel's own: sent while Pestrel holds the desktop's
// do-not-disturb, it is marked critical so the desktop shows it anyway; without the hold it is an ordinary one.
void TestDoNotDisturb::ownOfferGetsThrough() {
    become(Desktop::plasma);
    QTemporaryDir data;
    SessionControllerArgs args;
    args.savedTimers = {SavedTimerEntry{test::window("Essay", 25min), {}}};
    args.readyFocusSeconds = 120;
    args.readyRestSeconds = 30;
    args.readyWindows = 2;
    test::Harness h(args);
    QWidget window;
    auto doNotDisturb = std::make_unique<DoNotDisturb>(data.path());
    DesktopPresence presence(*h.controller, &window);
    presence.followDoNotDisturb(doNotDisturb.get());
    h.controller->startSession();
    QTRY_VERIFY(held(Desktop::plasma));
    log_.clear();
    h.run(60s);
    QTRY_COMPARE(log_.lines(), QStringList{"Notify Focus ends in a minute (critical)"});

    h.run(60s);  // the second focus window, with the switch off
    h.controller->skip();
    QCOMPARE(h.controller->segmentKind(), SegmentKind::focus);
    h.controller->setDoNotDisturb(false);
    log_.clear();
    h.run(60s);
    QTRY_VERIFY2(log_.lines().contains(QStringLiteral("Notify Focus ends in a minute")),
                 qPrintable(log_.lines().join(", ")));
    QVERIFY2(!log_.lines().join(u'\n').contains(QStringLiteral("(critical)")), qPrintable(log_.lines().join(", ")));
}

void TestDoNotDisturb::otherServicesHaveNone() {
    become(Desktop::xfce);
    notifications_->setServer(QStringLiteral("notify-osd"), QStringLiteral("Canonical Ltd"));
    QTemporaryDir data;
    SessionControllerArgs args;
    args.savedTimers = {SavedTimerEntry{test::window("Essay", 25min), {}}};
    test::Harness h(args);
    DoNotDisturb doNotDisturb(data.path());
    DesktopPresence presence(*h.controller, nullptr);
    presence.followDoNotDisturb(&doNotDisturb);
    QVERIFY(h.controller->doNotDisturbReachable());  // until it is known
    doNotDisturb.detect();
    QVERIFY(!h.controller->doNotDisturbReachable());
    h.controller->startSession();
    QTRY_COMPARE(h.controller->engineState(), EngineState::runningFocus);
    QCoreApplication::processEvents();
    QVERIFY(!doNotDisturb.holding());
    QVERIFY2(log_.find(QStringLiteral("Inhibit")) < 0 && log_.find(QStringLiteral("Set")) < 0,
             qPrintable(log_.lines().join(", ")));
    QVERIFY(QDir(data.path()).isEmpty());
}

QTEST_MAIN(TestDoNotDisturb)
#include "tst_do_not_disturb.moc"
