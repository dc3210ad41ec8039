#pragma once

#include <stdexcept>
#include <string>

namespace ports {

// A file whose lock another holder has.
class FileInUse : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An advisory lock on a file for the life of the object, held on a lock file
// beside it (PATH.lock): the file itself is replaced whole when written, and
// a lock on the one replaced would guard nothing. Processes that take the
// same lock exclude each other; the lock goes with the process, however it ends.
class FileLock {
public:
    enum class Wait { No, Yes };

    // Throws FileInUse when another holds the lock and wait is No, and
    // std::runtime_error when the lock file cannot be made.
    explicit FileLock(const std::string& path, Wait wait = Wait::No);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    std::string lockPath_;
    int fd_ = -1;
};

} // namespace ports
