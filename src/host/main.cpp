#include <QApplication>

#include "app.h"
#include "host/main_window.h"
#include "host/window_system.h"

int main(int argc, char** argv) {
    // The FFmpeg media backend plays MP3 and Ogg; Debian's GStreamer backend cannot link its pipeline.
    qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    QApplication app(argc, argv);
    pestrel::configureHostApplication();

    pestrel::MainWindow window(pestrel::createWindowSystem());
    pestrel::appMain(*window.appView());
    window.show();
    return QApplication::exec();
}
