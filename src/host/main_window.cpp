#include "host/main_window.h"

#include "toolkit/app_view.h"

namespace pestrel {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent), appView_(new AppView(this)) {
    setWindowTitle(QStringLiteral("Pestrel"));
    setCentralWidget(appView_);
    resize(480, 720);
}

}  // namespace pestrel
