#pragma once

// The store's file operations with a fault that a test sets and clears while the store runs: the writes of one
// file fail at one step (a full disk, an I/O error) until the fault is cleared, and every other operation is
// carried out for real. A write's files are told apart by name: "sessions.json" covers the history and the
// temporary files its writes make beside it.

#include <QByteArray>
#include <QFileInfo>
#include <QString>
#include <cerrno>
#include <map>
#include <mutex>

#include "store/file_ops.h"

namespace pestrel::test {

class FaultyFileOps final : public FileOps {
public:
    // From now on the operations on files whose name starts with `fileName` fail at `step` ("open", "write",
    // "mode", "fsync", "close", "rename" or "remove") with `error`.
    void fail(const QString& fileName, const QString& step, int error = ENOSPC) {
        const std::lock_guard<std::mutex> lock(mutex_);
        fileName_ = fileName;
        step_ = step;
        error_ = error;
    }
    // Ends the fault: from now on every operation is carried out.
    void heal() { fail({}, {}); }
    // How many operations failed so far.
    int failures() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return failures_;
    }

    int createNew(const char* path, mode_t mode) override {
        if (fails("open", path)) return -1;
        const int fd = FileOps::createNew(path, mode);
        const std::lock_guard<std::mutex> lock(mutex_);
        if (fd >= 0) open_[fd] = QString::fromLocal8Bit(path);
        return fd;
    }
    ssize_t write(int fd, const void* data, std::size_t size) override {
        return fails("write", fd) ? -1 : FileOps::write(fd, data, size);
    }
    int setMode(int fd, mode_t mode) override { return fails("mode", fd) ? -1 : FileOps::setMode(fd, mode); }
    int syncFile(int fd) override { return fails("fsync", fd) ? -1 : FileOps::syncFile(fd); }
    int close(int fd) override {
        // The descriptor is closed either way, as close(2) does.
        const bool failing = fails("close", fd);
        const int result = FileOps::close(fd);
        const std::lock_guard<std::mutex> lock(mutex_);
        open_.erase(fd);
        return failing ? -1 : result;
    }
    int rename(const char* from, const char* to) override {
        return fails("rename", to) ? -1 : FileOps::rename(from, to);
    }
    int remove(const char* path) override { return fails("remove", path) ? -1 : FileOps::remove(path); }

private:
    bool fails(const char* step, const char* path) {
        const std::lock_guard<std::mutex> lock(mutex_);
        return failsLocked(step, QString::fromLocal8Bit(path));
    }
    bool fails(const char* step, int fd) {
        const std::lock_guard<std::mutex> lock(mutex_);
        const auto it = open_.find(fd);
        return it != open_.end() && failsLocked(step, it->second);
    }
    bool failsLocked(const char* step, const QString& path) {
        if (step_ != QLatin1String(step) || fileName_.isEmpty()) return false;
        if (!QFileInfo(path).fileName().startsWith(fileName_)) return false;
        ++failures_;
        errno = error_;
        return true;
    }

    mutable std::mutex mutex_;
    QString fileName_;
    QString step_;
    int error_ = ENOSPC;
    int failures_ = 0;
    std::map<int, QString> open_;
};

}  // namespace pestrel::test
