// The monitor plug-in's answers (run under scripts/test-env): one watcher poll and one listWindows on the real X11
// backend with 50 managed windows of this process, a thumbnail of a 1920 x 1080 window, and the channel codec
// on a 100-window list.

#include "host/main_window.h"
#include "host/monitor_plugin.h"

#include <QApplication>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace pestrel;

std::shared_ptr<WindowSystem> windowSystem;
std::shared_ptr<MonitorPlugin> plugin;
std::uint32_t bigWindow = 0;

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

void BM_Poll(benchmark::State& state) {
    for (auto _ : state) plugin->pollFrontmostWindow();
}
BENCHMARK(BM_Poll)->Unit(benchmark::kMillisecond);

void BM_ListWindows(benchmark::State& state) {
    std::size_t listed = 0;
    for (auto _ : state) {
        const EncodableList list = MonitorPlugin::listWindows(*windowSystem);
        listed = list.size();
        benchmark::DoNotOptimize(encodeSuccessEnvelope(list));
    }
    state.counters["windows"] = static_cast<double>(listed);
}
BENCHMARK(BM_ListWindows)->Unit(benchmark::kMillisecond);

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

    std::vector<std::unique_ptr<QWidget>> windows;
    for (int i = 0; i < 50; ++i) {
        auto window = std::make_unique<QWidget>();
        window->setWindowTitle(QStringLiteral("Benchmark window %1").arg(i));
        window->setGeometry(10 + 12 * i, 10 + 9 * i, 320, 200);
        window->show();
        windows.push_back(std::move(window));
    }
    auto big = std::make_unique<QWidget>();
    big->setWindowTitle(QStringLiteral("Big"));
    big->setGeometry(0, 0, 1920, 1080);
    big->show();
    if (!QTest::qWaitForWindowExposed(big.get())) return 1;
    QTest::qWait(1000);  // let the window manager take every window in
    bigWindow = static_cast<std::uint32_t>(big->winId());
    big->activateWindow();

    // A listener, so each poll does the full work (after the first it finds the same key and sends nothing).
    auto subscription = EventChannel(messengers.app(), kFrontmostWindowChannel).listen();
    QTest::qWait(100);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    subscription.reset();
    plugin.reset();
    return 0;
}
