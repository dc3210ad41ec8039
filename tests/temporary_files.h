#pragma once

#include <cstdio>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace testing_support {

// A path in the test's temporary folder, with no file there yet.
inline std::string temporary(const std::string& name) {
    const auto path = testing::TempDir() + name;
    std::remove(path.c_str());
    return path;
}

inline bool exists(const std::string& path) { return std::ifstream(path).good(); }

} // namespace testing_support
