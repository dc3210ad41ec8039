// Several simulated transmitters on one pseudo-terminal (multidrop): finding
// them, picking one, and working them all.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <regex>
#include <thread>

#include <nlohmann/json.hpp>

#include "sim_process.h"
#include "tools/ddhost/parallel_devices.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ddhost;
using testing_support::SimulatorProcess;

// A folder of the test's own, gone at its end.
struct Folder {
    // The path joins the process id and the running test's name, so tests in different processes
    // or with different names each get their own folder. current_test_info() is only non-null
    // while a test runs, so a Folder may only be built inside one.
    fs::path path = fs::temp_directory_path() /
                    ("ddhost-multidrop-" + std::to_string(getpid()) + "-" +
                     testing::UnitTest::GetInstance()->current_test_info()->name());
    // create_directories does not fail when the folder already exists, so a folder left behind by
    // an earlier run with the same pid and name is reused.
    Folder() { fs::create_directories(path); }
    ~Folder() {
        // This overload of remove_all reports through the error code instead of throwing, so a
        // destructor running during a failed assertion never throws.
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

// Three transmitters at polling addresses 1 to 3, answering at once; the
// device file of a device where one is given.
class ThreeOnALine {
public:
    // Each map entry becomes the file device-N.json in the object's own folder, and --state points
    // the simulator at that folder. With an empty map, --state is left out and the simulator
    // starts its three devices without any files.
    explicit ThreeOnALine(const std::map<int, std::string>& deviceFiles = {}) {
        std::vector<std::string> args = {"--devices", "3", "--pace", "0"};
        if (!deviceFiles.empty()) {
            for (const auto& [number, text] : deviceFiles)
                std::ofstream(state_.path / ("device-" + std::to_string(number) + ".json")) << text;
            args.insert(args.end(), {"--state", state_.path.string()});
        }
        // The simulator is started only after every device file has been written and closed,
        // because each std::ofstream is a temporary that flushes when the statement ends.
        simulator_ = std::make_unique<SimulatorProcess>(args);
    }
    // The result is the --device argument: the simulator's firstLine() with a pty: prefix.
    std::string device() { return "pty:" + simulator_->firstLine(); }

private:
    // state_ is declared before simulator_, so the folder exists before the simulator starts.
    // Members are destroyed in reverse order, so the simulator goes before its state files are
    // removed.
    Folder state_;
    std::unique_ptr<SimulatorProcess> simulator_;
};

// The device at polling address n has id kFirstId + n - 1. In decimal, as the expected messages
// spell them, the ids are 662316, 662317 and 662318.
constexpr int kFirstId = 0x0A1B2C; // the factory's id, that of DO 1

// Keeps each line that contains start anywhere, not only at its beginning. An empty start matches
// every line, blank ones included, because find("") returns 0.
std::vector<std::string> linesOf(const std::string& text, const std::string& start) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.find(start) != std::string::npos) lines.push_back(line);
    return lines;
}

TEST(Multidrop, AScanListsEveryDeviceAndEachCanBePicked) {
    if (!testing_support::pseudoTerminals()) GTEST_SKIP() << "no pseudo-terminal here";
    ThreeOnALine line;
    const auto device = line.device();
    // Addresses 0 and 4 are scanned as well as the occupied 1 to 3, so the list must leave out
    // empty addresses at both ends of the range.
    auto r = ddhost({"connect", "--device", device, "--scan", "0-4", "--retries", "0"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto found = linesOf(r.out, "polling address");
    const std::vector<std::string> expected = {
        "polling address 1: DO 1, device id " + std::to_string(kFirstId) + ", status ",
        "polling address 2: DO 2, device id " + std::to_string(kFirstId + 1) + ", status ",
        "polling address 3: DO 3, device id " + std::to_string(kFirstId + 2) + ", status ",
    };
    std::vector<std::string> listed;
    // Lines with "scan:" can also mention a polling address, so they are dropped. What is left are
    // the device lines, one per device found.
    for (const auto& text : found)
        if (text.find("scan:") == std::string::npos) listed.push_back(text);
    ASSERT_EQ(listed.size(), expected.size()) << r.out;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // rfind(text, 0) == 0 tests for a prefix. The status text after "status " varies, so only
        // the part before it is compared.
        EXPECT_EQ(listed[i].rfind(expected[i], 0), 0u) << listed[i];
        // A device at an address other than 0 holds its loop current.
        EXPECT_NE(listed[i].find("fixed mode"), std::string::npos) << listed[i];
    }

    // In each pick, status 0 means the expected text is the whole of stdout. Any other status
    // means it is the whole of stderr. Usage errors exit with 2 and a device that cannot be found
    // with 1. 16777216 is 2^24, one past the largest accepted id.
    const struct {
        std::vector<std::string> choice;
        int status;
        std::string said;
    } picks[] = {
        {{"--poll", "3"}, 0, "Tag (tag): DO 3\n"},
        {{"--device-id", std::to_string(kFirstId + 1)}, 0, "Tag (tag): DO 2\n"},
        {{"--device-id", std::to_string(kFirstId + 1), "--poll", "2"}, 0, "Tag (tag): DO 2\n"},
        {{"--device-id", std::to_string(kFirstId + 1), "--poll", "3"}, 1,
         "ddhost: no device found with device id 662317 at polling address 3\n"},
        {{"--device-id", "5"}, 1, "ddhost: no device found with device id 5\n"},
        {{"--device-id", "16777216"}, 2, "ddhost: --device-id takes a device id from 0 to 16777215, not '16777216'\n"},
        {{"--device-id", "1", "--addresses", "3-1"}, 2,
         "ddhost: --addresses takes polling addresses FIRST-LAST from 0 to 63, not '3-1'\n"},
    };
    for (const auto& pick : picks) {
        std::vector<std::string> args = {"read", "tag", "--device", device};
        // --addresses 1-3 is added unless the case gives its own. The reversed '3-1' case
        // therefore stands alone and must be rejected before any device is looked for.
        if (std::find(pick.choice.begin(), pick.choice.end(), "--addresses") == pick.choice.end())
            args.insert(args.end(), {"--addresses", "1-3"});
        args.insert(args.end(), pick.choice.begin(), pick.choice.end());
        // The trace names only the last argument, and two picks both end in "3". A failure is
        // located by the argument and the expected text together.
        SCOPED_TRACE(args.back());
        r = ddhost(args);
        EXPECT_EQ(r.status, pick.status) << r.err;
        EXPECT_EQ(pick.status == 0 ? r.out : r.err, pick.said);
    }
}

// Case one gives address 3 the tag of DO 1. Case two gives address 2 the id of DO 1. Both commands
// must fail with the same message, including the read by id 662318, even though that id belongs
// only to DO 3.
TEST(Multidrop, ADeviceIdOrTagOnTheLineTwiceIsNamed) {
    if (!testing_support::pseudoTerminals()) GTEST_SKIP() << "no pseudo-terminal here";
    const struct {
        std::map<int, std::string> files;
        std::string said;
    } cases[] = {
        {{{3, R"({"values": {"tag": "DO 1"}})"}},
         "ddhost: tag 'DO 1' is on the line twice: polling address 1 (device id 662316) and polling address 3 "
         "(device id 662318)\n"},
        // Both answer a long frame to that id: their replies collide, so neither tells its tag.
        {{{2, R"({"values": {"device_id": 662316}})"}},
         "ddhost: device id 662316 is on the line twice: polling address 1 and polling address 2\n"},
    };
    for (const auto& c : cases) {
        ThreeOnALine line(c.files);
        const auto device = line.device();
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"connect", "--scan", "1-3"},
              std::vector<std::string>{"read", "tag", "--device-id", "662318", "--addresses", "1-3"}}) {
            // --device is appended after the command's own arguments, so the case table can leave
            // it out.
            auto full = args;
            full.insert(full.end(), {"--device", device});
            const auto r = ddhost(full);
            EXPECT_EQ(r.status, 1) << r.out;
            EXPECT_EQ(r.err, c.said);
        }
    }
}

TEST(Multidrop, UploadAllWritesEachDeviceAndGoesOnPastOneThatFails) {
    if (!testing_support::pseudoTerminals()) GTEST_SKIP() << "no pseudo-terminal here";
    ThreeOnALine line;
    Folder plant;
    // DO 2's file cannot be written: a folder is in its place.
    fs::create_directory(plant.path / "DO 2-662317.json");
    const auto r = ddhost({"upload", "--all", "--device", line.device(), "--addresses", "1-3", "--out",
                           plant.path.string()});
    // Status 1 reports that one device failed, yet the loop below checks that the devices on
    // either side of it were still written.
    EXPECT_EQ(r.status, 1) << r.err;
    for (const int number : {1, 3}) {
        // For example, number 3 gives 0x0A1B2C + 2, which is the 662318 in DO 3's file name and
        // log line.
        const auto id = kFirstId + number - 1;
        const auto file = plant.path / ("DO " + std::to_string(number) + "-" + std::to_string(id) + ".json");
        std::ifstream in(file);
        ASSERT_TRUE(in.good()) << file;
        const auto json = nlohmann::json::parse(in);
        EXPECT_EQ(json["link"]["polling_address"], number);
        EXPECT_EQ(json["identity"]["device_id"], id) << json["identity"].dump();
        EXPECT_EQ(json["values"]["tag"], "DO " + std::to_string(number));
        // get<bool> throws when "complete" is missing or is not a boolean, so the flag must be
        // present and true.
        EXPECT_TRUE(json["complete"].get<bool>());
    }
    EXPECT_NE(r.out.find("DO 1 (polling address 1, device id 662316): wrote "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("DO 3 (polling address 3, device id 662318): wrote "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Uploaded 2 of 3 devices into "), std::string::npos) << r.out;
    // The error must start the first line of stderr. Its tail comes from the system's "Is a
    // directory" error, and the newline count below allows this one line and no other.
    EXPECT_EQ(r.err.rfind("ddhost: DO 2 (polling address 2, device id 662317): cannot write configuration '", 0), 0u)
        << r.err;
    EXPECT_NE(r.err.find("': Is a directory\n"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

// The devices' uploads share one history: each is recorded with its tag, and
// a history that cannot be used is warned about once, not once a device.
TEST(Multidrop, UploadAllKeepsEveryDeviceInOneHistory) {
    if (!testing_support::pseudoTerminals()) GTEST_SKIP() << "no pseudo-terminal here";
    ThreeOnALine line;
    Folder plant;
    // The store is given as sqlite: plus a file path inside the plant folder, and the same string
    // is passed to upload and to history.
    const auto store = "sqlite:" + (plant.path / "history.db").string();
    auto r = ddhost({"upload", "--all", "--device", line.device(), "--addresses", "1-3", "--out", plant.path.string(),
                     "--store", store});
    EXPECT_EQ(r.status, 0) << r.err;
    r = ddhost({"history", "--kind", "upload", "--csv", "--store", store});
    EXPECT_EQ(r.status, 0) << r.err;
    // Each upload row must hold, between commas, the kind, the device id and the tag, e.g.
    // ",upload,662317,DO 2,".
    for (const int number : {1, 2, 3})
        EXPECT_NE(r.out.find(",upload," + std::to_string(kFirstId + number - 1) + ",DO " + std::to_string(number) + ","),
                  std::string::npos)
            << r.out;
    EXPECT_EQ(ddhost({"history", "verify", "--store", store}).status, 0);

    // A plain text file under a .db name cannot be used as a database. The upload must still
    // succeed for every device, with exactly one warning line for the whole run.
    std::ofstream(plant.path / "text.db") << "no database\n";
    r = ddhost({"upload", "--all", "--device", line.device(), "--addresses", "1-3", "--out", plant.path.string(),
                "--store", "sqlite:" + (plant.path / "text.db").string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.rfind("ddhost: warning: cannot use the history: ", 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

TEST(Multidrop, MonitorAllShowsEveryDevicesPrimaryValueAndStatus) {
    if (!testing_support::pseudoTerminals()) GTEST_SKIP() << "no pseudo-terminal here";
    ThreeOnALine line;
    // --count 2 over three devices should give six samples.
    const auto r = ddhost({"monitor", "--all", "--count", "2", "--device", line.device(), "--addresses", "1-3"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::regex sample(
        "[0-9T:Z-]+  DO ([123]) \\(polling address ([123])\\): Meas\\.value [0-9.]+ mg/l  status .+");
    const auto lines = linesOf(r.out, "");
    // The index check below expects the samples in rounds: DO 1, 2, 3, then DO 1, 2, 3 again.
    ASSERT_EQ(lines.size(), 6u) << r.out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::smatch match;
        // The regex must match the whole line: a timestamp, the tag's number, the polling address,
        // a reading in mg/l and a status.
        ASSERT_TRUE(std::regex_match(lines[i], match, sample)) << lines[i];
        EXPECT_EQ(match[1], std::to_string(i % 3 + 1));
        // Each device's tag number equals its polling address, so a sample printed under the wrong
        // device's address fails here.
        EXPECT_EQ(match[1], match[2]);
    }
}

// This test runs without a pseudo-terminal check, because both cases expect the command to be
// refused with status 2.
TEST(Multidrop, SimRefusesMoreDevicesThanALineHolds) {
    Folder folder;
    const auto file = (folder.path / "device.json").string();
    // The file exists but is not a folder. That is what makes the second case's --state refused.
    std::ofstream(file) << "{}";
    const struct {
        std::vector<std::string> args;
        std::string said;
    } cases[] = {
        {{"sim", "--pty", "--devices", "16"},
         "ddhost: sim --pty --devices takes 1 to 15 devices: one line has polling addresses 1 to 15\n"},
        {{"sim", "--pty", "--devices", "2", "--state", file},
         "ddhost: sim --devices keeps the devices' files in a folder: --state '" + file + "' is no folder\n"},
    };
    for (const auto& c : cases) {
        const auto r = ddhost(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, c.said);
    }
}

} // namespace

namespace {

// With as many jobs as lines, no line has two devices at work: the jobs
// spread over the lines, however the devices are ordered.
TEST(ParallelDevices, EachLineWorksOneDeviceAtATime) {
    std::vector<wb::FoundDevice> found;
    for (std::size_t line = 0; line < 3; ++line)
        for (std::uint8_t address = 1; address <= 4; ++address) {
            wb::FoundDevice device;
            device.line = line;
            device.pollingAddress = address;
            found.push_back(device);
        }
    std::mutex mutex;
    std::map<std::size_t, int> atWork, most;
    std::vector<int> worked(found.size(), 0);
    // Three jobs run the first callable once per device index. The second callable does nothing
    // here.
    ddhost::forEachDevice(
        found, 3,
        [&](std::size_t index) {
            const auto line = found[index].line;
            {
                std::lock_guard lock(mutex);
                // atWork counts the running jobs on each line, and most keeps the highest count
                // seen. Both are updated under the lock, so the peak is exact.
                most[line] = std::max(most[line], ++atWork[line]);
                ++worked[index];
            }
            // The sleep keeps the job busy outside the lock, so a second job on the same line
            // would overlap it and push most above 1.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            std::lock_guard lock(mutex);
            --atWork[line];
        },
        [] {});
    // Every device must be worked exactly once, none skipped and none twice.
    EXPECT_EQ(worked, std::vector<int>(found.size(), 1));
    for (const auto& [line, count] : most) EXPECT_EQ(count, 1) << "line " << line;
}

// By default two devices of each line work at once, so that a line never
// waits for the host between transactions; never more than there are devices.
TEST(ParallelDevices, JobsAreTwoALineUnlessAsked) {
    // A group that reports seven lines. Its scan and open only satisfy the interface and are not
    // used by this test.
    struct Lines final : wb::DeviceGroup {
        std::size_t lines() const override { return 7; }
        std::vector<wb::FoundDevice> scan(const wb::ScanHooks&) override { return {}; }
        std::unique_ptr<wb::Device> open(const wb::FoundDevice&) override { return nullptr; }
    } group;
    const struct {
        int asked;
        std::size_t devices, jobs;
    } cases[] = {{0, 100, 14}, {0, 9, 9}, {3, 100, 3}, {50, 20, 20}, {0, 0, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(ddhost::jobsFor(c.asked, group, c.devices), c.jobs) << c.asked << " asked, " << c.devices << " devices";
}

} // namespace
