// Output files on Windows, whole or not at all as everywhere: each is written
// into a new file beside its target and moved into place, replacing it.

#include "tools/ddhost/output_file.h"

#include <windows.h>

#include <random>
#include <string>

#include "win32/com/text.h"
#include "workbench/input_text.h"

namespace ddhost {

namespace {

namespace fs = std::filesystem;

// FormatMessageW allocates the text itself, and on failure leaves it null with length 0, giving an
// empty message; trailing CR, LF and periods are trimmed so the text reads after a colon, as
// "Access is denied.\r\n" becomes "Access is denied".
std::string systemMessage(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message(text ? text : L"", length);
    LocalFree(text);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L'.'))
        message.pop_back();
    return ddcom::toUtf8(message);
}

// Every failure names the target as the user gave it, never the temporary file.
[[noreturn]] void fail(const std::string& what, const fs::path& path, DWORD error) {
    throw OutputError("cannot write " + what + " " + wb::inQuotes(path.string()) + ": " + systemMessage(error));
}

// Writes every byte, then closes; the first failure, or 0.
DWORD writeAndClose(HANDLE file, std::string_view content, bool flush) {
    DWORD error = 0;
    // WriteFile may take fewer bytes than offered, so the rest is written again until nothing is
    // left or a call fails.
    while (!content.empty() && error == 0) {
        DWORD written = 0;
        if (WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr))
            content.remove_prefix(written);
        else
            error = GetLastError();
    }
    // Flushing is asked only for files about to be moved into place, so their bytes are on disk
    // before the move; devices skip it.
    if (error == 0 && flush && !FlushFileBuffers(file)) error = GetLastError();
    // The handle is closed even after a failure, but a close error is reported only when nothing
    // failed earlier.
    if (!CloseHandle(file) && error == 0) error = GetLastError();
    return error;
}

// A new file beside target, under a name no file has yet: its handle and name.
std::pair<HANDLE, fs::path> createBeside(const fs::path& target, const std::string& what) {
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt) {
        fs::path name = target;
        // The temporary name is the target plus ".tmp-" and a random number below 100000000, e.g.
        // "out.txt.tmp-4821907", in the same folder so the later move stays on one volume.
        name += ".tmp-" + std::to_string(random() % 100000000);
        HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        // CREATE_NEW fails with ERROR_FILE_EXISTS when the name is taken, which leads to another
        // random name; any other error fails at once.
        if (file != INVALID_HANDLE_VALUE) return {file, name};
        if (GetLastError() != ERROR_FILE_EXISTS) fail(what, target, GetLastError());
    }
    // After 16 taken names the write fails as a file that already exists.
    fail(what, target, ERROR_FILE_EXISTS);
}

bool replace(const fs::path& from, const fs::path& to) {
    // MOVEFILE_REPLACE_EXISTING overwrites the target, and MOVEFILE_WRITE_THROUGH returns only
    // once the move is on disk; on false, GetLastError holds the reason.
    return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

// A device or pipe (NUL, CON, \\.\pipe\...): it takes the bytes as they come.
HANDLE openDevice(const fs::path& path) {
    // OPEN_EXISTING creates nothing, and a disk file is closed again and reported as null, so only
    // devices and pipes are written directly.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    if (GetFileType(file) == FILE_TYPE_DISK) {
        CloseHandle(file);
        return nullptr;
    }
    return file;
}

} // namespace

// The target is either written directly as a device or replaced whole through a temporary file; on
// any failure the temporary is deleted and the target keeps its old content.
void writeWhole(const std::string& path, std::string_view content, const std::string& what) {
    const fs::path target = path;
    std::error_code ec;
    // The error code is ignored: a path whose status cannot be read counts as no directory.
    if (fs::is_directory(target, ec)) fail(what, target, ERROR_DIRECTORY);
    if (HANDLE device = openDevice(target)) {
        if (const DWORD error = writeAndClose(device, content, false)) fail(what, target, error);
        return;
    }
    const auto [file, temporary] = createBeside(target, what);
    DWORD error = writeAndClose(file, content, true);
    if (error == 0 && !replace(temporary, target)) error = GetLastError();
    if (error != 0) {
        DeleteFileW(temporary.c_str());
        fail(what, target, error);
    }
}

// Writes nothing: it only refuses a directory and a missing parent folder, and a bare name such as
// "out.txt" is checked against ".".
void checkWritable(const std::string& path, const std::string& what) {
    const fs::path target = path;
    std::error_code ec;
    if (fs::is_directory(target, ec)) fail(what, target, ERROR_DIRECTORY);
    if (HANDLE device = openDevice(target)) {
        CloseHandle(device);
        return;
    }
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    if (!fs::is_directory(folder, ec)) fail(what, target, ERROR_PATH_NOT_FOUND);
}

// Runs in three passes: every target is checked, then every temporary is written and flushed, and
// only then is each moved into place, so a failed write leaves all targets untouched.
void writeAllOrNone(const std::vector<OutputFile>& files) {
    for (const auto& file : files) {
        std::error_code ec;
        const auto status = fs::status(file.path, ec);
        // A target that exists but is not a regular file is refused before any temporary is made.
        if (fs::exists(status) && !fs::is_regular_file(status))
            throw OutputError("cannot write file " + wb::inQuotes(file.path.string()) +
                              ": it exists and is not a regular file");
    }
    std::vector<fs::path> written;
    const auto removeAll = [&] {
        for (const auto& name : written) DeleteFileW(name.c_str());
    };
    for (const auto& file : files) {
        const auto [handle, temporary] = createBeside(file.path, "file");
        // The temporary is recorded before writing, so a failed write deletes it along with those
        // written before it.
        written.push_back(temporary);
        const std::string_view bytes(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size());
        if (const DWORD error = writeAndClose(handle, bytes, true)) {
            removeAll();
            fail("file", file.path, error);
        }
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        // Temporaries and targets share an index, because both vectors were filled in the order of
        // files.
        if (!replace(written[i], files[i].path)) {
            const DWORD error = GetLastError();
            removeAll();
            fail("file", files[i].path, error);
        }
    }
}

} // namespace ddhost
