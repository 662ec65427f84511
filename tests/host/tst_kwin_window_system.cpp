// The KWin backend and the monitor channels on a real compositor: headless KWin with a bus of its own
// (tests/support/kwin-session) and native Qt clients (pestrel_wayland_client), focused through KWin's own scripting
// interface and seen from the app's side of the channels. One KWin serves every case.

#include "host/wayland/kwin/kwin_window_system.h"
#include "support/compositor_session.h"
#include "support/monitor_probe.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <mutex>

#include <signal.h>

using namespace pestrel;
using pestrel::test::CompositorSession;
using pestrel::test::ListedWindow;
using pestrel::test::MonitorProbe;
using pestrel::test::textOf;

namespace {

constexpr char kWorkId[] = "io.pestrel.test.work";
constexpr char kProbeId[] = "io.pestrel.test.probe";
constexpr char kHoldArgument[] = "--hold-window-script";

// Pestrel's report object as another program would export it: records the members of the calls it gets.
class ReportRecorder final : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        {
            std::lock_guard lock(mutex_);
            members_.append(message.member());
        }
        if (message.isReplyRequired()) connection.send(message.createReply());
        return true;
    }
    QStringList members() const {
        std::lock_guard lock(mutex_);
        return members_;
    }

private:
    mutable std::mutex mutex_;
    QStringList members_;
};

}  // namespace

class TestKWinWindowSystem final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void listsNativeClientsWithIdsPidsNamesAndTitles();
    void frontmostEventsFollowFocus();
    void dialogCountsAsItsWindow();
    void titleChangeKeepsTheWindowId();
    void frontTitleChangeIsAnnounced();
    void closedClientDisappears();
    void thumbnailsAreIconsAndNothingToAsk();
    void onlyKWinIsHeard();
    void malformedReportsAreRefused();
    void staleScriptIsReplacedAndUnloadedOnQuit();
    void nameTakenAfterACrashHearsNoReports();

private:
    MethodResponse call(const std::string& method, const EncodableValue& arguments = {}) {
        return monitor_->call(method, arguments);
    }
    std::optional<ListedWindow> listed(const std::string& appId) { return monitor_->listed(appId); }
    std::vector<ListedWindow> listWindows() { return monitor_->listWindows(); }
    int count(const std::string& appId) { return monitor_->count(appId); }
    bool scriptLoaded() {
        QString out;
        kwin_->command(QStringLiteral("loaded"), {QLatin1String(kKWinScriptName)}, &out);
        return out.trimmed() == QLatin1String("true");
    }
    QProcess* startProbe(const QString& appId, const QString& title);
    void command(QProcess* client, const QByteArray& line);
    // Runs `source` as a KWin script once.
    bool runScript(const QByteArray& source);
    void startBackend();
    void stopBackend() {
        monitor_.reset();
        system_.reset();
    }

    std::unique_ptr<CompositorSession> kwin_;
    QTemporaryDir data_;
    std::shared_ptr<WindowSystem> system_;
    // The channels hold the backend: dropped with it.
    std::unique_ptr<MonitorProbe> monitor_;
    QProcess* work_ = nullptr;
    QProcess* probe_ = nullptr;
};

QProcess* TestKWinWindowSystem::startProbe(const QString& appId, const QString& title) {
    QProcess* probe = kwin_->startClient(QStringLiteral(PESTREL_WAYLAND_CLIENT),
                                         {QStringLiteral("--app-id"), appId, QStringLiteral("--title"), title});
    probe->waitForReadyRead(10000);
    probe->readLine();  // "ready"
    return probe;
}

void TestKWinWindowSystem::command(QProcess* client, const QByteArray& line) {
    client->write(line + '\n');
    QVERIFY(client->waitForReadyRead(10000));
    QCOMPARE(client->readLine().trimmed(), QByteArray("ok"));
}

bool TestKWinWindowSystem::runScript(const QByteArray& source) {
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/pestrel-test-XXXXXX.js"));
    if (!file.open() || file.write(source) < 0 || !file.flush()) return false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    const auto scripting = [&](const QString& method, const QVariantList& arguments) {
        QDBusMessage message =
            QDBusMessage::createMethodCall(QStringLiteral("org.kde.KWin"), QStringLiteral("/Scripting"),
                                           QStringLiteral("org.kde.kwin.Scripting"), method);
        message.setArguments(arguments);
        return bus.call(message);
    };
    const QString name = QStringLiteral("io.pestrel.test.script");
    scripting(QStringLiteral("unloadScript"), {name});
    const QDBusMessage loaded = scripting(QStringLiteral("loadScript"), {file.fileName(), name});
    if (loaded.arguments().isEmpty() || loaded.arguments().first().toInt() < 0) return false;
    const int id = loaded.arguments().first().toInt();
    QDBusMessage ran;
    // Plasma 6 puts a loaded script at /Scripting/Script<id>, 5.27 at /<id>.
    for (const QString& path : {QStringLiteral("/Scripting/Script%1").arg(id), QStringLiteral("/%1").arg(id)}) {
        ran = bus.call(QDBusMessage::createMethodCall(QStringLiteral("org.kde.KWin"), path,
                                                      QStringLiteral("org.kde.kwin.Script"), QStringLiteral("run")));
        if (ran.type() == QDBusMessage::ReplyMessage) break;
    }
    // The script's own calls go out before KWin answers the next one.
    scripting(QStringLiteral("isScriptLoaded"), {name});
    scripting(QStringLiteral("unloadScript"), {name});
    return ran.type() == QDBusMessage::ReplyMessage;
}

void TestKWinWindowSystem::startBackend() {
    KWinOptions options;
    options.dataDirs = {data_.path(), QStringLiteral("/usr/share")};
    options.iconTheme = QStringLiteral("hicolor");
    std::string why;
    system_ = createKWinWindowSystem(options, &why);
    QVERIFY2(system_, why.c_str());
    QVERIFY(system_->watchesSession());
    monitor_ = std::make_unique<MonitorProbe>(system_);
}

void TestKWinWindowSystem::initTestCase() {
    kwin_ = std::make_unique<CompositorSession>(QStringLiteral(PESTREL_KWIN_SESSION_SCRIPT), QStringLiteral("KDE"));
    if (kwin_->skipped()) QSKIP(qPrintable(kwin_->error()));
    QVERIFY2(kwin_->ok(), qPrintable(kwin_->error()));

    // A desktop entry for the work window's id names it and gives its icon (one from the hicolor theme).
    QDir(data_.path()).mkpath(QStringLiteral("applications"));
    QFile entry(data_.filePath(QStringLiteral("applications/%1.desktop").arg(QLatin1String(kWorkId))));
    QVERIFY(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nName=Work Editor\nIcon=foot\n");
    entry.close();

    work_ = startProbe(QLatin1String(kWorkId), QStringLiteral("Work \u00e9t\u00e9"));
    probe_ = startProbe(QLatin1String(kProbeId), QStringLiteral("Probe window"));
    startBackend();
    QTRY_VERIFY_WITH_TIMEOUT(listed(kWorkId) && listed(kProbeId), 15000);
}

void TestKWinWindowSystem::cleanupTestCase() {
    stopBackend();
    if (kwin_) kwin_->stop();
}

void TestKWinWindowSystem::listsNativeClientsWithIdsPidsNamesAndTitles() {
    const auto work = listed(kWorkId);
    const auto probe = listed(kProbeId);
    QVERIFY(work && probe);
    QVERIFY(work->windowId > 0 && probe->windowId > 0 && work->windowId != probe->windowId);
    // KWin knows each window's process; names come from the desktop entry, else the resource class.
    QCOMPARE(work->ownerPid, work_->processId());
    QCOMPARE(probe->ownerPid, probe_->processId());
    QCOMPARE(work->ownerName, std::string("Work Editor"));
    QCOMPARE(work->title, std::optional<std::string>("Work \u00e9t\u00e9"));
    QCOMPARE(probe->ownerName, std::string(kProbeId));
    QCOMPARE(probe->title, std::optional<std::string>("Probe window"));
    const MethodResponse running = call("listRunningApps");
    const EncodableList* apps = running.result.asList();
    QVERIFY(apps);
    std::vector<std::string> names;
    for (const auto& app : *apps) names.push_back(textOf(app.find("name")).value_or(toDebugString(app)));
    QVERIFY2(std::count(names.begin(), names.end(), "Work Editor") == 1, toDebugString(EncodableValue(*apps)).c_str());
    QVERIFY(std::count(names.begin(), names.end(), std::string(kProbeId)) == 1);
}

void TestKWinWindowSystem::frontmostEventsFollowFocus() {
    const auto work = listed(kWorkId);
    const auto probe = listed(kProbeId);
    QVERIFY(work && probe);
    // Each change is announced (latency is measured by bench_kwin_window_system, not asserted here).
    for (const ListedWindow* target : {&*work, &*probe, &*work, &*probe}) {
        QElapsedTimer clock;
        clock.start();
        QVERIFY(kwin_->focus(QString::fromStdString(*target->title)));
        QVERIFY2(monitor_->announces(*target), target->appId->c_str());
        qInfo("focus of %s announced %lld ms after the focus script was started", target->appId->c_str(),
              static_cast<long long>(clock.elapsed()));
    }
    const auto front = system_->frontmostWindow();
    QVERIFY(front);
    QCOMPARE(front->pid, std::optional<std::int32_t>(static_cast<std::int32_t>(probe_->processId())));
    // Nothing changes, nothing is sent.
    const std::size_t count = monitor_->received.size();
    QTest::qWait(1300);
    QCOMPARE(monitor_->received.size(), count);
}

void TestKWinWindowSystem::dialogCountsAsItsWindow() {
    const auto probe = listed(kProbeId);
    QVERIFY(probe);
    command(probe_, "dialog Probe dialog");
    QTRY_VERIFY_WITH_TIMEOUT(kwin_->focus(QStringLiteral("Probe dialog")) && system_->frontmostWindow() &&
                                 system_->frontmostWindow()->windowId == probe->windowId,
                             5000);
    // Not a window of its own in the list.
    const std::vector<ListedWindow> windows = listWindows();
    QVERIFY(std::none_of(windows.begin(), windows.end(),
                         [](const ListedWindow& w) { return w.title == std::optional<std::string>("Probe dialog"); }));
    QCOMPARE(count(kProbeId), 1);
    command(probe_, "close");
}

void TestKWinWindowSystem::titleChangeKeepsTheWindowId() {
    const auto before = listed(kProbeId);
    QVERIFY(before);
    command(probe_, "title Renamed probe");
    QTRY_COMPARE_WITH_TIMEOUT(listed(kProbeId)->title, std::optional<std::string>("Renamed probe"), 5000);
    QCOMPARE(listed(kProbeId)->windowId, before->windowId);
}

// A browser that switches tabs changes only its window's caption. A new caption of the window in front reaches the
// frontmost event and the backend's listener; one of a window behind it is no announcement.
void TestKWinWindowSystem::frontTitleChangeIsAnnounced() {
    const auto work = listed(kWorkId);
    const auto probe = listed(kProbeId);
    QVERIFY(work && probe);
    QVERIFY(kwin_->focus(QString::fromStdString(*work->title)));
    QVERIFY(monitor_->announces(*work));
    command(work_, "title Thesis notes");
    QTRY_VERIFY_WITH_TIMEOUT(textOf(monitor_->received.back().find("title")) == "Thesis notes", 5000);
    QCOMPARE(monitor_->received.back().find("windowId")->asInt(), work->windowId);

    // The backend's listener alone, without the channels' safety poll.
    monitor_.reset();
    int heard = 0;
    system_->setFrontmostListener([&heard] { ++heard; });
    command(work_, "title Thesis chapter two");
    QTRY_VERIFY_WITH_TIMEOUT(heard > 0 && system_->frontmostWindow()->title == "Thesis chapter two", 5000);
    QCOMPARE(system_->frontmostWindow()->windowId, work->windowId);

    heard = 0;
    command(probe_, "title Cats behind");
    const auto titleOf = [this](std::int64_t windowId) {
        for (const WindowEntry& entry : system_->onScreenWindows()) {
            if (entry.windowId == windowId) return entry.title;
        }
        return std::optional<std::string>();
    };
    // Listed once the backend has taken the report; an announcement it made would be queued by then.
    QTRY_COMPARE_WITH_TIMEOUT(titleOf(probe->windowId), std::optional<std::string>("Cats behind"), 5000);
    QCoreApplication::processEvents();
    QCOMPARE(heard, 0);
    QCOMPARE(system_->frontmostWindow()->title, std::optional<std::string>("Thesis chapter two"));
    system_->setFrontmostListener({});
    monitor_ = std::make_unique<MonitorProbe>(system_);
}

void TestKWinWindowSystem::closedClientDisappears() {
    QProcess* extra = startProbe(QStringLiteral("io.pestrel.test.extra"), QStringLiteral("Short-lived"));
    QTRY_VERIFY_WITH_TIMEOUT(listed("io.pestrel.test.extra"), 10000);
    const std::int64_t windowId = listed("io.pestrel.test.extra")->windowId;
    QVERIFY(kwin_->focus(QStringLiteral("Short-lived")));
    QTRY_VERIFY_WITH_TIMEOUT(system_->frontmostWindow() && system_->frontmostWindow()->windowId == windowId, 5000);
    command(extra, "quit");
    QTRY_VERIFY_WITH_TIMEOUT(!listed("io.pestrel.test.extra"), 5000);
    QTest::qWait(200);
    const auto front = system_->frontmostWindow();
    QVERIFY(!front || front->windowId != windowId);
    QVERIFY(call("windowThumbnail", EncodableMap{{"windowId", windowId}}).result.isNull());
}

void TestKWinWindowSystem::thumbnailsAreIconsAndNothingToAsk() {
    QCOMPARE(call("thumbnailsAvailable").result.asBool(), std::optional<bool>(false));
    QCOMPARE(call("thumbnailAccessRequestable").result.asBool(), std::optional<bool>(false));
    QCOMPARE(call("watchingAvailable").result.asBool(), std::optional<bool>(true));
    const auto work = listed(kWorkId);
    QVERIFY(work);
    const auto bytes = call("windowThumbnail", EncodableMap{{"windowId", work->windowId}}).result.asQByteArray();
    QVERIFY(bytes);
    QImage icon;
    QVERIFY(icon.loadFromData(*bytes, "PNG"));
    QVERIFY(icon.width() >= 48 && icon.width() <= 128);
    QVERIFY(call("windowThumbnail", EncodableMap{{"windowId", 999999}}).result.isNull());
}

// Another program on the bus cannot speak for KWin: its reports are refused and change nothing.
void TestKWinWindowSystem::onlyKWinIsHeard() {
    QDBusConnection other = QDBusConnection::connectToBus(kwin_->bus(), QStringLiteral("intruder"));
    QVERIFY(other.isConnected());
    const auto send = [&](const QString& method, const QVariantList& arguments) {
        QDBusMessage message = QDBusMessage::createMethodCall(QStringLiteral("io.pestrel.Pestrel"),
                                                              QStringLiteral("/io/pestrel/Pestrel/KWin"),
                                                              QStringLiteral("io.pestrel.Pestrel.KWinReports"), method);
        message.setArguments(arguments);
        // Answered from this thread's event loop: wait without blocking it.
        QDBusPendingCall pending = other.asyncCall(message);
        if (!QTest::qWaitFor([&] { return pending.isFinished(); }, 5000)) return QDBusMessage();
        return pending.reply();
    };
    const QDBusMessage forged =
        send(QStringLiteral("window"), {QStringLiteral("{forged}"), QStringLiteral("io.pestrel.test.forged"),
                                        QStringLiteral("Forged"), 1, QString(), QString(), false});
    QCOMPARE(forged.type(), QDBusMessage::ErrorMessage);
    QCOMPARE(forged.errorName(), QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"));
    QCOMPARE(send(QStringLiteral("reset"), {}).type(), QDBusMessage::ErrorMessage);
    // An activation of nothing would leave no window in front.
    const auto front = system_->frontmostWindow();
    QVERIFY(front);
    QCOMPARE(send(QStringLiteral("activated"), {QString()}).type(), QDBusMessage::ErrorMessage);
    QCOMPARE(system_->frontmostWindow(), front);
    QVERIFY(!listed("io.pestrel.test.forged"));
    QVERIFY(listed(kWorkId) && listed(kProbeId));
    QDBusConnection::disconnectFromBus(QStringLiteral("intruder"));
}

// Reports from KWin itself with wrong types, counts or sizes are refused one by one; a huge caption is cut.
void TestKWinWindowSystem::malformedReportsAreRefused() {
    QVERIFY(runScript(R"js(
        var s = "io.pestrel.Pestrel", p = "/io/pestrel/Pestrel/KWin", i = "io.pestrel.Pestrel.KWinReports";
        callDBus(s, p, i, "window", "{bad-pid}", "io.pestrel.test.bad", "Bad", "12", "", "", false);
        callDBus(s, p, i, "window", "{short}", "io.pestrel.test.bad", "Bad");
        callDBus(s, p, i, "window", new Array(300).join("x"), "io.pestrel.test.bad", "Bad", 1, "", "", false);
        callDBus(s, p, i, "window", "{negative}", "io.pestrel.test.bad", "Bad", -5, "", "", false);
        callDBus(s, p, i, "activated", 42);
        callDBus(s, p, i, "unknown");
        callDBus(s, p, i, "window", "{huge}", "io.pestrel.test.huge", new Array(20000).join("\u00e9"), 1, "", "",
                 false);
    )js"));
    QTRY_VERIFY_WITH_TIMEOUT(listed("io.pestrel.test.huge"), 5000);
    const auto huge = listed("io.pestrel.test.huge");
    QVERIFY(huge->title && !huge->title->empty() && huge->title->size() <= 4096);
    QVERIFY(QString::fromStdString(*huge->title).toUtf8() == QByteArray::fromStdString(*huge->title));
    QVERIFY(!listed("io.pestrel.test.bad"));
    QVERIFY(listed(kWorkId) && listed(kProbeId));
    QVERIFY(system_->watchesSession());
    // The made-up window goes as it came.
    QVERIFY(runScript(R"js(callDBus("io.pestrel.Pestrel", "/io/pestrel/Pestrel/KWin", "io.pestrel.Pestrel.KWinReports",
                                    "closed", "{huge}");)js"));
    QTRY_VERIFY_WITH_TIMEOUT(!listed("io.pestrel.test.huge"), 5000);
}

// A Pestrel killed with its script loaded leaves the script in KWin; the next start unloads it and loads its own,
// which then reports, and quitting unloads it.
void TestKWinWindowSystem::staleScriptIsReplacedAndUnloadedOnQuit() {
    stopBackend();
    QTRY_VERIFY_WITH_TIMEOUT(!scriptLoaded(), 3000);

    QProcess holder;
    holder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    holder.start(QCoreApplication::applicationFilePath(), {QLatin1String(kHoldArgument)});
    QVERIFY(holder.waitForReadyRead(20000));
    QCOMPARE(holder.readLine().trimmed(), QByteArray("ready"));
    ::kill(static_cast<pid_t>(holder.processId()), SIGKILL);
    QVERIFY(holder.waitForFinished(5000));
    QVERIFY(scriptLoaded());

    startBackend();
    if (QTest::currentTestFailed()) return;
    QVERIFY(scriptLoaded());
    QTRY_VERIFY_WITH_TIMEOUT(listed(kWorkId), 5000);
    const auto work = listed(kWorkId);
    QVERIFY(kwin_->focus(QString::fromStdString(*work->title)));
    QTRY_VERIFY_WITH_TIMEOUT(system_->frontmostWindow() && system_->frontmostWindow()->windowId == work->windowId,
                             5000);

    stopBackend();
    QTRY_VERIFY_WITH_TIMEOUT(!scriptLoaded(), 3000);
}

// A Pestrel killed with its script loaded, and another program that then takes Pestrel's name and exports its
// report object: the script reports to the dead Pestrel's connection alone, so the newcomer hears none of the
// window changes, and at its first report the script finds that connection gone and has KWin unload it.
void TestKWinWindowSystem::nameTakenAfterACrashHearsNoReports() {
    if (!system_) startBackend();
    const auto work = listed(kWorkId);
    const auto probe = listed(kProbeId);
    QVERIFY(work && probe);
    stopBackend();
    QTRY_VERIFY_WITH_TIMEOUT(!scriptLoaded(), 3000);
    QProcess holder;
    holder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    holder.start(QCoreApplication::applicationFilePath(), {QLatin1String(kHoldArgument)});
    QVERIFY(holder.waitForReadyRead(20000));
    QCOMPARE(holder.readLine().trimmed(), QByteArray("ready"));
    ::kill(static_cast<pid_t>(holder.processId()), SIGKILL);
    QVERIFY(holder.waitForFinished(5000));
    QVERIFY(scriptLoaded());

    const QString squatterName = QStringLiteral("squatter");
    QDBusConnection squatter = QDBusConnection::connectToBus(kwin_->bus(), squatterName);
    QVERIFY(squatter.isConnected());
    ReportRecorder recorder;
    QVERIFY(squatter.registerVirtualObject(QStringLiteral("/io/pestrel/Pestrel/KWin"), &recorder));
    // The bus lets go of the killed Pestrel's name once it has seen its connection close.
    QTRY_VERIFY_WITH_TIMEOUT(squatter.registerService(QStringLiteral("io.pestrel.Pestrel")), 5000);

    // Activations, and a window that opens: reports that the script would once have sent to the name's owner.
    QVERIFY(kwin_->focus(QString::fromStdString(*probe->title)));
    QVERIFY(kwin_->focus(QString::fromStdString(*work->title)));
    QProcess* extra = startProbe(QStringLiteral("io.pestrel.test.squat"), QStringLiteral("Opened after the crash"));
    QTRY_VERIFY_WITH_TIMEOUT(!scriptLoaded(), 10000);
    // A call from KWin to the name's owner comes after everything KWin sent before it: the newcomer hears that one
    // and nothing else.
    QVERIFY(runScript(R"js(callDBus("io.pestrel.Pestrel", "/io/pestrel/Pestrel/KWin", "io.pestrel.Pestrel.KWinReports",
                                    "listed");)js"));
    QTRY_VERIFY_WITH_TIMEOUT(!recorder.members().isEmpty(), 5000);
    QCOMPARE(recorder.members(), QStringList{QStringLiteral("listed")});

    squatter.unregisterService(QStringLiteral("io.pestrel.Pestrel"));
    squatter.unregisterObject(QStringLiteral("/io/pestrel/Pestrel/KWin"));
    QDBusConnection::disconnectFromBus(squatterName);
    command(extra, "quit");
    startBackend();
}

// With kHoldArgument: a process that loads the script, says "ready" and waits to be killed.
int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], kHoldArgument) == 0) {
        QGuiApplication app(argc, argv);
        std::string why;
        const auto system = createKWinWindowSystem({}, &why);
        std::printf("%s\n", system ? "ready" : why.c_str());
        std::fflush(stdout);
        return system ? app.exec() : 1;
    }
    QApplication app(argc, argv);
    TestKWinWindowSystem test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_kwin_window_system.moc"
