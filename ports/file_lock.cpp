#include "ports/file_lock.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ports {

namespace {

// The lock file is removed when its holder is done: one locked after it was
// removed guards nothing, so a holder makes sure it locked the one in place.
bool stillInPlace(int fd, const std::string& path) {
    struct stat held{}, there{};
    return fstat(fd, &held) == 0 && stat(path.c_str(), &there) == 0 && held.st_dev == there.st_dev &&
           held.st_ino == there.st_ino;
}

} // namespace

FileLock::FileLock(const std::string& path, Wait wait) : lockPath_(path + ".lock") {
    for (;;) {
        fd_ = ::open(lockPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ < 0) throw std::runtime_error("'" + path + "': cannot be locked: " + std::strerror(errno));
        int locked;
        do locked = flock(fd_, LOCK_EX | (wait == Wait::No ? LOCK_NB : 0));
        while (locked != 0 && errno == EINTR);
        if (locked != 0) {
            const int error = errno;
            ::close(fd_);
            fd_ = -1;
            if (error == EWOULDBLOCK) throw FileInUse("'" + path + "' is in use by another process");
            throw std::runtime_error("'" + path + "': cannot be locked: " + std::strerror(error));
        }
        if (stillInPlace(fd_, lockPath_)) return;
        ::close(fd_);
    }
}

FileLock::~FileLock() {
    if (fd_ < 0) return;
    ::unlink(lockPath_.c_str());
    ::close(fd_);
}

} // namespace ports
