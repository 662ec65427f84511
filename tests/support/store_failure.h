#pragma once

// What a store operation's future ended with, for tests of the store's failures.

#include <QFuture>
#include <QString>

#include "store/local_store.h"

namespace pestrel::test {

// The message of the StoreError a finished future carries, or empty when it succeeded.
template <typename T>
QString failureOf(QFuture<T> future) {
    try {
        future.waitForFinished();
    } catch (const StoreError& error) {
        return error.message();
    }
    return {};
}

}  // namespace pestrel::test
