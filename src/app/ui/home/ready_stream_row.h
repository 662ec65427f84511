#pragma once

// The ready row of the home screen: "Focus 25 min · Rest 5 min · × 1 window", three tappable values that open
// the quick stream's value dialogs. Shown only while the session is ready to start and no saved stream is active.

#include <QWidget>

class QPushButton;

namespace pestrel {

class SessionController;

class ReadyStreamRow final : public QWidget {
    Q_OBJECT
public:
    // Follows `state`'s screen updates; `state` outlives the row.
    explicit ReadyStreamRow(SessionController& controller, QWidget* parent = nullptr);

    // Re-reads the three values and whether the row is shown.
    void refresh();

    // "× 1 window" for one window, otherwise "× 3 windows".
    static QString windowsLabel(int windows);

private:
    // One small bold value that highlights when tapped.
    QPushButton* readyStat(const QString& objectName, void (SessionController::*action)());

    SessionController& controller_;
    QPushButton* focus_;
    QPushButton* rest_;
    QPushButton* windows_;
};

}  // namespace pestrel
