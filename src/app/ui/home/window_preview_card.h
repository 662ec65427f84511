#pragma once

// The larger view of one window that the carousel shows above its tile while the pointer rests on it: the
// window's thumbnail and name, or, while previews are not permitted, its name and a way to ask for them.

#include <QByteArray>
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
    static QWidget* nameRow(const Values& values);

    bool selected_;
    std::function<void()> onEnter_;
    std::function<void()> onLeave_;
};

}  // namespace pestrel
