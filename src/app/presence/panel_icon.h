#pragma once

// Pestrel's status icon in the panel: a StatusNotifierItem where the desktop hosts them, an X11 tray icon
// otherwise (Qt's system tray class picks). It shows the session's state by colour and shape, the time left in
// its tooltip, and a menu of what the home screen's controls do.

#include <QIcon>
#include <QObject>
#include <QString>

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace pestrel {

enum class PanelState { ready, focusOnTask, focusOffTask, rest, paused };

// The icon of `state`: a hollow grey ring (ready), a green disc (on task), a red warning triangle (off task),
// a blue crescent (rest), two amber bars (paused). Drawn at every size the panel asks for.
QIcon panelIcon(PanelState state);

class PanelIcon final : public QObject {
    Q_OBJECT
public:
    explicit PanelIcon(QObject* parent = nullptr);
    ~PanelIcon() override;

    // Whether the desktop has somewhere to show the icon now.
    static bool hostAvailable();

    // Shows the icon (when a host exists).
    void show();
    // The state, the tooltip and which menu entries apply: Pause/Resume, Skip and Abort only while a session is
    // loaded past ready; the pause entry reads "Resume" while paused. "+5 min" is there only when `offerExtend`.
    void update(PanelState state, const QString& toolTip, bool sessionActive, bool paused, bool offerExtend);

    PanelState state() const { return state_; }
    QString toolTip() const;
    QMenu* menu() const { return menu_; }

signals:
    void showRequested();
    void pauseToggleRequested();
    void skipRequested();
    void extendRequested();
    void abortRequested();
    void quitRequested();

private:
    QSystemTrayIcon* tray_;
    QMenu* menu_;
    QAction* show_;
    QAction* pause_;
    QAction* skip_;
    QAction* extend_;
    QAction* abort_;
    QAction* quit_;
    PanelState state_ = PanelState::ready;
    bool iconSet_ = false;
};

}  // namespace pestrel
