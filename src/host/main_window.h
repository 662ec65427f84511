#pragma once

#include "host/plugin_registry.h"
#include "toolkit/channels/binary_messenger.h"

#include <QMainWindow>

#include <memory>

namespace pestrel {

class AppView;
class WindowSystem;

// Application-wide settings the host makes before it opens a window: on X11 the application name becomes every
// window's WM_CLASS class, which is how Pestrel recognises its own windows (titles stay as set).
void configureHostApplication();

// The program's one window, titled "Pestrel", whose whole content is the app view. It carries what host and app
// share: the app view gets the app's end of the messenger and the audio playback service, the host's plug-ins
// the messenger's other end. Closing it quits the program.
class MainWindow final : public QMainWindow {
    Q_OBJECT
public:
    // The size the window opens at.
    static constexpr QSize kDefaultSize{480, 720};
    // The smallest size at which every control of the home screen shows without scrolling.
    static constexpr QSize kMinimumSize{400, 560};
    // Room kept for the window manager's title bar and borders while they are not known yet (before the first
    // show), in the screen's logical pixels: a tall title bar and thin borders.
    static constexpr QSize kFrameAllowance{16, 48};

    // The size the window opens at on a screen whose free area (without panels and docks) is `available`, with
    // `frame` the room the title bar and borders take: the default size where it fits, else as much as fits, and
    // never below the minimum.
    static QSize openingSize(const QSize& available, const QSize& frame);

    // `windowSystem` answers the monitor plug-in; the window keeps it alive.
    explicit MainWindow(std::shared_ptr<WindowSystem> windowSystem, QWidget* parent = nullptr);
    ~MainWindow() override;

    AppView* appView() const { return appView_; }
    PluginRegistry& plugins() { return plugins_; }

private:
    LocalMessengerPair messengers_;
    PluginRegistry plugins_;
    AppView* appView_;
};

}  // namespace pestrel
