#include <QApplication>
#include <QWindow>

#include "app.h"
#include "host/backend_choice.h"
#include "host/main_window.h"
#include "toolkit/core/quit_signals.h"
#include "toolkit/core/startup_trace.h"

int main(int argc, char** argv) {
    pestrel::traceStartup("main");
    // The FFmpeg media backend plays MP3 and Ogg; Debian's GStreamer backend cannot link its pipeline.
    qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    // Bad options, --help and commands for the running Pestrel end here, before any window.
    const std::variant<int, pestrel::Command> launch = pestrel::appCommandLine(argc, argv);
    if (const int* code = std::get_if<int>(&launch)) return *code;
    const pestrel::SessionEnvironment session = pestrel::SessionEnvironment::current();
    // A native window in a Wayland session: through XWayland the compositor would report Pestrel's own window
    // under another id. X11 stays the fallback when Qt cannot use the compositor.
    if (session.isWayland() && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "wayland;xcb");

    // On X11, window contents go to the server over the connection, not through a shared memory segment: with the
    // segment, Qt waits for a round trip to the server before it paints over what the last frame showed, and that
    // wakes the thread that reads the connection, and this one once more, with every new second of the countdown.
    // Only for this process's own connection: programs started from here get the environment as it was.
    const bool ownSharedMemoryChoice = !qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM");
    if (ownSharedMemoryChoice) qputenv("QT_XCB_NO_MITSHM", "1");
    QApplication app(argc, argv);
    if (ownSharedMemoryChoice) qunsetenv("QT_XCB_NO_MITSHM");
    // Log-out's SIGTERM takes Pestrel down as Quit does, with its clean-up.
    pestrel::quitOnTerminationSignals();
    pestrel::traceStartup("application");
    pestrel::configureHostApplication();
    std::variant<int, std::unique_ptr<pestrel::AppInstance>> claim =
        pestrel::appClaimInstance(std::get<pestrel::Command>(launch));
    if (const int* code = std::get_if<int>(&claim)) return *code;
    const std::unique_ptr<pestrel::AppInstance> instance = std::move(std::get<1>(claim));
    pestrel::traceStartup("instance claimed");

    pestrel::BackendChoice choice = pestrel::chooseBackend(session, pestrel::availableBackends());
    qInfo("Pestrel window system: %s (%s)", choice.name.c_str(), choice.reason.c_str());
    pestrel::traceStartup("window system chosen");
    pestrel::MainWindow window(std::move(choice.system));
    pestrel::traceStartup("main window built");
    pestrel::appMain(*window.appView(), *instance);
    pestrel::traceStartup("app started");
    window.show();
    pestrel::traceFirstEvent(window.windowHandle(), QEvent::Expose, "window exposed");
    pestrel::traceStartup("window shown");
    return QApplication::exec();
}
