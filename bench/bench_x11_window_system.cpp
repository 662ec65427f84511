// The X11 window system with 50 real managed windows (run under scripts/test-env): one listing, one frontmost
// lookup (the watcher's poll), one title lookup, and one capture of a 1920 x 1080 window.

#include "host/x11/x11_window_system.h"

#include <benchmark/benchmark.h>
#include <xcb/xcb.h>

#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

// The backend every benchmark measures. It opens its own display connection, separate from the one
// main uses to make the windows, and is reset before that connection closes.
std::unique_ptr<pestrel::WindowSystem> ws;
std::uint32_t bigWindow = 0;
// The count main waits for: kWindows - 1 small windows plus the big one.
constexpr int kWindows = 50;

// Passing 0 for only_if_exists creates the atom if it is missing. With no reply the result is
// XCB_ATOM_NONE, and std::free of a null reply does nothing.
xcb_atom_t intern(xcb_connection_t* c, const char* name) {
    auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

xcb_window_t createWindow(xcb_connection_t* c, xcb_screen_t* screen, int i, std::uint16_t w, std::uint16_t h) {
    const xcb_window_t window = xcb_generate_id(c);
    const std::uint32_t background = 0x3366AA + std::uint32_t(i) * 0x010203;
    // Each window is offset by (10 i, 8 i), so the big window with i = 50 starts at (500, 400).
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, std::int16_t(10 * i), std::int16_t(8 * i), w, h, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, &background);
    // WM_CLASS holds two NUL-terminated strings, instance then class, and the size counts both
    // NULs. The class repeats every five windows (i % 5).
    const std::string wmClass = "bench" + std::to_string(i) + '\0' + "BenchApp" + std::to_string(i % 5) + '\0';
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        std::uint32_t(wmClass.size()), wmClass.data());
    const std::string title = "Benchmark window " + std::to_string(i);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, intern(c, "_NET_WM_NAME"), intern(c, "UTF8_STRING"), 8,
                        std::uint32_t(title.size()), title.data());
    const std::uint32_t pid = std::uint32_t(getpid());
    // One 32-bit CARDINAL holding this process's pid.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, intern(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
    xcb_map_window(c, window);
    return window;
}

void BM_OnScreenWindows(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(ws->onScreenWindows());
    }
}
BENCHMARK(BM_OnScreenWindows)->Unit(benchmark::kMillisecond);

// What one poll of the frontmost-window watcher asks.
void BM_FrontmostPoll(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(ws->frontmostWindow());
    }
}
BENCHMARK(BM_FrontmostPoll)->Unit(benchmark::kMillisecond);

void BM_Capture1920x1080(benchmark::State& state) {
    for (auto _ : state) {
        auto image = ws->captureWindow(bigWindow);
        // A null image, or a width other than 1920 because the window manager kept the window
        // smaller, ends the benchmark with an error.
        if (!image || image->width() != 1920) {
            state.SkipWithError("capture failed");
            return;
        }
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_Capture1920x1080)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    ws = pestrel::createX11WindowSystem();
    int screenNumber = 0;
    // screenNumber comes back as the screen of the default display. The loop below walks the roots
    // iterator to reach it.
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (!ws || xcb_connection_has_error(c)) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    auto it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber; ++i) {
        xcb_screen_next(&it);
    }
    // The small windows take i = 0 to 48. The big window uses i = kWindows, so it never shares a
    // position with them.
    for (int i = 0; i < kWindows - 1; ++i) {
        createWindow(c, it.data, i, 300, 200);
    }
    bigWindow = createWindow(c, it.data, kWindows, 1920, 1080);
    xcb_flush(c);
    // Wait until the window manager has taken every window on.
    for (int tries = 0; tries < 200 && ws->onScreenWindows().size() < std::size_t(kWindows); ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The window manager fits new windows into the screen; ask again once it manages the window.
    const std::uint32_t size[] = {1920, 1080};
    // Asking for the size again after management lets the window manager apply it as a configure
    // request. The 500 ms pause gives it time before the check capture.
    xcb_configure_window(c, bigWindow, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
    xcb_flush(c);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const auto big = ws->captureWindow(bigWindow);
    // The printed capture size shows whether 1920 x 1080 held before the timed runs.
    std::printf("managed windows: %zu, capture size %dx%d\n", ws->onScreenWindows().size(), big ? big->width() : 0,
                big ? big->height() : 0);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ws.reset();
    xcb_disconnect(c);
    return 0;
}
