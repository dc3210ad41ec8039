#pragma once

#include <cstdio>
#include <fstream>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

namespace testing_support {

// A path in the test's temporary folder, with no file there yet; named for
// this process, as other runs of the tests may share the folder.
inline std::string temporary(const std::string& name) {
    const auto path = testing::TempDir() + "dd-" + std::to_string(getpid()) + "-" + name;
    std::remove(path.c_str());
    return path;
}

inline bool exists(const std::string& path) { return std::ifstream(path).good(); }

} // namespace testing_support
