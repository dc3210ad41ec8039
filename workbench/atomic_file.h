#pragma once

#include <string>

namespace wb {

// Writes a file whole or not at all: the text goes to a temporary file beside
// the target, every write checked and synced, and is then renamed into place.
// On any failure the temporary file is removed, the target is left as it was,
// and std::runtime_error names the path and the cause.
void writeFileAtomically(const std::string& path, const std::string& text);

} // namespace wb
