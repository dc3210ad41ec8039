/*
 * Replaces a file in one step. The text goes to a temporary file in the same directory, which is
 * synced and given the permissions a new file would get. That file is then renamed over the
 * target. Every failure removes the temporary file and throws std::runtime_error naming the path,
 * the step and the system's message.
 */
#include "workbench/atomic_file.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <stdio.h>
#include <unistd.h>

namespace wb {

namespace {

[[noreturn]] void fail(const std::string& path, const char* what, int error) {
    throw std::runtime_error("cannot write '" + path + "': " + what + ": " + std::strerror(error));
}

} // namespace

void writeFileAtomically(const std::string& path, const std::string& text) {
    std::string temporary = path + ".XXXXXX";
    // mkstemp replaces the XXXXXX in place, so temporary holds the real name afterwards. Being
    // beside the target keeps it on the same file system, which rename needs in order to replace
    // the target in one step.
    const int fd = mkstemp(temporary.data());
    if (fd < 0) fail(path, "cannot create a temporary file beside it", errno);
    auto abandon = [&](const char* what) {
        // errno is saved first, because close and unlink may change it before the message is
        // built.
        const int error = errno;
        close(fd);
        unlink(temporary.c_str());
        fail(path, what, error);
    };
    for (std::size_t written = 0; written < text.size();) {
        const auto n = write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        // A write of zero bytes counts as a failure, so the loop cannot spin without progress.
        if (n <= 0) abandon("write failed");
        written += static_cast<std::size_t>(n);
    }
    if (fsync(fd) != 0) abandon("sync failed");
    // mkstemp makes the file its owner's only; give it the mode a new file gets.
    const mode_t mask = umask(0);
    umask(mask);
    if (fchmod(fd, 0666 & ~mask) != 0) abandon("cannot set permissions");
    // This does not go through abandon, because abandon would close the descriptor a second time.
    if (close(fd) != 0) {
        const int error = errno;
        unlink(temporary.c_str());
        fail(path, "close failed", error);
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        unlink(temporary.c_str());
        fail(path, "rename failed", error);
    }
}

} // namespace wb
