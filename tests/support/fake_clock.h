#pragma once

// A manual Clock for tests: time moves only when the test calls advance(), which fires every timer that falls
// due on the way, in time order, with the clock showing each timer's due time while its callback runs.

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "toolkit/core/clock.h"

namespace pestrel::test {

class FakeClock final : public Clock {
public:
    std::int64_t monotonicMicros() const override { return now_; }
    std::int64_t bootMicros() const override { return now_ + slept_; }
    QDateTime localNow() const override { return wallStart_.addMSecs(now_ / 1000); }
    std::int64_t epochMicros() const override { return wallStart_.toMSecsSinceEpoch() * 1000 + now_; }

    std::unique_ptr<ClockTimer> periodic(std::chrono::milliseconds interval, std::function<void()> step) override {
        return add(interval, true, std::move(step));
    }
    std::unique_ptr<ClockTimer> singleShot(std::chrono::milliseconds delay, std::function<void()> fire) override {
        return add(delay, false, std::move(fire));
    }

    // Moves time forward by `micros`, firing what falls due.
    void advance(std::int64_t micros) {
        const std::int64_t end = now_ + micros;
        for (;;) {
            Entry* next = nullptr;
            for (auto& [id, e] : entries_) {
                if (e.due <= end && (!next || e.due < next->due)) next = &e;
            }
            if (!next) break;
            now_ = std::max(now_, next->due);
            const auto id = next->id;
            auto callback = next->callback;
            if (next->repeat) {
                next->due += next->interval;
            } else {
                entries_.erase(id);
            }
            callback();
        }
        now_ = end;
    }
    void advance(std::chrono::microseconds d) { advance(d.count()); }
    // The computer sleeps for `d`: the boot-time clock moves on, the monotonic clock and every timer stand still,
    // as they do across a suspend. Timers fire after it as the monotonic clock advances again.
    void suspend(std::chrono::microseconds d) { slept_ += d.count(); }

    void setWallStart(const QDateTime& start) { wallStart_ = start; }
    // How many timers are pending.
    int pendingTimers() const { return static_cast<int>(entries_.size()); }

private:
    struct Entry {
        int id;
        std::int64_t due;
        std::int64_t interval;
        bool repeat;
        std::function<void()> callback;
    };

    class Handle final : public ClockTimer {
    public:
        Handle(FakeClock* clock, int id) : clock_(clock), id_(id) {}
        ~Handle() override { cancel(); }
        void cancel() override { clock_->entries_.erase(id_); }
        bool isActive() const override { return clock_->entries_.count(id_) != 0; }

    private:
        FakeClock* clock_;
        int id_;
    };

    std::unique_ptr<ClockTimer> add(std::chrono::milliseconds d, bool repeat, std::function<void()> callback) {
        const int id = nextId_++;
        const std::int64_t interval = std::max<std::int64_t>(1, d.count() * 1000);
        entries_[id] = Entry{id, now_ + interval, interval, repeat, std::move(callback)};
        return std::make_unique<Handle>(this, id);
    }

    std::int64_t now_ = 0;
    std::int64_t slept_ = 0;
    int nextId_ = 1;
    std::map<int, Entry> entries_;
    QDateTime wallStart_ = QDateTime(QDate(2026, 3, 4), QTime(9, 15));
};

}  // namespace pestrel::test
