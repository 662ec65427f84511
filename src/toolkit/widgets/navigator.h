#pragma once

// A stack of full-page routes. The home page stays at the bottom for the whole run; pushed pages cover it and
// hand a value back to whoever pushed them when they are popped.

#include <QPointer>
#include <QStackedWidget>
#include <QVariant>

#include <functional>
#include <vector>

namespace pestrel {

class Navigator final : public QStackedWidget {
    Q_OBJECT
public:
    explicit Navigator(QWidget* parent = nullptr);

    // Makes `home` the bottom page (owned by the navigator).
    void setHome(QWidget* home);
    // Shows `page` over the current one. `onPopped` runs once with the value the page is popped with (an invalid
    // QVariant when it is popped without one).
    void push(QWidget* page, std::function<void(const QVariant&)> onPopped = {});
    // Removes the top page (never the home page) and hands `result` to its pusher. False when only home is shown.
    bool pop(const QVariant& result = {});
    // How many pages are pushed over home.
    int depth() const { return static_cast<int>(routes_.size()); }
    QWidget* top() const { return currentWidget(); }

    // The navigator that shows `widget`, found through its parents; null when there is none.
    static Navigator* of(const QWidget* widget);

signals:
    void depthChanged(int depth);

private:
    struct Route {
        QPointer<QWidget> page;
        std::function<void(const QVariant&)> onPopped;
    };
    std::vector<Route> routes_;
};

}  // namespace pestrel
