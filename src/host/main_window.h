#pragma once

#include <QMainWindow>

namespace pestrel {

class AppView;

// The program's one window, titled "Pestrel". Closing it quits the program.
class MainWindow final : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    AppView* appView() const { return appView_; }

private:
    AppView* appView_;
};

}  // namespace pestrel
