#include "store/file_ops.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string_view>
#include <vector>

namespace pestrel {

int FileOps::createNew(const char* path, mode_t mode) {
    return ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
}

ssize_t FileOps::write(int fd, const void* data, std::size_t size) {
    return ::write(fd, data, size);
}

ssize_t FileOps::copy(int fromFd, off_t* from, int toFd, std::size_t size) {
    const ssize_t copied = ::copy_file_range(fromFd, from, toFd, nullptr, size, 0);
    if (copied >= 0 || (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)) return copied;
    // A file system or kernel that cannot copy in place: through a buffer.
    char buffer[1 << 16];
    const ssize_t got = ::pread(fromFd, buffer, std::min(size, sizeof buffer), *from);
    if (got <= 0) return got;
    const ssize_t put = ::write(toFd, buffer, std::size_t(got));
    if (put > 0) *from += put;
    return put;
}

int FileOps::setMode(int fd, mode_t mode) {
    return ::fchmod(fd, mode);
}

int FileOps::syncFile(int fd) {
    return ::fsync(fd);
}

int FileOps::close(int fd) {
    return ::close(fd);
}

int FileOps::rename(const char* from, const char* to) {
    return std::rename(from, to);
}

int FileOps::syncFolder(const char* path) {
    const int dir = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return -1;
    int result = ::fsync(dir);
    // Some file systems cannot flush a folder at all; there is nothing more to do there.
    if (result != 0 && (errno == EINVAL || errno == ENOTSUP)) result = 0;
    const int error = errno;
    ::close(dir);
    errno = error;
    return result;
}

int FileOps::remove(const char* path) {
    return ::unlink(path);
}

FileOps& systemFileOps() {
    static FileOps ops;
    return ops;
}

namespace {

// Names tried for the new file before the write gives up: each holds 64 random bits, so only a folder that someone
// fills with the very names this write draws, as fast as it draws them, takes them all.
constexpr int kTemporaryNameTries = 16;

// "<path>.<16 random hex digits>.tmp": beside the target, so that the rename stays in one file system, and
// unknown to anyone in advance.
std::string temporaryName(const std::string& path) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::random_device random;
    std::uint64_t bits = (std::uint64_t(random()) << 32) ^ random();
    std::string name = path + '.';
    for (int i = 0; i < 16; ++i, bits >>= 4) name += kHex[bits & 0xF];
    return name + ".tmp";
}

// Whether `name` is "<base>.<16 hex digits>.tmp", a name temporaryName draws for `base`.
bool isTemporaryNameOf(std::string_view name, std::string_view base) {
    constexpr std::string_view kSuffix = ".tmp";
    if (name.size() != base.size() + 1 + 16 + kSuffix.size() || !name.starts_with(base) || !name.ends_with(kSuffix) ||
        name[base.size()] != '.')
        return false;
    const std::string_view digits = name.substr(base.size() + 1, 16);
    return std::all_of(digits.begin(), digits.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool copyAll(FileOps& ops, KeptBytes kept, int fd) {
    off_t from = 0;
    for (std::size_t left = kept.size; left > 0;) {
        const ssize_t n = ops.copy(kept.fd, &from, fd, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;  // the file is shorter than it was when the write was planned
            return false;
        }
        left -= std::size_t(n);
    }
    return true;
}

bool writeAll(FileOps& ops, int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ops.write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        done += std::size_t(n);
    }
    return true;
}

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::optional<WriteFailure> writeFileAtomically(const std::string& path, std::string_view bytes, NewFileAccess access,
                                                FileOps& ops) {
    return writeFileAtomically(path, KeptBytes{}, bytes, access, ops);
}

std::optional<WriteFailure> writeFileAtomically(const std::string& path, KeptBytes kept, std::string_view bytes,
                                                NewFileAccess access, FileOps& ops, struct stat* written) {
    const auto failed = [](WriteFailure::Step step) { return WriteFailure{step, errno}; };

    // A file that is replaced keeps its permissions; the new one gets them before it holds any of the data.
    struct stat old {};
    const bool replacing = ::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    std::optional<mode_t> mode;
    if (replacing) {
        mode = old.st_mode & 0777;
    } else if (access == NewFileAccess::owner) {
        mode = 0600;
    }

    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < kTemporaryNameTries && fd < 0; ++attempt) {
        temporary = temporaryName(path);
        fd = ops.createNew(temporary.c_str(), access == NewFileAccess::owner ? 0600 : 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return failed(WriteFailure::Step::write);

    std::optional<WriteFailure> failure;
    if ((mode && ops.setMode(fd, *mode) != 0) || !copyAll(ops, kept, fd) || !writeAll(ops, fd, bytes) ||
        ops.syncFile(fd) != 0 || (written != nullptr && ::fstat(fd, written) != 0))
        failure = failed(WriteFailure::Step::write);
    // The descriptor is gone after close, whether it succeeds or not.
    if (ops.close(fd) != 0 && !failure) failure = failed(WriteFailure::Step::write);
    if (!failure && ops.rename(temporary.c_str(), path.c_str()) != 0) failure = failed(WriteFailure::Step::replace);
    if (failure) {
        ops.remove(temporary.c_str());
        return failure;
    }
    // The rename itself reaches the disk only with the folder.
    if (ops.syncFolder(folderOf(path).c_str()) != 0) return failed(WriteFailure::Step::flushFolder);
    return std::nullopt;
}

void removeInterruptedWrites(const std::string& path, FileOps& ops) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return;
    std::vector<std::string> leftovers;
    while (const dirent* entry = ::readdir(dir)) {
        if (!isTemporaryNameOf(entry->d_name, base)) continue;
        const std::string candidate = folder + '/' + entry->d_name;
        struct stat info {};
        // Only a file the writer made: a link or anything else of that name is not its own.
        if (::lstat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode)) leftovers.push_back(candidate);
    }
    ::closedir(dir);
    for (const std::string& leftover : leftovers) ops.remove(leftover.c_str());
}

}  // namespace pestrel
