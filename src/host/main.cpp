#include <QApplication>

#include "app.h"
#include "host/main_window.h"
#include "toolkit/app_id.h"

int main(int argc, char** argv) {
    // The FFmpeg media backend plays MP3 and Ogg; Debian's GStreamer backend cannot link its pipeline.
    qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pestrel"));
    // On X11 the desktop file name becomes the windows' WM_CLASS class, which is how Pestrel recognises its own windows.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(pestrel::kAppId));

    pestrel::MainWindow window;
    pestrel::appMain(*window.appView());
    window.show();
    return QApplication::exec();
}
