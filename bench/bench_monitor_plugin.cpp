// The monitor plug-in's answers on the real X11 backend (run under scripts/test-env): a focus change from the
// window manager's _NET_ACTIVE_WINDOW to the event reaching the app, a title change of the picked window in front
// until the app's on-task answer turns (to off task for a distraction, and back), one unchanged watcher poll,
// listWindows with 50 windows of one process and of 50 processes, a thumbnail of a 1920 x 1080 window, and the
// channel codec on a 100-window list.

#include "host/main_window.h"
#include "host/monitor_plugin.h"
#include "host/x11/x11_window_system.h"
#include "on_task_rig.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <QWidget>

#include <benchmark/benchmark.h>
#include <xcb/xcb.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace pestrel;

std::shared_ptr<WindowSystem> windowSystem;
std::shared_ptr<MonitorPlugin> plugin;
std::unique_ptr<EventSubscription> subscription;
std::vector<std::unique_ptr<QWidget>> ownWindows;
std::vector<std::unique_ptr<QProcess>> clients;
std::uint32_t bigWindow = 0;
constexpr int kWindows = 50;

// A picture with detail everywhere, so scaling and encoding do real work.
QImage detailedPicture(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) line[x] = qRgb((x * 7) & 255, (y * 3) & 255, ((x ^ y) * 5) & 255);
    }
    return image;
}

EncodableValue windowList(int count) {
    EncodableList list;
    for (int i = 0; i < count; ++i) {
        list.emplace_back(EncodableMap{
            {"windowId", 0x2000000 + i},
            {"ownerPid", 1000 + i / 3},
            {"ownerName", "Application " + std::to_string(i / 3)},
            {"bundleId", i % 4 ? EncodableValue("org.example.app" + std::to_string(i / 3)) : EncodableValue()},
            {"title", "Document " + std::to_string(i) + " \xe2\x80\x94 Application"}});
    }
    return list;
}

std::size_t listedCount() {
    return MonitorPlugin::listWindows(*windowSystem).size();
}

// Shows the 50 windows of this process, or 50 single-window client processes instead.
bool arrange(bool ownProcess) {
    for (auto& window : ownWindows) window->setVisible(ownProcess);
    if (!ownProcess && clients.empty()) {
        for (int i = 0; i < kWindows; ++i) {
            auto client = std::make_unique<QProcess>();
            client->start(QStringLiteral(PESTREL_X11_CLIENT_PATH),
                          {QStringLiteral("--window"),
                           QStringLiteral("class=BenchClient%1,title=Client window %1,at=%2+%3,size=300x200")
                               .arg(i)
                               .arg(20 + 10 * i)
                               .arg(20 + 8 * i)});
            clients.push_back(std::move(client));
        }
    }
    for (auto& client : clients) {
        if (ownProcess) {
            client->kill();
            client->waitForFinished(2000);
        }
    }
    if (ownProcess) clients.clear();
    // Until the window manager manages them all (and only them, besides the big window).
    const std::size_t expected = kWindows + 1;
    return QTest::qWaitFor([&] { return listedCount() == expected; }, 20000);
}

// A display of the benchmark's own (a private Xvfb) on which the benchmark plays the window manager: it publishes
// the client list and moves _NET_ACTIVE_WINDOW between two windows. A real manager under load decides when it
// announces; this times only what follows the announcement.
struct PrivateDisplay {
    QProcess server;
    QString name;
    xcb_connection_t* c = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;
    xcb_atom_t active = XCB_ATOM_NONE;
    xcb_atom_t wmName = XCB_ATOM_NONE;
    xcb_atom_t utf8 = XCB_ATOM_NONE;
    std::uint32_t windows[2] = {};

    // The X11 backend on this display; null when it cannot connect.
    std::shared_ptr<WindowSystem> windowSystem() const {
        X11Options options;
        options.display = name.toStdString();
        return createX11WindowSystem(std::move(options));
    }

    bool start() {
        // Xvfb picks a free display itself and says which once it listens, so no display number is guessed and
        // none is taken while a lock file lies about it.
        server.start(
            QStringLiteral("Xvfb"),
            {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
             QStringLiteral("-noreset"), QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("800x600x24")});
        const QDeadlineTimer deadline(30'000);
        while (!server.canReadLine() && server.state() != QProcess::NotRunning && !deadline.hasExpired())
            server.waitForReadyRead(100);
        if (!server.canReadLine()) return false;
        name = u':' + QString::fromLatin1(server.readLine().trimmed());
        xcb_connection_t* tried = xcb_connect(name.toLatin1().constData(), nullptr);
        if (xcb_connection_has_error(tried)) {
            xcb_disconnect(tried);
            return false;
        }
        c = tried;
        if (!c) return false;
        root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        active = atom("_NET_ACTIVE_WINDOW");
        wmName = atom("_NET_WM_NAME");
        utf8 = atom("UTF8_STRING");
        for (std::uint32_t& window : windows) {
            window = xcb_generate_id(c);
            xcb_create_window(c, XCB_COPY_FROM_PARENT, window, root, 10, 10, 200, 100, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                              XCB_COPY_FROM_PARENT, 0, nullptr);
            const char wmClass[] = "bench\0BenchFocus";
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                                sizeof(wmClass), wmClass);
            setTitle(window, "Bench focus window");
            xcb_map_window(c, window);
        }
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 32, 2, windows);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, active, XCB_ATOM_WINDOW, 32, 1, &windows[0]);
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        return true;
    }
    // Sets the window's _NET_WM_NAME, as a client does when its title changes.
    void setTitle(xcb_window_t window, const std::string& title) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, wmName, utf8, 8, static_cast<std::uint32_t>(title.size()),
                            title.data());
        xcb_flush(c);
    }
    xcb_atom_t atom(const char* text) {
        auto* reply = xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(text)), text), nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return result;
    }
    ~PrivateDisplay() {
        if (c) xcb_disconnect(c);
        // Asked to end, so that it removes its lock file and socket; killed only when it does not.
        server.terminate();
        if (!server.waitForFinished(5000)) {
            server.kill();
            server.waitForFinished(5000);
        }
    }
};

void BM_FocusChangeToApp(benchmark::State& state) {
    PrivateDisplay display;
    if (!display.start()) {
        state.SkipWithError("no private X display");
        return;
    }
    std::shared_ptr<WindowSystem> system = display.windowSystem();
    LocalMessengerPair messengers;
    auto watcher = MonitorPlugin::registerWith(messengers.host(), system);
    auto events = EventChannel(messengers.app(), kFrontmostWindowChannel).listen();
    std::int64_t received = 0;
    QObject::connect(events.get(), &EventSubscription::event, events.get(), [&received](const EncodableValue& event) {
        if (const auto* id = event.find("windowId")) received = id->asInt().value_or(0);
    });
    if (!QTest::qWaitFor([&] { return received == display.windows[0]; }, 5000)) {
        state.SkipWithError("the first frontmost window never reached the app");
        return;
    }
    int next = 1;
    for (auto _ : state) {
        const std::uint32_t window = display.windows[next];
        next = 1 - next;
        QElapsedTimer timer;
        timer.start();
        xcb_change_property(display.c, XCB_PROP_MODE_REPLACE, display.root, display.active, XCB_ATOM_WINDOW, 32, 1,
                            &window);
        xcb_flush(display.c);
        while (received != window && timer.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (received != window) {
            state.SkipWithError("the change never reached the app");
            break;
        }
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
    }
    events.reset();
    watcher.reset();
}
BENCHMARK(BM_FocusChangeToApp)->UseManualTime()->Unit(benchmark::kMillisecond);

// From the moment the title of the window in front changes to the moment the app's on-task answer turns: to off
// task for a title with a distraction in it (`toOffTask`), or back to on task for its own title. The window is the
// picked one, so only its title decides. The other change of each round is made and waited for, not timed.
void BM_TitleChangeToOnTaskAnswer(benchmark::State& state, bool toOffTask) {
    PrivateDisplay display;
    if (!display.start()) {
        state.SkipWithError("no private X display");
        return;
    }
    std::shared_ptr<WindowSystem> system = display.windowSystem();
    const auto front = system ? system->frontmostWindow() : std::nullopt;
    if (!front || front->windowId != display.windows[0]) {
        state.SkipWithError("the private display's active window is not in front");
        return;
    }
    bench::OnTaskRig rig(system, {"YouTube"});
    using std::chrono::milliseconds;
    if (!rig.pickFrontmost(front->appId, milliseconds(5000)) || !rig.waitFor(true, rig.now(), milliseconds(5000))) {
        state.SkipWithError("the window in front never reached the app");
        return;
    }
    // Long enough for the safety poll, where the backend does not announce title changes.
    const milliseconds patience(10000);
    bench::timeTitleRounds(
        state, rig, toOffTask, "Bench focus window", patience,
        [&display](const char* title) { display.setTitle(display.windows[0], title); }, [] {});
}
BENCHMARK_CAPTURE(BM_TitleChangeToOnTaskAnswer, off_task, true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK_CAPTURE(BM_TitleChangeToOnTaskAnswer, back_on_task, false)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

// One poll with nothing changed: what each tick of the safety poll costs.
void BM_UnchangedPoll(benchmark::State& state) {
    plugin->pollFrontmostWindow();
    const X11Statistics before = x11Statistics(*windowSystem);
    for (auto _ : state) plugin->pollFrontmostWindow();
    const X11Statistics after = x11Statistics(*windowSystem);
    state.counters["round_trips"] = benchmark::Counter(static_cast<double>(after.roundTrips - before.roundTrips),
                                                       benchmark::Counter::kAvgIterations);
    state.counters["described"] = benchmark::Counter(
        static_cast<double>(after.windowsDescribed - before.windowsDescribed), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_UnchangedPoll)->Unit(benchmark::kMicrosecond);

// listWindows with 50 windows owned by one process (argument 1) or by 50 processes (argument 50).
void BM_ListWindows(benchmark::State& state) {
    if (!arrange(state.range(0) == 1)) {
        state.SkipWithError("the window manager did not take the windows on");
        return;
    }
    std::size_t listed = 0;
    for (auto _ : state) {
        const EncodableList list = MonitorPlugin::listWindows(*windowSystem);
        listed = list.size();
        benchmark::DoNotOptimize(encodeSuccessEnvelope(list));
    }
    state.counters["windows"] = static_cast<double>(listed);
}
BENCHMARK(BM_ListWindows)->ArgName("processes")->Arg(1)->Arg(50)->Unit(benchmark::kMillisecond);

void BM_Thumbnail1920x1080Window(benchmark::State& state) {
    std::size_t bytes = 0;
    for (auto _ : state)
        bytes = MonitorPlugin::thumbnailPNG(*windowSystem, bigWindow, true).value_or(QByteArray()).size();
    state.counters["png_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_Thumbnail1920x1080Window)->Unit(benchmark::kMillisecond);

void BM_ScaledPNG1920x1080Picture(benchmark::State& state) {
    const QImage picture = detailedPicture(1920, 1080);
    for (auto _ : state) benchmark::DoNotOptimize(MonitorPlugin::scaledPNGData(picture, kThumbnailMaxWidth));
}
BENCHMARK(BM_ScaledPNG1920x1080Picture)->Unit(benchmark::kMillisecond);

void BM_Encode100WindowList(benchmark::State& state) {
    const EncodableValue list = windowList(100);
    for (auto _ : state) benchmark::DoNotOptimize(encodeMessage(list));
}
BENCHMARK(BM_Encode100WindowList)->Unit(benchmark::kMicrosecond);

void BM_Decode100WindowList(benchmark::State& state) {
    const QByteArray bytes = encodeMessage(windowList(100));
    state.counters["bytes"] = static_cast<double>(bytes.size());
    for (auto _ : state) benchmark::DoNotOptimize(decodeMessage(bytes));
}
BENCHMARK(BM_Decode100WindowList)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    configureHostApplication();
    windowSystem = createWindowSystem();
    LocalMessengerPair messengers;
    plugin = MonitorPlugin::registerWith(messengers.host(), windowSystem);

    for (int i = 0; i < kWindows; ++i) {
        auto window = std::make_unique<QWidget>();
        window->setWindowTitle(QStringLiteral("Benchmark window %1").arg(i));
        window->setGeometry(10 + 12 * i, 10 + 9 * i, 320, 200);
        window->show();
        ownWindows.push_back(std::move(window));
    }
    auto big = std::make_unique<QWidget>();
    big->setWindowTitle(QStringLiteral("Big"));
    big->setGeometry(0, 0, 1920, 1080);
    big->show();
    if (!QTest::qWaitForWindowExposed(big.get())) return 1;
    if (!QTest::qWaitFor([] { return listedCount() == kWindows + 1; }, 20000)) return 1;
    bigWindow = static_cast<std::uint32_t>(big->winId());
    big->activateWindow();

    // A listener, so polls and announcements do the full work (a poll that finds the same key sends nothing).
    subscription = EventChannel(messengers.app(), kFrontmostWindowChannel).listen();
    QTest::qWait(100);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    subscription.reset();
    plugin.reset();
    windowSystem.reset();
    for (auto& client : clients) client->kill();
    clients.clear();
    ownWindows.clear();
    return 0;
}
