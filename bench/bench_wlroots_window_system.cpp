// The wlroots backend on headless sway (tests/support/sway-session) with 20 Qt clients: a focus command written
// to sway's IPC socket until its event reaches the app's side of the channel, a title change of the picked window
// in front until the app's on-task answer turns (to off task for a distraction, and back), one unchanged watcher
// poll, and listWindows over the 20 windows.

#include "host/monitor_plugin.h"
#include "host/wayland/wlroots/wlroots_window_system.h"
#include "on_task_rig.h"
#include "support/sway_session.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLocalSocket>
#include <QTest>
#include <QTimer>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace pestrel;

std::unique_ptr<test::SwaySession> sway;
std::shared_ptr<WindowSystem> windowSystem;
std::shared_ptr<MonitorPlugin> plugin;
std::unique_ptr<EventSubscription> subscription;
std::optional<std::int64_t> lastEventWindow;
// The loop a measurement waits in; the event quits it (QTest::qWaitFor would add its 10 ms naps to the figure).
QEventLoop* waiting = nullptr;
std::int64_t windows[2] = {};
// The client of the window bench.0, which takes title commands on its standard input.
QProcess* firstClient = nullptr;

std::int64_t windowIdOf(const std::string& appId) {
    for (const WindowEntry& entry : windowSystem->onScreenWindows()) {
        if (entry.appId == appId) return *entry.windowId;
    }
    return 0;
}

// One i3-ipc RUN_COMMAND message, as swaymsg sends it.
QByteArray command(const QByteArray& text) {
    QByteArray message("i3-ipc");
    const quint32 header[2] = {qToLittleEndian(quint32(text.size())), qToLittleEndian(quint32(0))};
    message.append(reinterpret_cast<const char*>(header), sizeof(header));
    return message + text;
}

void BM_FocusChangeToEvent(benchmark::State& state) {
    QLocalSocket ipc;
    ipc.connectToServer(sway->ipcSocket());
    if (!ipc.waitForConnected(5000)) {
        state.SkipWithError("no IPC connection");
        return;
    }
    int next = 0;
    for (auto _ : state) {
        next = 1 - next;
        const std::int64_t target = windows[next];
        QElapsedTimer clock;
        clock.start();
        // Criteria are regular expressions: anchored, so bench.1 does not match bench.10.
        ipc.write(command(QStringLiteral("[app_id=\"^bench[.]%1$\"] focus").arg(next).toUtf8()));
        ipc.flush();
        QEventLoop loop;
        waiting = &loop;
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        if (lastEventWindow != target) loop.exec();
        waiting = nullptr;
        const bool arrived = lastEventWindow == target;
        const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        const QByteArray replies = ipc.readAll();
        if (!arrived) {
            std::fprintf(stderr, "no event; sway answered %s\n", replies.mid(14).constData());
            state.SkipWithError("no event");
            break;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_FocusChangeToEvent)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// From the moment the client in front is told to change its title to the moment the app's on-task answer turns:
// to off task for a title with a distraction in it (`toOffTask`), or back to on task for its own title. The window
// is the picked one, so only its title decides. The other change of each round is made and waited for, not timed.
void BM_TitleChangeToOnTaskAnswer(benchmark::State& state, bool toOffTask) {
    QLocalSocket ipc;
    ipc.connectToServer(sway->ipcSocket());
    if (!ipc.waitForConnected(5000)) {
        state.SkipWithError("no IPC connection");
        return;
    }
    ipc.write(command("[app_id=\"^bench[.]0$\"] focus"));
    ipc.flush();
    // A connection of its own: the other benchmarks' plug-in holds the shared backend's listener.
    WlrootsOptions options;
    options.display = sway->display().toStdString();
    std::shared_ptr<WindowSystem> system = createWlrootsWindowSystem(options);
    if (!system) {
        state.SkipWithError("no second connection to sway");
        return;
    }
    bench::OnTaskRig rig(system, {"YouTube"});
    using std::chrono::milliseconds;
    if (!rig.pickFrontmost("bench.0", milliseconds(5000)) || !rig.waitFor(true, rig.now(), milliseconds(5000))) {
        state.SkipWithError("bench.0 never came to the front on task");
        return;
    }
    bench::timeTitleRounds(
        state, rig, toOffTask, "Bench window 0", milliseconds(5000),
        [](const char* title) {
            firstClient->write(QByteArray("title ") + title + '\n');
            firstClient->waitForBytesWritten(1000);
        },
        [] { firstClient->readAllStandardOutput(); });  // the client's answers
}
BENCHMARK_CAPTURE(BM_TitleChangeToOnTaskAnswer, off_task, true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK_CAPTURE(BM_TitleChangeToOnTaskAnswer, back_on_task, false)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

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
    sway = std::make_unique<test::SwaySession>();
    if (!sway->ok()) {
        std::fprintf(stderr, "sway did not start: %s\n", qPrintable(sway->error()));
        return 1;
    }
    const int extra = 18;  // windows besides the two that take turns in front
    for (int i = 0; i < 2 + extra; ++i) {
        QProcess* client = sway->startClient(QStringLiteral(PESTREL_WAYLAND_CLIENT_PATH),
                                             {QStringLiteral("--app-id"), QStringLiteral("bench.%1").arg(i),
                                              QStringLiteral("--title"), QStringLiteral("Bench window %1").arg(i)});
        if (i == 0) firstClient = client;
    }
    WlrootsOptions options;
    options.display = sway->display().toStdString();
    std::string why;
    windowSystem = createWlrootsWindowSystem(options, &why);
    if (!windowSystem) {
        std::fprintf(stderr, "no wlroots backend: %s\n", why.c_str());
        return 1;
    }
    if (!QTest::qWaitFor([] { return windowSystem->onScreenWindows().size() == 2 + extra; }, 30000)) return 1;
    windows[0] = windowIdOf("bench.0");
    windows[1] = windowIdOf("bench.1");
    LocalMessengerPair messengers;
    plugin = MonitorPlugin::registerWith(messengers.host(), windowSystem);
    subscription = EventChannel(messengers.app(), kFrontmostWindowChannel).listen();
    QObject::connect(subscription.get(), &EventSubscription::event, [](const EncodableValue& event) {
        if (const EncodableValue* id = event.find("windowId")) lastEventWindow = id->asInt();
        if (waiting) waiting->quit();
    });
    QTest::qWait(100);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    subscription.reset();
    plugin.reset();
    windowSystem.reset();
    sway.reset();
    return 0;
}
