// Every test meets the same environment, whatever the person running the
// suite has set: no DD_, DDHOST_ or XDG_ setting of theirs, and a home and state folder
// of the suite's own, so that no test reads or changes the user's default
// transmitter. Each test starts with the default transmitter in the factory's
// state.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;

fs::path suiteHome; // empty until the suite starts

class CleanEnvironment final : public testing::Environment {
public:
    void SetUp() override {
        std::vector<std::string> names;
        for (char** entry = environ; *entry; ++entry) {
            const std::string_view text(*entry);
            if (text.starts_with("DD_") || text.starts_with("DDHOST_") || text.starts_with("XDG_"))
                names.emplace_back(text.substr(0, text.find('=')));
        }
        for (const auto& name : names) unsetenv(name.c_str());

        std::string folder = (fs::temp_directory_path() / "dd_tests-XXXXXX").string();
        if (!mkdtemp(folder.data())) GTEST_FAIL() << "cannot make a folder for the tests' home";
        suiteHome = folder;
        fs::create_directories(suiteHome / "home");
        setenv("HOME", (suiteHome / "home").c_str(), 1);
        setenv("XDG_STATE_HOME", (suiteHome / "state").c_str(), 1);
    }

    void TearDown() override {
        std::error_code ignored;
        if (!suiteHome.empty()) fs::remove_all(suiteHome, ignored);
    }
};

class FactoryStateAtEachTest final : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override {
        std::error_code ignored;
        if (!suiteHome.empty()) fs::remove_all(suiteHome / "state", ignored);
    }
};

// Both are owned by the test framework from here on.
[[maybe_unused]] const bool registered = [] {
    testing::AddGlobalTestEnvironment(new CleanEnvironment);
    testing::UnitTest::GetInstance()->listeners().Append(new FactoryStateAtEachTest);
    return true;
}();

} // namespace
