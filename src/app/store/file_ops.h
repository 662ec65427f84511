#pragma once

// The file operations of the store's writes, one virtual call per step, so that a test can make any step fail.
// Each returns what its POSIX call returns (-1 with errno set on failure); the default is the POSIX call.

#include <sys/types.h>

#include <cstddef>

namespace pestrel {

class FileOps {
public:
    FileOps() = default;
    virtual ~FileOps() = default;
    FileOps(const FileOps&) = delete;
    FileOps& operator=(const FileOps&) = delete;

    // Creates or truncates `path` for writing; a descriptor.
    virtual int openForWrite(const char* path);
    virtual ssize_t write(int fd, const void* data, std::size_t size);
    // Flushes the file's data to the disk.
    virtual int syncFile(int fd);
    virtual int close(int fd);
    // Replaces `to` by `from` in one step.
    virtual int rename(const char* from, const char* to);
    // Flushes the folder `path`, so that a rename in it reaches the disk.
    virtual int syncFolder(const char* path);
    virtual int remove(const char* path);
};

// The POSIX operations.
FileOps& systemFileOps();

}  // namespace pestrel
