#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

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

} // namespace ddhost
