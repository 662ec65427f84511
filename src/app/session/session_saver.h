#pragma once

// Puts finished sessions into the history and never drops one.
//
// A record the history cannot take now (a full disk, an I/O error, a read that fails) stays in memory and in the
// store's pending file beside the history, and the saver tries again after 2 s, then 4, 8, 16 ... seconds, at most
// kLongestRetry apart, until a write takes it in; a new record is tried at once. Records are stored one write at a
// time, in the order they finished. At start the saver takes in what an earlier run left pending first.

#include <QObject>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "store/session_record.h"

namespace pestrel {

class Clock;
class ClockTimer;
class LocalStore;
struct PendingSessionsResult;

class SessionSaver final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kFirstRetry{2000};
    static constexpr std::chrono::milliseconds kLongestRetry{std::chrono::minutes(5)};

    // `clock` and `store` outlive the saver.
    SessionSaver(Clock& clock, LocalStore& store);
    ~SessionSaver() override;

    // Takes in the records an earlier run left pending. Call once, before anything else uses the history.
    void takeInPending();
    // Stores `record` after those still waiting.
    void save(SessionRecord record);
    // Stops retrying; what is still unsaved stays in the pending file for the next run.
    void shutDown();

    // Whether records of this run wait for a retry: from the first failed write of one until a write takes them
    // all in.
    bool failing() const { return failing_; }
    // The records of this run still to store, in order.
    const std::vector<SessionRecord>& unsaved() const { return unsaved_; }
    // How long after the last failed write the next one is tried, while a retry is due.
    std::optional<std::chrono::milliseconds> retryDelay() const;

signals:
    // These records are in the history now (this run's and those an earlier run left pending).
    void stored(const std::vector<SessionRecord>& records);
    // Failing began (a write of this run's records failed) or ended (a write took every waiting record in).
    void failingChanged(bool failing);

private:
    void write();
    void onWritten(const PendingSessionsResult& result, std::size_t sent);
    void onFailed(const QString& why, std::size_t sent);

    Clock& clock_;
    LocalStore& store_;
    std::vector<SessionRecord> unsaved_;
    std::unique_ptr<ClockTimer> retry_;
    std::chrono::milliseconds lastDelay_{0};
    std::chrono::milliseconds nextDelay_ = kFirstRetry;
    bool writing_ = false;
    bool failing_ = false;
    bool shutDown_ = false;
};

}  // namespace pestrel
