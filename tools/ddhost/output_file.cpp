/*
 * Writes outputs so that each target is either replaced whole or left as it was. writeWhole and
 * writeAllOrNone both go through createBeside, which opens a fresh temporary in the target's
 * folder, and through writeAndClose, which writes, optionally fsyncs and then closes, keeping the
 * first errno. A rename then puts the temporary in place. Targets that exist but are not regular
 * files are written directly by writeWhole and refused by writeAllOrNone. checkWritable asks
 * beforehand, without writing, what writeWhole would run into, and every failure becomes an
 * OutputError through fail.
 */
#include "tools/ddhost/output_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "workbench/input_text.h"

namespace ddhost {

namespace {

namespace fs = std::filesystem;

// The message gives what, the quoted path and the system's text for the error number, for example
// for EACCES.
[[noreturn]] void fail(const std::string& what, const std::string& path, int error) {
    throw OutputError("cannot write " + what + " " + wb::inQuotes(path) + ": " + std::strerror(error));
}

// Writes every byte and closes; the errno of the first failure, or 0.
int writeAndClose(int fd, std::string_view content, bool sync) {
    int error = 0;
    while (!content.empty() && error == 0) {
        const auto n = ::write(fd, content.data(), content.size());
        // A short write drops only the bytes written and the loop writes the rest, while EINTR
        // retries without counting as an error. For example, with 10 bytes and a write that
        // returns 4, 6 remain for the next call.
        if (n >= 0) content.remove_prefix(static_cast<std::size_t>(n));
        else if (errno != EINTR) error = errno;
    }
    // fsync runs only when asked and only if every write succeeded. close runs in every case, so
    // the descriptor is given back even after a failure.
    if (error == 0 && sync && ::fsync(fd) != 0) error = errno;
    // A close error counts only when nothing failed before it, so the first cause is the one
    // reported.
    if (::close(fd) != 0 && error == 0) error = errno;
    return error;
}

// A new file beside target, under a name that no file has yet, with the
// permissions of the target where it exists; the descriptor and the name.
std::pair<int, std::string> createBeside(const fs::path& target, const std::string& what) {
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt) {
        fs::path name = target;
        // A random suffix below 100000000 gives a name such as out.txt.tmp-4821337. The name is in
        // the target's own folder, so the later rename stays within that folder.
        name += ".tmp-" + std::to_string(random() % 100000000);
        // O_EXCL makes the open fail instead of reusing an existing file. On EEXIST another name
        // is tried, up to 16 times, after which fail reports EEXIST.
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) fail(what, target.string(), errno);
        struct stat existing {};
        // Only the permission bits of an existing target are copied; a new target keeps 0666 as
        // reduced by the umask.
        if (::stat(target.c_str(), &existing) == 0) ::fchmod(fd, existing.st_mode & 07777);
        return {fd, name.string()};
    }
    fail(what, target.string(), EEXIST);
}

void removeAll(const std::vector<std::string>& paths) {
    for (const auto& path : paths) ::unlink(path.c_str());
}

} // namespace

void writeWhole(const std::string& path, std::string_view content, const std::string& what) {
    std::error_code ec;
    fs::path target = path;
    if (fs::is_symlink(target, ec)) {
        // Replace the file the link names, not the link.
        if (auto resolved = fs::canonical(target, ec); !ec) target = resolved;
    }
    // If status fails, its type is none, exists() is false, and the path takes the temporary route
    // below.
    const auto status = fs::status(target, ec);
    if (fs::is_directory(status)) fail(what, path, EISDIR);
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        // Devices and pipes are opened in place, without O_CREAT or truncation, and written
        // without fsync.
        const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) fail(what, path, errno);
        if (const int error = writeAndClose(fd, content, false)) fail(what, path, error);
        return;
    }

    const auto [fd, temporary] = createBeside(target, what);
    int error = writeAndClose(fd, content, true);
    // The rename comes only after every byte is written and synced, so the target switches from
    // the old content to the new in one step.
    if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        fail(what, path, error);
    }
}

void checkWritable(const std::string& path, const std::string& what) {
    std::error_code ec;
    fs::path target = path;
    // weakly_canonical also resolves a path whose last parts do not exist yet, so a new file under
    // a linked folder is checked where it will land.
    if (auto resolved = fs::weakly_canonical(target, ec); !ec) target = resolved; // where a link leads
    const auto status = fs::status(target, ec);
    if (fs::is_directory(status)) fail(what, path, EISDIR);
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        if (::access(target.c_str(), W_OK) != 0) fail(what, path, errno);
        return;
    }
    // A bare name such as out.txt has no parent, so the current folder is checked.
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    const auto folderStatus = fs::status(folder, ec);
    if (!fs::exists(folderStatus)) fail(what, path, ENOENT);
    if (!fs::is_directory(folderStatus)) fail(what, path, ENOTDIR);
    // Creating the temporary needs both write and search permission on the folder.
    if (::access(folder.c_str(), W_OK | X_OK) != 0) fail(what, path, errno);
}

void writeAllOrNone(const std::vector<OutputFile>& files) {
    for (const auto& file : files) {
        std::error_code ec;
        // symlink_status does not follow links, so a link at a target counts as not a regular file
        // and is refused here.
        const auto status = fs::symlink_status(file.path, ec);
        if (fs::exists(status) && !fs::is_regular_file(status))
            throw OutputError("cannot write file " + wb::inQuotes(file.path.string()) + ": it exists and is not a regular file");
    }
    std::vector<std::string> written;
    for (const auto& file : files) {
        // Each temporary is recorded before it is written, so a later failure removes this one
        // too.
        const auto [fd, temporary] = createBeside(file.path, "file");
        written.push_back(temporary);
        const std::string_view bytes(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size());
        if (const int error = writeAndClose(fd, bytes, true)) {
            removeAll(written);
            fail("file", file.path.string(), error);
        }
    }
    // Renaming starts only after every file has been written, synced and closed, so a write
    // failure leaves every target untouched.
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (::rename(written[i].c_str(), files[i].path.c_str()) != 0) {
            // errno is saved before the unlink calls in removeAll can change it.
            const int error = errno;
            removeAll(written);
            fail("file", files[i].path.string(), error);
        }
    }
}

} // namespace ddhost
