#pragma once

// The frontmost listener of a window-system backend and the one call of it that changes wait for. Backends learn
// of changes in bursts (a new window, its title, its activation); the listener runs once for a burst, later, on
// the thread of the context object, so never from inside a call into the backend.

#include <QMetaObject>
#include <QObject>

#include <functional>
#include <utility>

namespace pestrel {

class FrontmostAnnouncer final {
public:
    void setListener(std::function<void()> listener) { listener_ = std::move(listener); }

    // Queues a call of the listener on `context`; announcements before it runs join it. Nothing without a
    // listener or a context. A call still queued when `context` is destroyed is dropped.
    void announce(QObject* context) {
        if (!listener_ || !context || pending_) return;
        pending_ = true;
        QMetaObject::invokeMethod(
            context,
            [this] {
                pending_ = false;
                if (listener_) listener_();
            },
            Qt::QueuedConnection);
    }

private:
    std::function<void()> listener_;
    bool pending_ = false;
};

}  // namespace pestrel
