/*
 * Writes a set of files all or none through std::filesystem and ofstream. Targets that exist and
 * are not regular files are refused first. Each file is then written to a temporary named from its
 * target and the process id, and the temporaries are renamed into place only once all are written.
 * A failure throws WriteError and removes the temporaries.
 */
#include "tools/ddhost/output_files.h"

#include <fstream>
#include <string>

#include <unistd.h>

#include "tools/ddhost/commands.h"
#include "workbench/input_text.h"

namespace ddhost {

namespace {

std::filesystem::path temporaryBeside(const std::filesystem::path& target) {
    auto path = target;
    // For example, target out.bin in process 1234 gives out.bin.tmp-1234 beside the target.
    path += ".tmp-" + std::to_string(::getpid());
    return path;
}

void removeAll(const std::vector<std::filesystem::path>& paths) {
    // Removal errors are ignored, so one failed removal does not stop the others.
    std::error_code ignored;
    for (const auto& path : paths) std::filesystem::remove(path, ignored);
}

} // namespace

void writeAllOrNone(const std::vector<OutputFile>& files) {
    for (const auto& file : files) {
        std::error_code error;
        const auto status = std::filesystem::symlink_status(file.path, error);
        if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
            throw WriteError("cannot write " + wb::inQuotes(file.path.string()) + ": it exists and is not a regular file");
    }
    std::vector<std::filesystem::path> written;
    for (const auto& file : files) {
        const auto temporary = temporaryBeside(file.path);
        written.push_back(temporary);
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.bytes.data()), static_cast<std::streamsize>(file.bytes.size()));
        out.close();
        // Checking after close catches both write and flush failures; the message names the
        // target, not the temporary.
        if (!out) {
            removeAll(written);
            throw WriteError("cannot write " + wb::inQuotes(file.path.string()));
        }
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::error_code error;
        std::filesystem::rename(written[i], files[i].path, error);
        if (error) {
            removeAll(written);
            throw WriteError("cannot write " + wb::inQuotes(files[i].path.string()) + ": " + error.message());
        }
    }
}

} // namespace ddhost
