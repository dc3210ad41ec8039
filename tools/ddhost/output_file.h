#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ddhost {

// An output that could not be written: one line naming the file and the
// cause; exit status 1.
class OutputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes content to the file at path whole or not at all: into a new file
// beside it, every write and the close checked, then renamed into place, so
// that a reader never sees half of it and a failure leaves the old file as it
// was. A path that exists and is no regular file (a device, a pipe) cannot be
// replaced; it is written directly, still checking every write. what names the
// output in the message ("transcript"). Throws OutputError; no temporary file
// remains.
void writeWhole(const std::string& path, std::string_view content, const std::string& what);

// What can be known before writing path as writeWhole() writes it: throws
// OutputError, worded as writeWhole() words it, for a folder, a file in a
// folder that is missing or takes no new file, and a file that exists and
// cannot be opened for writing.
void checkWritable(const std::string& path, const std::string& what);

struct OutputFile {
    std::filesystem::path path;
    std::vector<std::uint8_t> bytes;
};

// Writes every file whole, or none: each goes into a new file beside its
// target, and only when all of them are written are they renamed into place;
// a target that exists and is no regular file is refused before anything is
// written. Throws OutputError, leaving what was there before (and no
// temporary file).
void writeAllOrNone(const std::vector<OutputFile>& files);

} // namespace ddhost
