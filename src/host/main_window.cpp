#include "host/main_window.h"

#include "host/monitor_plugin.h"
#include "toolkit/core/app_id.h"
#include "toolkit/playback/audio_playback.h"
#include "toolkit/widgets/app_view.h"

#include <QApplication>
#include <QScreen>

#ifdef PESTREL_HAVE_X11
#include "host/x11/x11_display.h"
#endif

namespace pestrel {

void configureHostApplication() {
    QApplication::setApplicationName(QString::fromLatin1(kAppId));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kAppId));
    QApplication::setQuitOnLastWindowClosed(true);
#ifdef PESTREL_HAVE_X11
    widenDisplaySendBuffer();
#endif
}

MainWindow::MainWindow(std::shared_ptr<WindowSystem> windowSystem, QWidget* parent)
    : QMainWindow(parent), plugins_(messengers_.host()), appView_(new AppView(this)) {
    // On a small or scaled screen the default size can be taller than the screen: the window opens at what fits.
    const QScreen* where = screen();
    resize(where ? openingSize(where->availableGeometry().size(), kFrameAllowance) : kDefaultSize);
    setMinimumSize(kMinimumSize);
    // Installing the content must not resize the window. Only the size is set back: where the window goes is the
    // window manager's choice.
    const QSize size = this->size();
    setCentralWidget(appView_);
    resize(size);

    appView_->setMessenger(&messengers_.app());
    appView_->setAudioPlayback(new AudioPlayback(assetDirectory(), this));
    if (PluginRegistrar* registrar = plugins_.registrarFor("MonitorPlugin")) {
        MonitorPlugin::registerWith(registrar->messenger(), std::move(windowSystem));
    }
    setWindowTitle(QStringLiteral("Pestrel"));
    setAttribute(Qt::WA_QuitOnClose);
}

QSize MainWindow::openingSize(const QSize& available, const QSize& frame) {
    const QSize room = available - frame;
    return kDefaultSize.boundedTo(room).expandedTo(kMinimumSize);
}

MainWindow::~MainWindow() {
    // The app goes first: its channels still talk to the messenger while they shut down.
    delete appView_;
}

}  // namespace pestrel
