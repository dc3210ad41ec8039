#pragma once

#include <string>

#include <CLI/CLI.hpp>

namespace ddhost {

// A name or file given empty is refused rather than taken as not given.
inline const CLI::Validator kNotEmpty(
    [](const std::string& value) { return value.empty() ? std::string("must not be empty") : std::string(); }, "");

} // namespace ddhost
