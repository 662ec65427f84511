#pragma once

// Permission bits in tests of the writers: the umask set for one test and put back after it, and a file's bits as
// the file system holds them.

#include <sys/stat.h>

#include <QFile>
#include <QString>

namespace pestrel::test {

// Sets the process's umask until it goes out of scope. The umask is the whole process's: a test sets it while no
// other thread of its own creates files.
class ScopedUmask final {
public:
    explicit ScopedUmask(mode_t mask) : previous_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(previous_); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t previous_;
};

// The permission bits of `path` itself (a link's own, not its target's), or -1 when there is nothing there.
inline int modeOf(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return -1;
    return int(info.st_mode & 07777);
}

}  // namespace pestrel::test
