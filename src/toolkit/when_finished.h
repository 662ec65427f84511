#pragma once

// Continuations that belong to an object: `whenFinished(future, context, callback)` calls `callback(future)` on
// the context's thread once the future has finished, and never after the context is gone. (QFuture::then with a
// context object asserts when the context dies first, which a screen closed during a file write would trigger.)

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>

#include <exception>
#include <utility>

namespace pestrel {

template <typename T, typename Callback>
void whenFinished(const QFuture<T>& future, QObject* context, Callback&& callback) {
    auto* watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
                     [watcher, callback = std::forward<Callback>(callback)]() mutable {
                         watcher->deleteLater();
                         callback(watcher->future());
                     });
    watcher->setFuture(future);
}

// Whether a finished future ended with an exception (a failed operation).
template <typename T>
bool failed(QFuture<T> future) {
    try {
        future.waitForFinished();
    } catch (...) {
        return true;
    }
    return false;
}

}  // namespace pestrel
