#include <QApplication>

#include "app.h"
#include "host/main_window.h"
#include "host/window_system.h"

int main(int argc, char** argv) {
    // The FFmpeg media backend plays MP3 and Ogg; Debian's GStreamer backend cannot link its pipeline.
    qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    // Bad options, --help and commands for the running Pestrel end here, before any window.
    const std::variant<int, pestrel::Command> launch = pestrel::appCommandLine(argc, argv);
    if (const int* code = std::get_if<int>(&launch)) return *code;

    QApplication app(argc, argv);
    pestrel::configureHostApplication();
    std::variant<int, std::unique_ptr<pestrel::AppInstance>> claim =
        pestrel::appClaimInstance(std::get<pestrel::Command>(launch));
    if (const int* code = std::get_if<int>(&claim)) return *code;
    const std::unique_ptr<pestrel::AppInstance> instance = std::move(std::get<1>(claim));

    pestrel::MainWindow window(pestrel::createWindowSystem());
    pestrel::appMain(*window.appView(), *instance);
    window.show();
    return QApplication::exec();
}
