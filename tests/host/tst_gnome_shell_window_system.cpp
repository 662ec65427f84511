// The GNOME Shell backend and its Shell extension on a real Shell: headless GNOME Shell with buses of its own
// (tests/support/gnome-session), the extension installed and enabled for the session's user before the Shell
// starts, native clients (foot and a Qt window of our own), focused through the Shell's Eval interface and seen
// from the app's side of the channels. One Shell serves every case.

#include "host/wayland/gnome/gnome_shell_window_system.h"
#include "support/compositor_session.h"
#include "support/monitor_probe.h"

#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <signal.h>
#include <unistd.h>

using namespace pestrel;
using pestrel::test::CompositorSession;
using pestrel::test::ListedWindow;
using pestrel::test::MonitorProbe;
using pestrel::test::textOf;

namespace {

constexpr char kFootId[] = "io.pestrel.test.foot";
constexpr char kProbeId[] = "io.pestrel.test.probe";

// In a forged signal's arguments: the Shell's id of the window that has the focus, read when the signal is sent.
constexpr qulonglong kFocusedShellId = ~0ULL;
constexpr char kWatchPath[] = "/io/pestrel/Pestrel/WindowWatch";
constexpr char kWatchInterface[] = "io.pestrel.Pestrel.WindowWatch";
// Arguments of this program that make it a helper process instead of the test.
constexpr char kHoldArgument[] = "--hold-backend";
constexpr char kSquatArgument[] = "--squat-on-the-name";

// Counts the extension's focus signals that reach a connection.
class SignalCounter final : public QObject {
    Q_OBJECT
public:
    int heard = 0;
public slots:
    void focusChanged(const QDBusMessage&) { ++heard; }
};

// What the bus routes from the Shell's window watch (its focus signals, and the Shell's answers and refusals),
// seen by dbus-monitor: the messages' header lines, in the order the bus passed them on.
class BusMonitor final {
public:
    bool start(const QString& bus, const QString& shell) {
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        process_.start(QStringLiteral("dbus-monitor"),
                       {QStringLiteral("--address"), bus,
                        QStringLiteral("type='signal',interface='%1'").arg(QLatin1String(kWatchInterface)),
                        QStringLiteral("type='method_return',sender='%1'").arg(shell),
                        QStringLiteral("type='error',sender='%1'").arg(shell)});
        // It says it is a monitor by losing its own name.
        return QTest::qWaitFor(
            [&] {
                read();
                return std::any_of(lines_.begin(), lines_.end(),
                                   [](const QString& line) { return line.contains(QLatin1String("member=NameLost")); });
            },
            10000);
    }
    ~BusMonitor() {
        process_.kill();
        process_.waitForFinished(3000);
    }
    // The header lines seen so far that go to `destination` (any, when empty) and contain `text`.
    QStringList seen(const QString& destination, const QString& text) {
        read();
        QStringList found;
        for (const QString& line : lines_) {
            if ((destination.isEmpty() ||
                 line.contains(QLatin1String(" destination=") + destination + QLatin1Char(' '))) &&
                line.contains(text)) {
                found.append(line);
            }
        }
        return found;
    }
    // Forgets what it saw.
    void mark() {
        read();
        lines_.clear();
    }

private:
    void read() {
        while (process_.canReadLine() || process_.waitForReadyRead(0)) {
            if (!process_.canReadLine()) break;
            const QString line = QString::fromUtf8(process_.readLine());
            if (!line.startsWith(QLatin1Char(' '))) lines_.append(line.trimmed());
        }
    }

    QProcess process_;
    QStringList lines_;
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
    void frontTitleChangeIsAnnounced();
    void thumbnailIsAPngAtMost300Wide();
    void closedClientDisappears();
    void otherProgramsGetNothing();
    void forgedFocusSignalIsIgnored_data();
    void forgedFocusSignalIsIgnored();
    void turnsOnAnExtensionThatIsOff();

private:
    std::optional<ListedWindow> listed(const std::string& appId) { return monitor_->listed(appId); }
    QProcess* startProbe(const QString& appId, const QString& title);
    void command(QProcess* client, const QByteArray& line);
    void startBackend();

    // A helper process of this program (see main), started with `argument`; its first line of output in `line`.
    bool startHelper(QProcess& process, const QString& program, const char* argument, QByteArray& line);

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
        QMap<QString, QString>{
            {QStringLiteral("PESTREL_GNOME_EXTENSION"), QStringLiteral(PESTREL_GNOME_EXTENSION)},
            {QStringLiteral("PESTREL_GNOME_EXTENSION_PROGRAMS"), QCoreApplication::applicationFilePath()}});
    if (shell_->skipped()) QSKIP(qPrintable(shell_->error()));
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

// A browser that switches tabs changes only its window's title. A new title of the focused window (or of the window
// a focused dialog belongs to) reaches the frontmost event and the backend's listener; the extension sends nothing
// when a window behind it changes its title.
void TestGnomeShellWindowSystem::frontTitleChangeIsAnnounced() {
    const auto foot = listed(kFootId);
    const auto probe = listed(kProbeId);
    QVERIFY(foot && probe);
    QVERIFY(shell_->focus(QString::fromStdString(*foot->title)));
    QVERIFY(monitor_->announces(*foot));
    QVERIFY(shell_->focus(QString::fromStdString(*probe->title)));
    QVERIFY(monitor_->announces(*probe));
    QCOMPARE(textOf(monitor_->received.back().find("title")), probe->title);
    command(probe_, "title Thesis notes");
    QTRY_VERIFY_WITH_TIMEOUT(textOf(monitor_->received.back().find("title")) == "Thesis notes", 5000);
    QCOMPARE(monitor_->received.back().find("windowId")->asInt(), probe->windowId);

    // The backend's listener alone, without the channels' safety poll.
    monitor_.reset();
    int heard = 0;
    system_->setFrontmostListener([&heard] { ++heard; });
    command(probe_, "title Thesis chapter two");
    QTRY_VERIFY_WITH_TIMEOUT(heard > 0 && system_->frontmostWindow()->title == "Thesis chapter two", 5000);
    command(probe_, "dialog Probe dialog");
    QTRY_VERIFY_WITH_TIMEOUT(shell_->focus(QStringLiteral("Probe dialog")), 5000);
    heard = 0;
    command(probe_, "title Thesis chapter three");
    QTRY_VERIFY_WITH_TIMEOUT(heard > 0 && system_->frontmostWindow()->title == "Thesis chapter three", 5000);
    QCOMPARE(system_->frontmostWindow()->windowId, probe->windowId);
    command(probe_, "close");

    // Behind the focused window: every signal of the extension that reaches this connection is counted.
    SignalCounter sent;
    const QString shell = QDBusConnection::sessionBus().interface()->serviceOwner(QStringLiteral("org.gnome.Shell"));
    QVERIFY(QDBusConnection::sessionBus().connect(shell, QLatin1String(kWatchPath), QLatin1String(kWatchInterface),
                                                  QStringLiteral("FocusChanged"), &sent,
                                                  SLOT(focusChanged(QDBusMessage))));
    QVERIFY(shell_->focus(QString::fromStdString(*foot->title)));
    QTRY_VERIFY_WITH_TIMEOUT(sent.heard > 0 && system_->frontmostWindow()->windowId == foot->windowId, 5000);
    sent.heard = 0;
    command(probe_, "title Cats behind");
    const auto titleOf = [this](std::int64_t windowId) {
        for (const WindowEntry& entry : system_->onScreenWindows()) {
            if (entry.windowId == windowId) return entry.title;
        }
        return std::optional<std::string>();
    };
    // The list that has the new title is answered after anything the extension sent for it.
    QTRY_COMPARE_WITH_TIMEOUT(titleOf(probe->windowId), std::optional<std::string>("Cats behind"), 5000);
    QCoreApplication::processEvents();
    QCOMPARE(sent.heard, 0);
    QCOMPARE(system_->frontmostWindow()->title, foot->title);
    QDBusConnection::sessionBus().disconnect(shell, QLatin1String(kWatchPath), QLatin1String(kWatchInterface),
                                             QStringLiteral("FocusChanged"), &sent, SLOT(focusChanged(QDBusMessage)));
    system_->setFrontmostListener({});
    monitor_ = std::make_unique<MonitorProbe>(system_);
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

bool TestGnomeShellWindowSystem::startHelper(QProcess& process, const QString& program, const char* argument,
                                             QByteArray& line) {
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, {QLatin1String(argument)});
    if (!process.waitForReadyRead(20000)) return false;
    line = process.readLine().trimmed();
    return true;
}

// Pestrel, running as a process of its own, gets the focus signal; once it is gone the extension sends nothing.
// Then a program that is not Pestrel takes Pestrel's bus name: it gets no windows, titles, pids, focus or
// pictures, and hears no signal, while the focus moves. What the bus routes is watched by dbus-monitor.
void TestGnomeShellWindowSystem::otherProgramsGetNothing() {
    const auto foot = listed(kFootId);
    const auto probe = listed(kProbeId);
    QVERIFY(foot && probe);
    BusMonitor bus;
    QVERIFY(bus.start(shell_->bus(),
                      QDBusConnection::sessionBus().interface()->serviceOwner(QStringLiteral("org.gnome.Shell"))));
    // This process lets go of Pestrel's name; a Pestrel process of its own takes it and asks for the focus.
    monitor_.reset();
    system_.reset();
    QProcess pestrel;
    QByteArray line;
    QVERIFY(startHelper(pestrel, QCoreApplication::applicationFilePath(), kHoldArgument, line));
    QVERIFY2(line.startsWith("ready :"), line.constData());
    const QString pestrelName = QString::fromLatin1(line.mid(6));
    QVERIFY(shell_->focus(QString::fromStdString(*foot->title)));
    QVERIFY(shell_->focus(QString::fromStdString(*probe->title)));
    QTRY_VERIFY_WITH_TIMEOUT(!bus.seen(pestrelName, QStringLiteral("member=FocusChanged")).isEmpty(), 10000);

    ::kill(static_cast<pid_t>(pestrel.processId()), SIGKILL);
    QVERIFY(pestrel.waitForFinished(5000));
    bus.mark();

    QTemporaryDir elsewhere;
    const QString copy = elsewhere.filePath(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), copy));
    QProcess squatter;
    QVERIFY(startHelper(squatter, copy, kSquatArgument, line));
    QVERIFY2(line.startsWith("owner :"), line.constData());
    const QString squatterName = QString::fromLatin1(line.mid(6));

    const auto ask = [&] {
        squatter.write("ask\n");
        QStringList answers;
        while (answers.size() < 4 && squatter.waitForReadyRead(15000)) {
            while (squatter.canReadLine()) answers.append(QString::fromUtf8(squatter.readLine()).trimmed());
        }
        return answers;
    };
    const QStringList refused{QStringLiteral("ListWindows org.freedesktop.DBus.Error.AccessDenied"),
                              QStringLiteral("FocusedWindow org.freedesktop.DBus.Error.AccessDenied"),
                              QStringLiteral("Thumbnail org.freedesktop.DBus.Error.AccessDenied"),
                              QStringLiteral("heard 0")};
    QCOMPARE(ask(), refused);
    for (const auto* target : {&*foot, &*probe}) {
        QVERIFY(shell_->focus(QString::fromStdString(*target->title)));
        // Each focus change is done before the Eval that made it answers; what the extension sent for it goes out
        // before its answers to the calls that follow.
        QCOMPARE(ask(), refused);
    }
    QTRY_COMPARE_WITH_TIMEOUT(bus.seen(squatterName, QStringLiteral("AccessDenied")).size(), 9, 10000);
    QCOMPARE(bus.seen(QString(), QStringLiteral("member=FocusChanged")), QStringList());
    QCOMPARE(bus.seen(squatterName, QStringLiteral("method return")), QStringList());

    squatter.closeWriteChannel();
    QVERIFY(squatter.waitForFinished(10000));
    startBackend();
}

// A focus signal from any connection but the Shell's changes nothing, however it is addressed.
void TestGnomeShellWindowSystem::forgedFocusSignalIsIgnored_data() {
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<bool>("toPestrel");
    QTest::newRow("an unknown window, to Pestrel")
        << QVariantList{QVariant::fromValue(qulonglong(424242)), QStringLiteral("io.pestrel.test.forged")} << true;
    QTest::newRow("no window in front, to Pestrel")
        << QVariantList{QVariant::fromValue(qulonglong(0)), QString()} << true;
    QTest::newRow("an unknown window, broadcast")
        << QVariantList{QVariant::fromValue(qulonglong(434343)), QStringLiteral("io.pestrel.test.forged")} << false;
    QTest::newRow("a new title of the focused window, to Pestrel")
        << QVariantList{QVariant::fromValue(kFocusedShellId), QLatin1String(kFootId), QStringLiteral("Forged title")}
        << true;
}

void TestGnomeShellWindowSystem::forgedFocusSignalIsIgnored() {
    QFETCH(QVariantList, arguments);
    QFETCH(bool, toPestrel);
    const auto foot = listed(kFootId);
    const auto probe = listed(kProbeId);
    QVERIFY(foot && probe);
    QVERIFY(shell_->focus(QString::fromStdString(*foot->title)));
    QVERIFY(monitor_->announces(*foot));
    const auto front = system_->frontmostWindow();
    const std::size_t before = monitor_->received.size();

    if (arguments.first() == QVariant::fromValue(kFocusedShellId)) {
        // The Shell's own id of the focused window, as the extension gives it to Pestrel.
        const QDBusMessage focused = QDBusConnection::sessionBus().call(
            QDBusMessage::createMethodCall(QStringLiteral("org.gnome.Shell"), QLatin1String(kWatchPath),
                                           QLatin1String(kWatchInterface), QStringLiteral("FocusedWindow")));
        QCOMPARE(focused.signature(), QStringLiteral("tss"));
        QCOMPARE(focused.arguments().at(2).toString().toStdString(), *foot->title);
        arguments.first() = focused.arguments().first();
    }
    const QString name = QStringLiteral("forger");
    QDBusConnection forger = QDBusConnection::connectToBus(shell_->bus(), name);
    QVERIFY(forger.isConnected());
    QDBusMessage signal = QDBusMessage::createSignal(QLatin1String(kWatchPath), QLatin1String(kWatchInterface),
                                                     QStringLiteral("FocusChanged"));
    if (toPestrel) {
        signal =
            QDBusMessage::createTargetedSignal(QDBusConnection::sessionBus().baseService(), QLatin1String(kWatchPath),
                                               QLatin1String(kWatchInterface), QStringLiteral("FocusChanged"));
    }
    signal.setArguments(arguments);
    QVERIFY(forger.send(signal));
    // Then a signal this test hears: the bus and this process's connection pass a connection's messages on in order,
    // so once this one has arrived, the backend has had the forged one.
    SignalCounter marker;
    const QString markerPath = QStringLiteral("/io/pestrel/test/Marker");
    const QString markerInterface = QStringLiteral("io.pestrel.test.Marker");
    QVERIFY(QDBusConnection::sessionBus().connect(forger.baseService(), markerPath, markerInterface,
                                                  QStringLiteral("Marker"), &marker, SLOT(focusChanged(QDBusMessage))));
    // The bus has the match rule once it answers this connection's next call.
    QVERIFY(QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("org.gnome.Shell")).value());
    QVERIFY(forger.send(QDBusMessage::createTargetedSignal(QDBusConnection::sessionBus().baseService(), markerPath,
                                                           markerInterface, QStringLiteral("Marker"))));
    QTRY_COMPARE_WITH_TIMEOUT(marker.heard, 1, 5000);
    QDBusConnection::sessionBus().disconnect(forger.baseService(), markerPath, markerInterface,
                                             QStringLiteral("Marker"), &marker, SLOT(focusChanged(QDBusMessage)));
    QDBusConnection::disconnectFromBus(name);
    QCOMPARE(system_->frontmostWindow(), front);

    // A real change after it: announced alone.
    QVERIFY(shell_->focus(QString::fromStdString(*probe->title)));
    QVERIFY(monitor_->announces(*probe));
    QCOMPARE(monitor_->received.size(), before + 1);
    QVERIFY(front && system_->frontmostWindow() && system_->frontmostWindow()->windowId == probe->windowId);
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

namespace {

// With kHoldArgument: the backend in a process of its own, which says "ready" and its connection's unique name, then
// waits to be killed.
int holdBackend(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    std::string why;
    const auto system = createGnomeShellWindowSystem({}, &why);
    if (!system || !system->watchesSession()) {
        std::printf("%s\n", system ? system->watchingSetup().message.c_str() : why.c_str());
        return 1;
    }
    std::printf("ready %s\n", qPrintable(QDBusConnection::sessionBus().baseService()));
    std::fflush(stdout);
    return app.exec();
}

// With kSquatArgument: takes Pestrel's bus name as soon as it is free and says "owner" and its unique name. Then, for
// each line on standard input, asks the extension for the windows, the focused window and a picture, printing how
// each call ended, and how many focus signals have reached it. Ends at the end of its input.
int squat(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    QElapsedTimer clock;
    clock.start();
    while (!bus.registerService(QStringLiteral("io.pestrel.Pestrel"))) {
        if (clock.elapsed() > 10000) {
            std::printf("the name stayed taken\n");
            return 1;
        }
        QThread::msleep(20);
    }
    SignalCounter counter;
    bus.connect(QString(), QLatin1String(kWatchPath), QLatin1String(kWatchInterface), QStringLiteral("FocusChanged"),
                &counter, SLOT(focusChanged(QDBusMessage)));
    std::printf("owner %s\n", qPrintable(bus.baseService()));
    std::fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
            input.setEnabled(false);
            app.quit();
            return;
        }
        for (const char* method : {"ListWindows", "FocusedWindow", "Thumbnail"}) {
            QDBusMessage call =
                QDBusMessage::createMethodCall(QStringLiteral("org.gnome.Shell"), QLatin1String(kWatchPath),
                                               QLatin1String(kWatchInterface), QLatin1String(method));
            if (std::strcmp(method, "Thumbnail") == 0) call.setArguments({QVariant::fromValue(qulonglong(1))});
            const QDBusMessage reply = bus.call(call, QDBus::Block, 10000);
            std::printf("%s %s\n", method,
                        reply.type() == QDBusMessage::ErrorMessage ? qPrintable(reply.errorName()) : "answered");
        }
        // Signals that came before the answers are delivered now.
        QCoreApplication::processEvents();
        std::printf("heard %d\n", counter.heard);
        std::fflush(stdout);
    });
    return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], kHoldArgument) == 0) return holdBackend(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], kSquatArgument) == 0) return squat(argc, argv);
    QApplication app(argc, argv);
    TestGnomeShellWindowSystem test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_gnome_shell_window_system.moc"
