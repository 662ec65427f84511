#pragma once

// The one way to continue after a future on the UI thread.
//
//   onFinished(context, future, onValue [, onFailure]);
//
// Once `future` has finished, `onValue` runs on `context`'s thread with the result (no argument for
// QFuture<void>), handed as the future holds it: a handler that takes a const reference copies nothing. The failure
// rule: a future that threw, was cancelled or finished without a result runs `onFailure` instead (with the exception,
// or a null one when there is none; a handler may also take no argument), and a missing `onFailure` means nothing runs.
// Neither runs once `context` is gone.
//
// QFuture::then with a context object asserts when the context dies first, which a screen closed during a file
// write would trigger; a watcher owned by the context simply goes with it.

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>

#include <exception>
#include <type_traits>
#include <utility>

namespace pestrel {

namespace detail {

// The exception a finished future ended with; null when it ended well or was cancelled without one.
template <typename T>
std::exception_ptr failureOf(const QFuture<T>& future) {
    try {
        QFuture<T>(future).waitForFinished();  // rethrows the operation's failure
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

struct IgnoreFailure {
    void operator()(const std::exception_ptr&) const {}
};

}  // namespace detail

template <typename T, typename OnValue, typename OnFailure = detail::IgnoreFailure>
void onFinished(QObject* context, QFuture<T> future, OnValue onValue, OnFailure onFailure = {}) {
    auto* watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
                     [watcher, onValue = std::move(onValue), onFailure = std::move(onFailure)]() mutable {
                         watcher->deleteLater();
                         const QFuture<T> done = watcher->future();
                         const std::exception_ptr error = detail::failureOf(done);
                         bool ok = !error && !done.isCanceled();
                         if constexpr (!std::is_void_v<T>) ok = ok && done.resultCount() > 0;
                         if (!ok) {
                             if constexpr (std::is_invocable_v<OnFailure&, std::exception_ptr>) {
                                 onFailure(error);
                             } else {
                                 onFailure();
                             }
                         } else if constexpr (std::is_void_v<T>) {
                             onValue();
                         } else {
                             onValue(*done.constBegin());
                         }
                     });
    watcher->setFuture(std::move(future));
}

}  // namespace pestrel
