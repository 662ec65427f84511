// The remote control's StatusChanged on a session bus of the test's own (a dbus-daemon it starts), heard by other
// connections as other programs hear it: every change of what the status says goes out, but a change of the time
// left alone only while a follower (a program that asked for the status) is still on the bus.

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include "desktop/remote_control.h"
#include "support/private_bus.h"

using namespace pestrel;

namespace {

// The session as the remote control reads it; commands do nothing.
class ScriptedTarget final : public ControlTarget {
public:
    ControlStatus now;

    std::optional<QString> start(const std::optional<QString>&) override { return std::nullopt; }
    std::optional<QString> pause() override { return std::nullopt; }
    std::optional<QString> resume() override { return std::nullopt; }
    std::optional<QString> toggle() override { return std::nullopt; }
    std::optional<QString> skip() override { return std::nullopt; }
    std::optional<QString> extend(uint) override { return std::nullopt; }
    std::optional<QString> abort() override { return std::nullopt; }
    void show() override {}
    ControlStatus status() const override { return now; }
};

// Another program on the bus: a connection of its own that hears StatusChanged and may ask for the status.
class Program final : public QObject {
    Q_OBJECT
public:
    Program(const QString& address, const QString& name)
        : name_(name), bus_(QDBusConnection::connectToBus(address, name)) {
        bus_.connect(QString(), QString::fromLatin1(kControlPath), QString::fromLatin1(kControlInterface),
                     QStringLiteral("StatusChanged"), this, SLOT(heard(QString)));
        // The match rule is in place once a call to the bus, sent after it, has been answered.
        if (bus_.isConnected()) bus_.interface()->serviceOwner(QStringLiteral("org.freedesktop.DBus"));
    }
    ~Program() override { leave(); }

    bool connected() const { return bus_.isConnected(); }
    // Asks the control on the connection `service` for the status; the control answers on the test's own event
    // loop, so the caller waits for the answer with the loop running.
    QDBusPendingCall askStatus(const QString& service) {
        QDBusMessage call =
            QDBusMessage::createMethodCall(service, QString::fromLatin1(kControlPath),
                                           QString::fromLatin1(kControlInterface), QStringLiteral("Status"));
        return bus_.asyncCall(call);
    }
    // Leaves the bus as a program that ends does: the connection closes once nothing holds it.
    void leave() {
        if (!bus_.isConnected()) return;
        bus_ = QDBusConnection(QString());
        QDBusConnection::disconnectFromBus(name_);
    }

    // The time left of each line heard, and its state.
    std::vector<std::pair<QString, qint64>> lines;

private slots:
    void heard(const QString& line) {
        const QJsonObject status = QJsonDocument::fromJson(line.toUtf8()).object();
        lines.emplace_back(status.value(QStringLiteral("state")).toString(),
                           status.value(QStringLiteral("remaining")).toInteger());
    }

private:
    QString name_;
    QDBusConnection bus_;
};

using Lines = std::vector<std::pair<QString, qint64>>;

}  // namespace

class TestRemoteControl : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void timeLeftGoesOutWhileFollowed();

private:
    std::unique_ptr<test::PrivateSessionBus> bus_;
};

void TestRemoteControl::initTestCase() {
    bus_ = std::make_unique<test::PrivateSessionBus>();
    QVERIFY(!bus_->address().isEmpty());
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus_->address().toUtf8());
    QVERIFY(QDBusConnection::sessionBus().isConnected());
}

void TestRemoteControl::cleanupTestCase() {
    bus_.reset();
}

void TestRemoteControl::timeLeftGoesOutWhileFollowed() {
    RemoteControl control;
    QVERIFY(control.exportOn(QDBusConnection::sessionBus()));
    const QString service = QDBusConnection::sessionBus().baseService();
    // Both programs listen; one of them will also follow.
    Program watcher(bus_->address(), QStringLiteral("watcher"));
    Program follower(bus_->address(), QStringLiteral("follower"));
    QVERIFY(watcher.connected() && follower.connected());
    QVERIFY(!control.followed());

    ScriptedTarget target;
    target.now.state = QStringLiteral("running");
    target.now.remainingSeconds = 100;
    control.attach(&target);
    QTRY_COMPARE(watcher.lines, (Lines{{"running", 100}}));

    // Nobody follows: the countdown's second alone stays home, the next real change goes out with the time then.
    // Lines of one sender arrive in order, so the pause's line coming first shows that the second went nowhere.
    target.now.remainingSeconds = 99;
    control.statusMayHaveChanged();
    target.now.state = QStringLiteral("paused");
    control.statusMayHaveChanged();
    QTRY_COMPARE(watcher.lines, (Lines{{"running", 100}, {"paused", 99}}));

    // A program asks for the status: from then on every second goes out, to everyone who listens.
    target.now.state = QStringLiteral("running");
    control.statusMayHaveChanged();
    QDBusPendingCall asked = follower.askStatus(service);
    QTRY_VERIFY(asked.isFinished());
    QVERIFY(!asked.isError());
    QVERIFY(control.followed());
    target.now.remainingSeconds = 98;
    control.statusMayHaveChanged();
    target.now.remainingSeconds = 97;
    control.statusMayHaveChanged();
    const Lines followed{{"running", 100}, {"paused", 99}, {"running", 99}, {"running", 98}, {"running", 97}};
    QTRY_COMPARE(watcher.lines, followed);
    QTRY_COMPARE(follower.lines, followed);

    // The follower leaves the bus: the seconds stay home again.
    follower.leave();
    QTRY_VERIFY(!control.followed());
    target.now.remainingSeconds = 96;
    control.statusMayHaveChanged();
    target.now.state = QStringLiteral("finished");
    control.statusMayHaveChanged();
    Lines finished = followed;
    finished.emplace_back("finished", 96);
    QTRY_COMPARE(watcher.lines, finished);
}

QTEST_GUILESS_MAIN(TestRemoteControl)
#include "tst_remote_control.moc"
