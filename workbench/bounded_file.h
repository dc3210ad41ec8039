#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace wb {

// The text of a file the host takes as input. It must be a regular file of
// at most maxBytes, both checked before a byte is read: a FIFO would block, a
// device never end, and a large sparse file would be read whole only to be
// refused. Throws UsageError naming the file as "WHAT 'PATH'".
std::string readBoundedFile(const std::string& path, std::size_t maxBytes, std::string_view what);

// "16 MiB", "512 KiB", "100 bytes".
std::string byteSizeText(std::size_t bytes);

} // namespace wb
