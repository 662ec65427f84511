// The KWin backend on headless KWin (bench_kwin_window_system) or the GNOME Shell backend on headless GNOME Shell
// with Pestrel's extension (bench_gnome_shell_window_system), each with 20 Qt clients: a focus change made through
// the compositor's own interface until its event reaches the app's side of the channel, one unchanged watcher
// poll, and listWindows over the 20 windows.

#include "host/monitor_plugin.h"
#include "support/compositor_session.h"
#ifdef PESTREL_BENCH_GNOME
#include "host/wayland/gnome/gnome_shell_window_system.h"
#else
#include "host/wayland/kwin/kwin_window_system.h"
#endif

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace pestrel;

std::unique_ptr<test::CompositorSession> desktop;
std::shared_ptr<WindowSystem> windowSystem;
std::shared_ptr<MonitorPlugin> plugin;
std::unique_ptr<EventSubscription> subscription;
std::optional<std::int64_t> lastEventWindow;
// The loop a measurement waits in; the event quits it (QTest::qWaitFor would add its 10 ms naps to the figure).
QEventLoop* waiting = nullptr;
std::int64_t windows[2] = {};

std::int64_t windowIdOf(const std::string& appId) {
    for (const WindowEntry& entry : windowSystem->onScreenWindows()) {
        if (entry.appId == appId) return *entry.windowId;
    }
    return 0;
}

QDBusMessage call(const QString& service, const QString& path, const QString& interface, const QString& method,
                  const QVariantList& arguments = {}) {
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    return message;
}

// The message that activates the window titled `title`, prepared before the clock starts.
struct Activation {
    QDBusMessage message;
    std::unique_ptr<QTemporaryFile> script;  // KWin: the script that the message runs
};

Activation prepareActivation(const QString& title) {
    Activation activation;
#ifdef PESTREL_BENCH_GNOME
    activation.message = call(QStringLiteral("org.gnome.Shell"), QStringLiteral("/org/gnome/Shell"),
                              QStringLiteral("org.gnome.Shell"), QStringLiteral("Eval"),
                              // The Shell's own activation, as a click in its overview makes it (a bare
                              // activate() with the current time can be refused as focus stealing).
                              {QStringLiteral("imports.ui.main.activateWindow(global.display.list_all_windows()"
                                              ".find(w => w.get_title() === '%1'))")
                                   .arg(title)});
#else
    // A KWin script runs once: each activation loads its own, and the clock covers running it.
    activation.script = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/pestrel-bench-XXXXXX.js"));
    activation.script->open();
    activation.script->write(QStringLiteral("var l = workspace.clientList(); for (var i = 0; i < l.length; ++i) "
                                            "if (l[i].caption === '%1') workspace.activeClient = l[i];")
                                 .arg(title)
                                 .toUtf8());
    activation.script->flush();
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString scripting = QStringLiteral("org.kde.kwin.Scripting");
    const QString name = QStringLiteral("io.pestrel.bench.focus");
    bus.call(call(QStringLiteral("org.kde.KWin"), QStringLiteral("/Scripting"), scripting,
                  QStringLiteral("unloadScript"), {name}));
    // Unloading takes effect on KWin's next turn.
    bus.call(call(QStringLiteral("org.kde.KWin"), QStringLiteral("/Scripting"), scripting,
                  QStringLiteral("isScriptLoaded"), {name}));
    const QDBusMessage loaded = bus.call(call(QStringLiteral("org.kde.KWin"), QStringLiteral("/Scripting"), scripting,
                                              QStringLiteral("loadScript"), {activation.script->fileName(), name}));
    const int id = loaded.arguments().value(0).toInt();
    activation.message = call(QStringLiteral("org.kde.KWin"), QStringLiteral("/%1").arg(id),
                              QStringLiteral("org.kde.kwin.Script"), QStringLiteral("run"));
#endif
    return activation;
}

void BM_FocusChangeToEvent(benchmark::State& state) {
    int next = 0;
    for (auto _ : state) {
        next = 1 - next;
        const std::int64_t target = windows[next];
        state.PauseTiming();
        const Activation activation = prepareActivation(QStringLiteral("Bench window %1").arg(next));
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        QDBusConnection::sessionBus().asyncCall(activation.message);
        QEventLoop loop;
        waiting = &loop;
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        if (lastEventWindow != target) loop.exec();
        waiting = nullptr;
        const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        if (lastEventWindow != target) {
            state.SkipWithError("no event");
            break;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_FocusChangeToEvent)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_UnchangedPoll(benchmark::State& state) {
    for (auto _ : state) plugin->pollFrontmostWindow();
}
BENCHMARK(BM_UnchangedPoll)->Unit(benchmark::kMicrosecond);

void BM_ListWindows(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(MonitorPlugin::listWindows(*windowSystem));
    state.counters["windows"] = static_cast<double>(MonitorPlugin::listWindows(*windowSystem).size());
}
BENCHMARK(BM_ListWindows)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
#ifdef PESTREL_BENCH_GNOME
    desktop = std::make_unique<test::CompositorSession>(
        QStringLiteral(PESTREL_GNOME_SESSION_SCRIPT), QStringLiteral("GNOME"),
        QMap<QString, QString>{{QStringLiteral("PESTREL_GNOME_EXTENSION"), QStringLiteral(PESTREL_GNOME_EXTENSION)}});
#else
    desktop =
        std::make_unique<test::CompositorSession>(QStringLiteral(PESTREL_KWIN_SESSION_SCRIPT), QStringLiteral("KDE"));
#endif
    if (!desktop->ok()) {
        std::fprintf(stderr, "the compositor did not start: %s\n", qPrintable(desktop->error()));
        return 1;
    }
    const int extra = 18;  // windows besides the two that take turns in front
    for (int i = 0; i < 2 + extra; ++i) {
        desktop->startClient(QStringLiteral(PESTREL_WAYLAND_CLIENT_PATH),
                             {QStringLiteral("--app-id"), QStringLiteral("bench.%1").arg(i), QStringLiteral("--title"),
                              QStringLiteral("Bench window %1").arg(i)});
    }
    std::string why;
#ifdef PESTREL_BENCH_GNOME
    windowSystem = createGnomeShellWindowSystem({}, &why);
#else
    windowSystem = createKWinWindowSystem({}, &why);
#endif
    if (!windowSystem || !windowSystem->watchesSession()) {
        std::fprintf(stderr, "no backend: %s\n", why.c_str());
        return 1;
    }
    // Every window listed with its application id.
    if (!QTest::qWaitFor(
            [] {
                windows[0] = windowIdOf("bench.0");
                windows[1] = windowIdOf("bench.1");
                return windowSystem->onScreenWindows().size() == 2 + extra && windows[0] && windows[1];
            },
            30000)) {
        return 1;
    }
    LocalMessengerPair messengers;
    plugin = MonitorPlugin::registerWith(messengers.host(), windowSystem);
    subscription = EventChannel(messengers.app(), kFrontmostWindowChannel).listen();
    QObject::connect(subscription.get(), &EventSubscription::event, [](const EncodableValue& event) {
        if (const EncodableValue* id = event.find("windowId")) lastEventWindow = id->asInt();
        if (waiting) waiting->quit();
    });
    // The compositor settles its twenty new windows first: one activation through it must come through.
    const bool settled = QTest::qWaitFor(
        [] {
            const Activation activation = prepareActivation(QStringLiteral("Bench window 0"));
            QDBusConnection::sessionBus().call(activation.message);
            return QTest::qWaitFor([] { return lastEventWindow == windows[0]; }, 1000);
        },
        30000);
    if (!settled) {
        std::fprintf(stderr, "the compositor does not activate the windows\n");
        return 1;
    }

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    subscription.reset();
    plugin.reset();
    windowSystem.reset();
    desktop.reset();
    return 0;
}
