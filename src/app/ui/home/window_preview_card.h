#pragma once

// The larger view of one window that the carousel shows above its tile while the pointer rests on it: the
// window's thumbnail, its application's icon and name, and under them its title (which tells apart the windows of
// one browser); while previews are not permitted, the names and a way to ask for them.

#include <QByteArray>
#include <QImage>
#include <QWidget>

#include <functional>
#include <optional>

#include "monitor/monitor_service.h"

namespace pestrel {

class WindowPreviewCard final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 300;
    static constexpr int kPadding = 10;

    // What the card shows; fixed for its lifetime (the carousel builds a new card when any of it changes).
    struct Values {
        WindowInfo window;
        std::optional<QByteArray> thumbnailBytes;
        QImage icon;  // the application's icon; null: none
        bool selected = false;
        bool thumbsAvailable = true;
        bool needsRestart = false;
        std::function<void()> onRequestAccess;
    };

    // `onEnter` and `onLeave` are told when the pointer enters and leaves the card.
    WindowPreviewCard(Values values, std::function<void()> onEnter, std::function<void()> onLeave);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // The application's icon and name on one line, the window's title under them.
    static QWidget* nameRow(const Values& values);

    bool selected_;
    std::function<void()> onEnter_;
    std::function<void()> onLeave_;
};

}  // namespace pestrel
