#pragma once

// The file operations of the store's writes, one virtual call per step, so that a test can make any step fail, and
// the atomic write made of them.
// Each step returns what its POSIX call returns (-1 with errno set on failure); the default is the POSIX call.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pestrel {

class FileOps {
public:
    FileOps() = default;
    virtual ~FileOps() = default;
    FileOps(const FileOps&) = delete;
    FileOps& operator=(const FileOps&) = delete;

    // Creates `path` for writing with `mode` (less the umask); fails with EEXIST when anything has that name, a
    // symbolic link included, which is never followed. A descriptor.
    virtual int createNew(const char* path, mode_t mode);
    virtual ssize_t write(int fd, const void* data, std::size_t size);
    // Copies `size` bytes from the offset `*from` of `fromFd` to the end of `toFd` and moves `*from` past them; the
    // number copied, which may be fewer. The default lets the kernel copy (copy_file_range), else reads and writes.
    virtual ssize_t copy(int fromFd, off_t* from, int toFd, std::size_t size);
    // Sets the permission bits of an open file, whatever the umask.
    virtual int setMode(int fd, mode_t mode);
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

// Who may read a file that a write creates. A file that is replaced keeps the permissions it had.
enum class NewFileAccess {
    owner,  // 0600: the store's own files, whatever the umask
    umask,  // what the umask leaves of 0666, as for any new file: files the user saves where they choose
};

// Why an atomic write failed: the step, and errno as it failed.
struct WriteFailure {
    enum class Step { write, replace, flushFolder } step = Step::write;
    int error = 0;
};

// Writes `bytes` to `path` so that a reader sees the old file or the new one whole. The bytes go to a new file
// beside `path` whose name ends in random characters and which is created only where no file or link has that name
// (another name is tried when one has); it is flushed to disk and renamed onto `path`, and the folder is flushed.
// Until the rename `path` stays as it was; whatever step before it fails, the new file is removed. Nothing on
// success; after a failed folder flush the new file is in place but may not be on the disk yet.
std::optional<WriteFailure> writeFileAtomically(const std::string& path, std::string_view bytes, NewFileAccess access,
                                                FileOps& ops = systemFileOps());

// The start of an open file that a write takes over unchanged: its first `size` bytes.
struct KeptBytes {
    int fd = -1;
    std::size_t size = 0;
};

// As above, with the new file made of the `kept` bytes and then `bytes`; a failure to copy them fails the write
// step. With `written`, the new file's status as it was written (its identity and size) on success.
std::optional<WriteFailure> writeFileAtomically(const std::string& path, KeptBytes kept, std::string_view bytes,
                                                NewFileAccess access, FileOps& ops = systemFileOps(),
                                                struct stat* written = nullptr);

// Removes the new files that writes of `path` left behind when they were cut short (a crash, a kill, a power cut):
// regular files named as writeFileAtomically names them. Call it where no write of `path` can be under way.
void removeInterruptedWrites(const std::string& path, FileOps& ops = systemFileOps());

}  // namespace pestrel
