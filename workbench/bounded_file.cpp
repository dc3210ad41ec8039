/*
 * Turns byte counts into short text, and reads input files whole within a size limit. The file's
 * type and size are checked first, then the bytes actually read are checked again. Every refusal
 * is reported as a UsageError.
 */
#include "workbench/bounded_file.h"

#include <filesystem>
#include <fstream>

#include "workbench/input_text.h"
#include "workbench/workbench.h"

namespace wb {

std::string byteSizeText(std::size_t bytes) {
    // Uses the largest unit that divides the count exactly: 16777216 gives "16 MiB", 1536 gives
    // "1536 bytes" and 0 gives "0 bytes".
    if (bytes != 0 && bytes % (std::size_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    if (bytes != 0 && bytes % (std::size_t{1} << 10) == 0) return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " bytes";
}

std::string readBoundedFile(const std::string& path, std::size_t maxBytes, std::string_view what) {
    const std::string named = std::string(what) + " " + inQuotes(path);
    const auto unreadable = [&](const std::string& why) { return UsageError("cannot read " + named + why); };
    const auto tooLarge = [&] { return UsageError(named + " is larger than " + byteSizeText(maxBytes)); };
    std::error_code error;
    // status follows symbolic links, so a link to a regular file is accepted.
    const auto status = std::filesystem::status(path, error);
    if (error) throw unreadable(": " + error.message());
    if (!std::filesystem::is_regular_file(status)) throw UsageError(named + " is not a regular file");
    const auto size = std::filesystem::file_size(path, error);
    if (error) throw unreadable(": " + error.message());
    if (size > maxBytes) throw tooLarge();
    std::ifstream in(path, std::ios::binary);
    if (!in) throw unreadable("");
    // One byte more than it had: a file growing meanwhile is not followed.
    std::string text(static_cast<std::size_t>(size) + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // Reaching the end early sets eof and fail but not bad, so only a real read error throws here.
    if (in.bad()) throw unreadable("");
    text.resize(static_cast<std::size_t>(in.gcount()));
    // Catches a file that grew past the limit after its size was taken; a file that shrank simply
    // gives fewer bytes.
    if (text.size() > maxBytes) throw tooLarge();
    return text;
}

} // namespace wb
