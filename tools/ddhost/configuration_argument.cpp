/*
 * Turns a command's file argument into a configuration. A plain path is read as a file. "@N"
 * parses N as a decimal record number and parses that upload from the history instead.
 */
#include <charconv>

#include "tools/ddhost/history.h"
#include "workbench/input_text.h"

namespace ddhost {

wb::Configuration readConfigurationArgument(wb::Workbench& bench, const std::string& fileOrUpload,
                                            const Options& options) {
    if (!fileOrUpload.starts_with('@')) return wb::readConfiguration(bench, fileOrUpload);
    std::int64_t number = 0;
    const auto* first = fileOrUpload.data() + 1;
    const auto* last = fileOrUpload.data() + fileOrUpload.size();
    // from_chars must use every character after the '@' and give a number of at least 1, so "@",
    // "@3x", "@0" and "@-2" all end in the usage error.
    const auto [end, error] = std::from_chars(first, last, number);
    if (first == last || error != std::errc() || end != last || number < 1)
        throw wb::UsageError(wb::inQuotes(fileOrUpload) + " names no record: @N takes a record number from 1");
    return wb::parseConfiguration(bench, pastUpload(options, number), fileOrUpload);
}

} // namespace ddhost
