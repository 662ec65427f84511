#include "session/session_saver.h"

#include <QtGlobal>

#include <algorithm>
#include <exception>
#include <utility>

#include "store/local_store.h"
#include "toolkit/core/clock.h"
#include "toolkit/core/continuation.h"

namespace pestrel {

namespace {

QString reasonOf(const std::exception_ptr& error) {
    if (!error) return QStringLiteral("the write was cancelled");
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

}  // namespace

SessionSaver::SessionSaver(Clock& clock, LocalStore& store) : clock_(clock), store_(store) {}

SessionSaver::~SessionSaver() {
    shutDown();
}

void SessionSaver::shutDown() {
    if (std::exchange(shutDown_, true)) return;
    retry_.reset();
    if (!unsaved_.empty())
        qWarning(
            "Pestrel: %zu finished session(s) not in the history yet; unless writing the pending file beside it "
            "failed too, the next start takes them in",
            unsaved_.size());
}

std::optional<std::chrono::milliseconds> SessionSaver::retryDelay() const {
    if (!retry_ || !retry_->isActive()) return std::nullopt;
    return lastDelay_;
}

void SessionSaver::takeInPending() {
    write();
}

void SessionSaver::save(SessionRecord record) {
    unsaved_.push_back(std::move(record));
    // A new record is tried at once: whatever failed may have passed. The wait before the next retry keeps growing.
    retry_.reset();
    write();
}

void SessionSaver::write() {
    // One write at a time: records that come meanwhile go with the next one, which its end starts.
    if (shutDown_ || writing_) return;
    writing_ = true;
    const std::size_t sent = unsaved_.size();
    onFinished(
        this, store_.addSessionsKeepingPending(unsaved_),
        [this, sent](const PendingSessionsResult& result) { onWritten(result, sent); },
        [this, sent](const std::exception_ptr& error) { onFailed(reasonOf(error), sent); });
}

void SessionSaver::onWritten(const PendingSessionsResult& result, std::size_t sent) {
    writing_ = false;
    unsaved_.erase(unsaved_.begin(), unsaved_.begin() + std::ptrdiff_t(sent));
    if (!result.stored.empty()) emit stored(result.stored);
    // Records that came while the write ran go next.
    if (!unsaved_.empty()) {
        write();
        return;
    }
    nextDelay_ = kFirstRetry;
    retry_.reset();
    if (failing_) {
        failing_ = false;
        qInfo("Pestrel: the unsaved sessions are in the history now");
        emit failingChanged(false);
    }
}

void SessionSaver::onFailed(const QString& why, std::size_t sent) {
    writing_ = false;
    if (shutDown_) return;
    // Only a session of this run is the user's to hear of: what an earlier run left pending was told then, and
    // a start without a data folder has nothing to save.
    if (!failing_ && !unsaved_.empty()) {
        failing_ = true;
        emit failingChanged(true);
    }
    // Records that came while the write ran have not been tried yet: they go at once, with the others.
    if (unsaved_.size() > sent) {
        write();
        return;
    }
    qWarning("Pestrel: unable to save the session history (%s); trying again in %lld s", qPrintable(why),
             static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(nextDelay_).count()));
    lastDelay_ = nextDelay_;
    nextDelay_ = std::min(nextDelay_ * 2, kLongestRetry);
    retry_ = clock_.singleShot(lastDelay_, [this] { write(); });
}

}  // namespace pestrel
