// The default device: one simulated transmitter per user, whose state lasts
// from one ddhost command to the next, in the user's state folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include <sys/stat.h>

#include "common/access_codes.h"
#include "ddhost_process.h"
#include "support.h"
#include "tools/ddhost/state_folder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ddhost;
using testing_support::DdhostProcess;

using testing_support::unlock;

// An environment variable set (or unset) while it lasts.
class ScopedSetting {
public:
    // Saves any earlier value before changing it so the destructor can put it back; passing
    // std::nullopt unsets the variable for the object's lifetime instead of setting it to an empty
    // string.
    ScopedSetting(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) setenv(name, value->c_str(), 1);
        else unsetenv(name);
    }
    // Restores the saved value, or unsets the variable when it had none, so a variable that was
    // absent before the object is absent again after it.
    ~ScopedSetting() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }
    // Copying is deleted so the saved value is restored by the one object that saved it, not once
    // per copy.
    ScopedSetting(const ScopedSetting&) = delete;
    ScopedSetting& operator=(const ScopedSetting&) = delete;

private:
    // Only the pointer is kept, so the string it points to must outlive the object; the callers
    // here pass string literals.
    const char* name_;
    // Empty when the variable was unset at construction.
    std::optional<std::string> old_;
};

// The process id in the folder name keeps test processes running at once apart, and removing it
// first clears anything an earlier run with the same id left; for example "default-device" in
// process 4242 gives <temp>/default-device-4242.
fs::path scratch(const std::string& name) {
    const auto folder = fs::temp_directory_path() / (name + "-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// Each ddhost call is a separate command with no --device, so anything that lasts between them has
// to come from the default device's file.
TEST(DefaultDevice, KeepsWhatOneCommandWroteForTheNext) {
    const auto folder = scratch("default-device");
    const auto before = (folder / "before.json").string();
    // Snapshot of the default device before anything is written, kept for the two diffs below.
    ASSERT_EQ(ddhost({"upload", "--out", before}).status, 0);

    // unlock() comes before the salinity, because the write checks each assignment against the
    // state the earlier ones leave.
    auto r = ddhost({"write", unlock(), "manu_salinity=2.5", "manu_mode=%SAT"});
    ASSERT_EQ(r.status, 0) << r.err;

    // A new command meets the device as the write left it.
    r = ddhost({"read", "manu_salinity", "manu_mode", "manu_alarm_enable_code", "--json"});
    // %SAT reads back as the mode's number 1, and the access code reads as the word "unlocked",
    // never as its number.
    EXPECT_EQ(r.out, R"({"values":{"manu_salinity":2.5,"manu_mode":1,"manu_alarm_enable_code":"unlocked"},)"
                     R"("units":{"manu_salinity":"%"},"not_applicable":[],"unavailable":{}})"
                     "\n");
    // diff against a single file compares it with the device and exits 1 when any value differs.
    r = ddhost({"diff", before});
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_NE(r.out.find("manu_salinity"), std::string::npos) << r.out;

    // Back to the factory's state: the upload before the write is the device again.
    r = ddhost({"sim", "--reset"});
    // The reset names the file it reset, which must be the default device's file.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(ddhost::defaultDeviceFile().string()), std::string::npos) << r.out;
    // Exit 0 here means the reset brought back the same values the device held at the first
    // upload.
    r = ddhost({"diff", before});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    // Only the scratch folder is removed; the default device file stays in the state folder for
    // the next test.
    fs::remove_all(folder);
}

TEST(DefaultDevice, TheLockedDevicesHintUnlocksIt) {
    const auto folder = scratch("default-device-hint");
    const auto script = (folder / "unlock.json").string();
    // A method script whose one answer is the unlock code, given as the method's prompt would take
    // it.
    std::ofstream(script) << R"({"answers": [{"value": )" << dd::accessCodes().unlock << "}]}";

    // Without unlock() the write is refused (exit 2), and the refusal carries the command to run.
    auto r = ddhost({"write", "manu_salinity=2.5"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("ddhost run meth_access_device --device sim"), std::string::npos) << r.err;
    // Running the hinted method with the script unlocks the default device, and that state lasts
    // into the next command.
    r = ddhost({"run", "meth_access_device", "--device", "sim", "--script", script});
    EXPECT_EQ(r.status, 0) << r.err;
    // This succeeds without unlock() among its assignments only because the unlocked state was
    // kept from the run before.
    r = ddhost({"write", "manu_salinity=2.5"});
    EXPECT_EQ(r.status, 0) << r.err;
    fs::remove_all(folder);
}

TEST(DefaultDevice, LivesInTheUsersStateFolderReadableByThemAlone) {
    const auto home = scratch("default-device-home");
    // One case per way of choosing the folder: an absolute XDG_STATE_HOME, no XDG_STATE_HOME, and
    // a relative one that falls back to HOME as though it were unset.
    const struct {
        std::optional<std::string> xdgStateHome;
        fs::path expected;
    } cases[] = {
        {(home / "xdg").string(), home / "xdg" / "ddhost" / "sim-device.json"},
        {std::nullopt, home / ".local" / "state" / "ddhost" / "sim-device.json"},
        {"relative/state", home / ".local" / "state" / "ddhost" / "sim-device.json"}, // only absolute paths count
    };
    // HOME points into the scratch folder for the whole loop, so the fallback cases land inside it
    // and not in the real home.
    ScopedSetting homeSetting("HOME", home.string());
    for (const auto& c : cases) {
        // Set or unset for this case only and restored at the end of the iteration.
        ScopedSetting state("XDG_STATE_HOME", c.xdgStateHome);
        // The ddhost folder is removed first so the write has to create it, and the mode checked
        // below is the one ddhost gives it.
        fs::remove_all(c.expected.parent_path());
        // A write of the access code alone is enough to make ddhost save the device file.
        const auto r = ddhost({"write", unlock()});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(fs::exists(c.expected)) << c.expected;
        struct stat folder {};
        ASSERT_EQ(::stat(c.expected.parent_path().c_str(), &folder), 0);
        // The mode is masked to its permission bits and must be exactly 0700: owner read, write
        // and search, and nothing for group or others.
        EXPECT_EQ(folder.st_mode & 0777, 0700u) << c.expected.parent_path();
    }
    fs::remove_all(home);
}

TEST(DefaultDevice, AFileThatCannotBeReadIsOneLineNamingTheWayBack) {
    const auto file = ddhost::defaultDeviceFile();
    fs::create_directories(file.parent_path());
    // The format tag is accepted, but manu_mode holds a value ddhost cannot take as the device's
    // state.
    std::ofstream(file) << R"({"format": "dd-sim/1", "values": {"manu_mode": "wet"}})";
    auto r = ddhost({"read", "manu_mode"});
    // Exit 2, and the error text holds exactly one newline, so it is a single line.
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find("ddhost sim --reset"), std::string::npos) << r.err;
    // The reset replaces the broken file, after which the same read succeeds.
    EXPECT_EQ(ddhost({"sim", "--reset"}).status, 0);
    r = ddhost({"read", "manu_mode"});
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST(DefaultDevice, ASecondCommandWaitsForTheFirstAndNeitherLosesTheOthersWrites) {
    // Kept in an optional so the lock can be released at a chosen point with reset() and not only
    // at the end of the test.
    std::optional<ddhost::DefaultDeviceLock> first;
    std::ostringstream notices;
    // The lock is taken in this test's own process; anything the lock writes goes to the notices
    // stream.
    first.emplace(notices);
    // The second command runs as its own process in the background while its standard error is
    // watched.
    DdhostProcess second({"write", unlock(), "manu_salinity=2.5"}, DdhostProcess::Watch::Errors);
    // The second command's first error line names the wait, showing that it has reached the lock
    // and is held back while the first holds it.
    EXPECT_EQ(second.firstLine(),
              "ddhost: waiting for the simulated transmitter: another ddhost command is using it");
    // Releasing the lock lets the second command go ahead, and its write then succeeds.
    first.reset();
    EXPECT_EQ(second.exitCode(), 0);

    // Two at once, each writing its own variable: both writes last.
    {
        // Needs no unlock(): the write in the second process left the default device unlocked, and
        // that state was kept.
        DdhostProcess other({"write", "manu_temperature_offset=1.5"});
        const auto r = ddhost({"write", "manu_salinity=3.5"});
        EXPECT_EQ(r.status, 0) << r.err;
        // The background command's exit code is checked inside the block, before the block's end
        // disposes of it.
        EXPECT_EQ(other.exitCode(), 0);
    }
    // Both values being present shows that neither command saved its older view of the device over
    // the other's write.
    const auto r = ddhost({"read", "manu_salinity", "manu_temperature_offset", "--json"});
    EXPECT_EQ(r.out, R"({"values":{"manu_salinity":3.5,"manu_temperature_offset":1.5},)"
                     R"("units":{"manu_salinity":"%","manu_temperature_offset":"°C"},"not_applicable":[],)"
                     R"("unavailable":{}})"
                     "\n");
}

} // namespace
