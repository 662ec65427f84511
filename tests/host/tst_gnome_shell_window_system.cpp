// The GNOME Shell backend and its Shell extension on a real Shell: headless GNOME Shell with buses of its own
// (tests/support/gnome-session), the extension installed and enabled for the session's user before the Shell
// starts, native clients (foot and a Qt window of our own), focused through the Shell's Eval interface and seen
// from the app's side of the channels. One Shell serves every case.

#include "host/wayland/gnome/gnome_shell_window_system.h"
#include "support/compositor_session.h"
#include "support/monitor_probe.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QImage>
#include <QTest>

#include <algorithm>

using namespace pestrel;
using pestrel::test::CompositorSession;
using pestrel::test::ListedWindow;
using pestrel::test::MonitorProbe;

namespace {

constexpr char kFootId[] = "io.pestrel.test.foot";
constexpr char kProbeId[] = "io.pestrel.test.probe";

// Counts the extension's focus signals that reach a connection other than Pestrel's.
class Eavesdropper final : public QObject {
    Q_OBJECT
public:
    int heard = 0;
public slots:
    void focusChanged(const QDBusMessage&) { ++heard; }
};

}  // namespace

class TestGnomeShellWindowSystem final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void listsNativeClientsWithIdsPidsAndTitles();
    void frontmostEventsFollowFocus();
    void dialogCountsAsItsWindow();
    void thumbnailIsAPngAtMost300Wide();
    void closedClientDisappears();
    void answersPestrelAlone();
    void turnsOnAnExtensionThatIsOff();

private:
    std::optional<ListedWindow> listed(const std::string& appId) { return monitor_->listed(appId); }
    QProcess* startProbe(const QString& appId, const QString& title);
    void command(QProcess* client, const QByteArray& line);
    void startBackend();

    std::unique_ptr<CompositorSession> shell_;
    std::shared_ptr<WindowSystem> system_;
    std::unique_ptr<MonitorProbe> monitor_;
    QProcess* foot_ = nullptr;
    QProcess* probe_ = nullptr;
};

QProcess* TestGnomeShellWindowSystem::startProbe(const QString& appId, const QString& title) {
    QProcess* probe = shell_->startClient(QStringLiteral(PESTREL_WAYLAND_CLIENT),
                                          {QStringLiteral("--app-id"), appId, QStringLiteral("--title"), title});
    probe->waitForReadyRead(10000);
    probe->readLine();  // "ready"
    return probe;
}

void TestGnomeShellWindowSystem::command(QProcess* client, const QByteArray& line) {
    client->write(line + '\n');
    QVERIFY(client->waitForReadyRead(10000));
    QCOMPARE(client->readLine().trimmed(), QByteArray("ok"));
}

void TestGnomeShellWindowSystem::startBackend() {
    GnomeShellOptions options;
    options.iconTheme = QStringLiteral("hicolor");
    std::string why;
    system_ = createGnomeShellWindowSystem(options, &why);
    QVERIFY2(system_, why.c_str());
    monitor_ = std::make_unique<MonitorProbe>(system_);
}

void TestGnomeShellWindowSystem::initTestCase() {
    shell_ = std::make_unique<CompositorSession>(
        QStringLiteral(PESTREL_GNOME_SESSION_SCRIPT), QStringLiteral("GNOME"),
        QMap<QString, QString>{{QStringLiteral("PESTREL_GNOME_EXTENSION"), QStringLiteral(PESTREL_GNOME_EXTENSION)}});
    QVERIFY2(shell_->ok(), qPrintable(shell_->error()));
    // gnome-extensions (the backend runs it to turn the extension on) changes the settings of the session's user,
    // which this Shell keeps in a key file in its home.
    qputenv("HOME", shell_->value(QStringLiteral("HOME")).toUtf8());
    qputenv("GSETTINGS_BACKEND", "keyfile");
    foot_ = shell_->startClient(
        QStringLiteral("foot"),
        {QStringLiteral("--app-id"), QLatin1String(kFootId), QStringLiteral("--title"),
         QStringLiteral("Foot work \u00e9t\u00e9"), QStringLiteral("sleep"), QStringLiteral("600")});
    probe_ = startProbe(QLatin1String(kProbeId), QStringLiteral("Probe window"));
    startBackend();
    QVERIFY(system_->watchesSession());
    QTRY_VERIFY_WITH_TIMEOUT(listed(kFootId) && listed(kProbeId), 15000);
}

void TestGnomeShellWindowSystem::cleanupTestCase() {
    monitor_.reset();
    system_.reset();
    if (shell_) shell_->stop();
}

void TestGnomeShellWindowSystem::listsNativeClientsWithIdsPidsAndTitles() {
    const auto foot = listed(kFootId);
    const auto probe = listed(kProbeId);
    QVERIFY(foot && probe);
    QVERIFY(foot->windowId > 0 && probe->windowId > 0 && foot->windowId != probe->windowId);
    QCOMPARE(foot->ownerPid, foot_->processId());
    QCOMPARE(probe->ownerPid, probe_->processId());
    QCOMPARE(foot->title, std::optional<std::string>("Foot work \u00e9t\u00e9"));
    QCOMPARE(probe->title, std::optional<std::string>("Probe window"));
    // No desktop entry for these ids: the id is the name.
    QCOMPARE(probe->ownerName, std::string(kProbeId));
    QCOMPARE(monitor_->call("watchingAvailable").result.asBool(), std::optional<bool>(true));
}

void TestGnomeShellWindowSystem::frontmostEventsFollowFocus() {
    const auto foot = listed(kFootId);
    const auto probe = listed(kProbeId);
    QVERIFY(foot && probe);
    for (const ListedWindow* target : {&*foot, &*probe, &*foot, &*probe}) {
        QVERIFY2(shell_->focus(QString::fromStdString(*target->title)), qPrintable(shell_->error()));
        QVERIFY2(monitor_->announces(*target), target->appId->c_str());
    }
    // Nothing changes, nothing is sent.
    const std::size_t count = monitor_->received.size();
    QTest::qWait(1300);
    QCOMPARE(monitor_->received.size(), count);
}

void TestGnomeShellWindowSystem::dialogCountsAsItsWindow() {
    const auto probe = listed(kProbeId);
    QVERIFY(probe);
    command(probe_, "dialog Probe dialog");
    QTRY_VERIFY_WITH_TIMEOUT(shell_->focus(QStringLiteral("Probe dialog")), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(system_->frontmostWindow() && system_->frontmostWindow()->windowId == probe->windowId,
                             5000);
    const auto windows = monitor_->listWindows();
    QVERIFY(std::none_of(windows.begin(), windows.end(),
                         [](const ListedWindow& w) { return w.title == std::optional<std::string>("Probe dialog"); }));
    command(probe_, "close");
}

void TestGnomeShellWindowSystem::thumbnailIsAPngAtMost300Wide() {
    QCOMPARE(monitor_->call("thumbnailsAvailable").result.asBool(), std::optional<bool>(true));
    const auto probe = listed(kProbeId);
    QVERIFY(probe);
    const auto bytes =
        monitor_->call("windowThumbnail", EncodableMap{{"windowId", probe->windowId}}).result.asQByteArray();
    QVERIFY(bytes);
    QImage picture;
    QVERIFY(picture.loadFromData(*bytes, "PNG"));
    // The window's content (320x200 and its frame), not a square icon.
    QVERIFY2(picture.width() > 0 && picture.width() <= 300, qPrintable(QString::number(picture.width())));
    QVERIFY(picture.height() < picture.width());
    QVERIFY(monitor_->call("windowThumbnail", EncodableMap{{"windowId", 999999}}).result.isNull());
}

void TestGnomeShellWindowSystem::closedClientDisappears() {
    QProcess* extra = startProbe(QStringLiteral("io.pestrel.test.extra"), QStringLiteral("Short-lived"));
    QTRY_VERIFY_WITH_TIMEOUT(listed("io.pestrel.test.extra"), 10000);
    const std::int64_t windowId = listed("io.pestrel.test.extra")->windowId;
    QVERIFY(shell_->focus(QStringLiteral("Short-lived")));
    QTRY_VERIFY_WITH_TIMEOUT(system_->frontmostWindow() && system_->frontmostWindow()->windowId == windowId, 5000);
    command(extra, "quit");
    QTRY_VERIFY_WITH_TIMEOUT(!listed("io.pestrel.test.extra"), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!system_->frontmostWindow() || system_->frontmostWindow()->windowId != windowId, 5000);
}

// Another program on the bus gets no answers and hears no focus signal.
void TestGnomeShellWindowSystem::answersPestrelAlone() {
    QDBusConnection other = QDBusConnection::connectToBus(shell_->bus(), QStringLiteral("intruder"));
    QVERIFY(other.isConnected());
    Eavesdropper ears;
    QVERIFY(other.connect(QString(), QStringLiteral("/io/pestrel/Pestrel/WindowWatch"),
                          QStringLiteral("io.pestrel.Pestrel.WindowWatch"), QStringLiteral("FocusChanged"), &ears,
                          SLOT(focusChanged(QDBusMessage))));
    for (const char* method : {"ListWindows", "FocusedWindow"}) {
        QDBusPendingCall pending = other.asyncCall(QDBusMessage::createMethodCall(
            QStringLiteral("org.gnome.Shell"), QStringLiteral("/io/pestrel/Pestrel/WindowWatch"),
            QStringLiteral("io.pestrel.Pestrel.WindowWatch"), QLatin1String(method)));
        QVERIFY(QTest::qWaitFor([&] { return pending.isFinished(); }, 5000));
        QCOMPARE(pending.error().name(), QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"));
    }
    const auto foot = listed(kFootId);
    const auto probe = listed(kProbeId);
    QVERIFY(shell_->focus(QString::fromStdString(*foot->title)));
    QVERIFY(monitor_->announces(*foot));
    QVERIFY(shell_->focus(QString::fromStdString(*probe->title)));
    QVERIFY(monitor_->announces(*probe));
    QTest::qWait(300);
    QCOMPARE(ears.heard, 0);
    QDBusConnection::disconnectFromBus(QStringLiteral("intruder"));
}

// Installed but off: the backend does not watch and offers to turn it on, which gnome-extensions does.
void TestGnomeShellWindowSystem::turnsOnAnExtensionThatIsOff() {
    monitor_.reset();
    system_.reset();
    QProcess tool;
    tool.start(QStringLiteral("gnome-extensions"), {QStringLiteral("disable"), QLatin1String(kGnomeExtensionUuid)});
    QVERIFY(tool.waitForFinished(10000) && tool.exitCode() == 0);
    // The Shell stops the extension once it sees the setting change.
    QTRY_VERIFY_WITH_TIMEOUT(
        [] {
            QDBusMessage info = QDBusMessage::createMethodCall(
                QStringLiteral("org.gnome.Shell"), QStringLiteral("/org/gnome/Shell"),
                QStringLiteral("org.gnome.Shell.Extensions"), QStringLiteral("GetExtensionInfo"));
            info.setArguments({QLatin1String(kGnomeExtensionUuid)});
            const QDBusMessage reply = QDBusConnection::sessionBus().call(info);
            if (reply.arguments().isEmpty()) return false;
            QVariantMap map;
            reply.arguments().first().value<QDBusArgument>() >> map;
            return map.value(QStringLiteral("state")).toInt() == 2;
        }(),
        10000);
    startBackend();
    QVERIFY(!system_->watchesSession());
    QCOMPARE(system_->watchingSetup().step, WatchingSetup::Step::turnOn);
    QVERIFY(monitor_->listWindows().empty());
    QVERIFY(!system_->frontmostWindow());

    const WatchingSetup after = system_->turnOnWatching();
    QCOMPARE(after.step, WatchingSetup::Step::none);
    QVERIFY(system_->watchesSession());
    QTRY_VERIFY_WITH_TIMEOUT(listed(kProbeId), 5000);
    const auto foot = listed(kFootId);
    QVERIFY(shell_->focus(QString::fromStdString(*foot->title)));
    QTRY_VERIFY_WITH_TIMEOUT(system_->frontmostWindow() && system_->frontmostWindow()->windowId == foot->windowId,
                             5000);
}

QTEST_MAIN(TestGnomeShellWindowSystem)
#include "tst_gnome_shell_window_system.moc"
