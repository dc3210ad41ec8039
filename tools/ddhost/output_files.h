#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace ddhost {

struct OutputFile {
    std::filesystem::path path;
    std::vector<std::uint8_t> bytes;
};

// Writes every file whole, or none: each is written and closed as a temporary
// file beside its target, and only when all of them are written are they
// renamed into place; a target that is not a regular file is refused first.
// Throws WriteError, leaving what was there before (and no temporary file).
void writeAllOrNone(const std::vector<OutputFile>& files);

} // namespace ddhost
