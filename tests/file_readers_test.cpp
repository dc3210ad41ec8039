// The configuration and device-file readers: every member checked for its
// type, what they do not know refused, and only a bounded regular file read.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "sim/device_file.h"
#include "sim_support.h"
#include "support.h"
#include "workbench/device_work/configuration.h"
#include "workbench/input_text.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ddhost;
using testing_support::simOptions;
using Json = nlohmann::json;

// A file of the test's own, gone at the end.
struct TemporaryFile {
    // Named from the running test's name plus the given name, so each test uses its own path in
    // the temp directory.
    fs::path path;
    explicit TemporaryFile(const std::string& name)
        : path(fs::temp_directory_path() /
               (std::string("file_readers_") + testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                name)) {
        // remove_all also clears a leftover directory or FIFO of the same name from an earlier
        // run.
        fs::remove_all(path);
    }
    ~TemporaryFile() { fs::remove_all(path); }
    // Truncates on each call, and returns a reference to the path that stays valid while this
    // object lives.
    const std::string& write(const std::string& text) {
        std::ofstream(path, std::ios::trunc) << text;
        return path.native();
    }
    std::string name() const { return path.string(); }
};

// A configuration as an upload writes it.
Json validConfiguration() {
    // Built in memory and serialised with configurationText, so every case starts from the
    // writer's own output.
    wb::Configuration configuration;
    configuration.time = "2026-03-01T08:00:00Z";
    configuration.link = "pty:/dev/pts/3";
    configuration.pollingAddress = 0;
    configuration.values = {{"manu_mode", 1}, {"manu_salinity", 2.5}, {"tag", "DO 1"}};
    configuration.notApplicable = {"manu_hold_time"};
    configuration.unavailable = {{"manu_relay_PID_Kp", "not answered"}};
    configuration.figures = {3, 1, 30, 40, std::chrono::microseconds(500'000)};
    return Json::parse(wb::configurationText(configuration));
}

Json validDeviceFile() {
    return Json::parse(R"({"format": "dd-sim/1", "values": {"manu_mode": 1, "tag": "DO 1"},
                           "process": {"saturation": 95.0, "temperature": 25.0},
                           "configuration_changed": false, "fixed_current": null})");
}

// What the user sees when ddhost compares a configuration file with itself.
std::string configurationRefusal(const std::string& path) {
    // Comparing a file with itself has ddhost read it. A refusal must give status 2, no stdout and
    // one stderr line. The "ddhost: " prefix (8 characters) and the newline are cut, leaving
    // "path: message".
    const auto result = ddhost({"diff", path, path});
    EXPECT_EQ(result.status, 2) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    std::string line = result.err;
    if (line.starts_with("ddhost: ")) line.erase(0, 8);
    if (line.ends_with('\n')) line.pop_back();
    return line;
}

std::string deviceFileRefusal(const std::string& path) {
    // Snapshots the simulator's values so a refused load can be shown to change none of them.
    sim::Simulator device(simOptions());
    const auto before = device.state().values;
    try {
        sim::loadDeviceFile(device, path);
    } catch (const std::invalid_argument& e) {
        EXPECT_EQ(device.state().values, before) << "a refused file changes nothing";
        return e.what();
    }
    // Reached only when loading did not throw; the test then fails and an empty message is
    // returned.
    ADD_FAILURE() << "accepted";
    return {};
}

// A member set to a value, by its JSON pointer; or, with no pointer, the
// text edited: the first `from` replaced by `to`.
struct Change {
    const char* pointer;
    // kGone here means the member is removed rather than set.
    Json value;
    // With no pointer, the text is edited instead of the JSON. This allows what a JSON value
    // cannot hold: duplicate keys, out-of-range numbers and deep nesting.
    const char* from;
    const char* to;
    const char* error; // what the message says after the file's name
};

std::string changed(Json json, const Change& c) {
    if (c.pointer) {
        // substr(1) drops the leading '/', so removal works only for top-level keys such as
        // "/values".
        if (c.value.is_discarded()) json.erase(std::string(c.pointer).substr(1));
        else json[Json::json_pointer(c.pointer)] = c.value;
        return json.dump(2);
    }
    std::string text = json.dump(2);
    const auto at = text.find(c.from);
    EXPECT_NE(at, std::string::npos) << c.from;
    // Only the first occurrence of from is replaced in the two-space-indented dump. If it is
    // absent, the test fails and the text is returned unchanged.
    return at == std::string::npos ? text : text.replace(at, std::string(c.from).size(), c.to);
}

// A discarded value, which a parsed document never holds, used as the "remove" marker.
const Json kGone = Json(Json::value_t::discarded);

TEST(FileReaders, AConfigurationIsReadWholeAsWritten) {
    TemporaryFile file("valid.json");
    wb::Workbench bench;
    // All variables are declared first so that the reader can check names against them.
    bench.declareAll();
    const auto read = wb::readConfiguration(bench, file.write(validConfiguration().dump(2)));
    EXPECT_EQ(read.time, "2026-03-01T08:00:00Z");
    EXPECT_EQ(read.link, "pty:/dev/pts/3");
    EXPECT_EQ(read.values.size(), 3u);
    EXPECT_EQ(read.notApplicable, std::vector<std::string>{"manu_hold_time"});
    ASSERT_EQ(read.unavailable.size(), 1u);
    EXPECT_EQ(read.unavailable[0].second, "not answered");
    EXPECT_EQ(read.figures.transactions, 3u);
    EXPECT_EQ(read.figures.linkTime, std::chrono::microseconds(500'000));
    // Comparing the valid file with itself succeeds with status 0.
    const auto same = ddhost({"diff", file.name(), file.name()});
    EXPECT_EQ(same.status, 0) << same.err;
}

TEST(FileReaders, AConfigurationRefusesEachMemberOfAnotherTypeOrUnknown) {
    const Change changes[] = {
        // Every member of another type.
        {"/format", 1, nullptr, nullptr, "format: must be a text"},
        {"/description", "DDCKQM", nullptr, nullptr, "description: must be an object"},
        {"/description/library", 5, nullptr, nullptr, "description.library: must be a text"},
        {"/description/device", true, nullptr, nullptr, "description.device: must be a text"},
        {"/time", 5, nullptr, nullptr, "time: must be a text"},
        {"/link", "sim", nullptr, nullptr, "link: must be an object"},
        {"/link/device", 3, nullptr, nullptr, "link.device: must be a text"},
        {"/link/polling_address", "0", nullptr, nullptr, "link.polling_address: must be an integer"},
        {"/link/polling_address", 64, nullptr, nullptr, "link.polling_address: must be a polling address from 0 to 63"},
        {"/identity", Json::array(), nullptr, nullptr, "identity: must be an object"},
        {"/values", nullptr, nullptr, nullptr, "values: must be an object"},
        {"/values/manu_mode", true, nullptr, nullptr, "values.manu_mode: a value must be a number, a text or null"},
        {"/values/manu_mode", 2.5, nullptr, nullptr, "values.manu_mode: takes a whole number from 0 to 255"},
        {"/values/tag", 7, nullptr, nullptr,
         "values.tag: takes a text of at most 8 characters from the packed set (space to '_', letters in either case)"},
        {"/not_applicable", "manu_hold_time", nullptr, nullptr, "not_applicable: must be a list"},
        {"/not_applicable/0", 5, nullptr, nullptr, "not_applicable[0]: must be a variable's name"},
        {"/unavailable", Json::array(), nullptr, nullptr, "unavailable: must be an object"},
        {"/unavailable/manu_mode", 1, nullptr, nullptr, "unavailable.manu_mode: must be a text"},
        {"/figures/transactions", -1, nullptr, nullptr, "figures.transactions: must be a whole number from 0"},
        {"/figures/link_time_ms", "0.5", nullptr, nullptr, "figures.link_time_ms: must be a number"},
        {nullptr, nullptr, "\"manu_mode\": 1", "\"manu_mode\": 1e400", "not JSON: number overflow parsing '1e400'"},
        {nullptr, nullptr, "\"manu_mode\": 1", "\"manu_mode\": 1e-400", "not JSON: number underflow parsing '1e-400'"},
        // What it does not know, and what it must not hold.
        {"/extra", 1, nullptr, nullptr, "top level: unknown key \"extra\""},
        {"/link/speed", 1200, nullptr, nullptr, "link: unknown key \"speed\""},
        {"/figures/retries", 4, nullptr, nullptr, "figures.retries: must not exceed figures.transactions"},
        {"/complete", true, nullptr, nullptr, "complete: true, but unavailable names values"},
        {"/values/no_such", 1, nullptr, nullptr, "values.no_such: unknown variable 'no_such'"},
        {"/not_applicable/0", "no_such", nullptr, nullptr, "not_applicable[0]: unknown variable 'no_such'"},
        {"/identity/manu_alarm_enable_code", 22, nullptr, nullptr,
         "identity.manu_alarm_enable_code: a configuration never holds the access code"},
        {"/values/manu_alarm_enable_code", 22, nullptr, nullptr,
         "values.manu_alarm_enable_code: a configuration never holds the access code"},
        {"/identity/manu_mode", 1, nullptr, nullptr, "values.manu_mode: given under identity as well"},
        {"/values", kGone, nullptr, nullptr, "top level: \"values\" is missing"},
        {"/description/library", "OTHER", nullptr, nullptr, "a configuration of another device description"},
        {"/format", "dd-export/1", nullptr, nullptr, "not a configuration (format dd-configuration/1)"},
        // Keys given twice, nesting without end.
        {nullptr, nullptr, "{", "{\"time\": \"x\", ", "top level: the key \"time\" comes twice in one object"},
        {nullptr, nullptr, "\"manu_mode\": 1", "\"manu_mode\": 0, \"manu_mode\": 1",
         "values: the key \"manu_mode\" comes twice in one object"},
        {nullptr, nullptr, "\"manu_mode\": 1", "\"manu_mode\": [[[[[[[[1]]]]]]]]",
         "values.manu_mode[0][0][0][0][0][0]: nested deeper than 8 levels"},
    };
    // One file is reused for every case; write truncates it each time.
    TemporaryFile file("changed.json");
    for (const auto& c : changes) {
        SCOPED_TRACE(c.error);
        // Each change starts from a fresh valid configuration, so only that one fault is present.
        const auto path = file.write(changed(validConfiguration(), c));
        EXPECT_EQ(configurationRefusal(path), path + ": " + c.error);
    }
}

TEST(FileReaders, ADeviceFileRefusesEachMemberOfAnotherTypeOrUnknown) {
    const Change changes[] = {
        {"/format", 1, nullptr, nullptr, "format: must be a text"},
        {"/values", Json::array(), nullptr, nullptr, "values: must be an object"},
        {"/values/manu_mode", nullptr, nullptr, nullptr, "values.manu_mode: must be a number or a text"},
        {"/process", 95.0, nullptr, nullptr, "process: must be an object"},
        {"/process/temperature", "warm", nullptr, nullptr, "process.temperature: must be a number"},
        {"/configuration_changed", "no", nullptr, nullptr, "configuration_changed: must be true or false"},
        {"/fixed_current", "12", nullptr, nullptr, "fixed_current: must be a number or null"},
        {nullptr, nullptr, "\"manu_mode\": 1", "\"manu_mode\": 1e400", "not JSON: number overflow parsing '1e400'"},
        {"/process/pressure", 1013, nullptr, nullptr, "process: unknown key \"pressure\""},
        {"/identity", Json::object(), nullptr, nullptr, "top level: unknown key \"identity\""},
        {nullptr, nullptr, "\"manu_mode\": 1", "\"manu_mode\": 2, \"manu_mode\": 1",
         "values: the key \"manu_mode\" comes twice in one object"},
        {nullptr, nullptr, "\"temperature\": 25.0", "\"temperature\": 25.0, \"temperature\": 30.0",
         "process: the key \"temperature\" comes twice in one object"},
    };
    TemporaryFile file("changed.json");
    for (const auto& c : changes) {
        SCOPED_TRACE(c.error);
        const auto path = file.write(changed(validDeviceFile(), c));
        // The device file reader's message quotes the path with inQuotes, unlike the configuration
        // reader's.
        EXPECT_EQ(deviceFileRefusal(path), "device file " + wb::inQuotes(path) + ": " + c.error);
    }
    // The unchanged file loads and sets the tag.
    sim::Simulator device(simOptions());
    sim::loadDeviceFile(device, file.write(validDeviceFile().dump()));
    EXPECT_EQ(device.value("tag"), host::Variant("DO 1"));
}

// Nothing but a regular file of a bounded size is opened: a FIFO would block,
// a device never end, a large sparse file be read whole.
TEST(FileReaders, OnlyABoundedRegularFileIsRead) {
    struct Reader {
        const char* noun;
        std::size_t limit;
        std::function<std::string(const std::string&)> refusal;
    };
    const Reader readers[] = {
        {"configuration", wb::kMaxConfigurationBytes,
         configurationRefusal},
        {"device file", sim::kMaxDeviceFileBytes, deviceFileRefusal},
    };
    for (const auto& reader : readers) {
        SCOPED_TRACE(reader.noun);
        // Made anew for each reader, and removed at the end of each pass.
        TemporaryFile fifo("fifo"), folder("folder"), large("large.json");
        // mkfifo is POSIX; the FIFO must exist for the case below to mean anything.
        ASSERT_EQ(mkfifo(fifo.path.c_str(), 0600), 0);
        fs::create_directory(folder.path);
        large.write("{}");
        // Extends the file to one byte over the reader's limit.
        fs::resize_file(large.path, reader.limit + 1);
        const std::string named = std::string(reader.noun) + " ";
        // A FIFO, a character device and a directory are each refused as not regular. The
        // oversized file is refused by size. A missing path reports the operating system's error
        // text.
        const std::pair<std::string, std::string> cases[] = {
            {fifo.name(), named + wb::inQuotes(fifo.name()) + " is not a regular file"},
            {"/dev/zero", named + "'/dev/zero' is not a regular file"},
            {folder.name(), named + wb::inQuotes(folder.name()) + " is not a regular file"},
            {large.name(), named + wb::inQuotes(large.name()) + " is larger than 1 MiB"},
            {"/nonexistent/file.json", "cannot read " + named + "'/nonexistent/file.json': No such file or directory"},
        };
        for (const auto& [path, error] : cases) EXPECT_EQ(reader.refusal(path), error);
    }
}

} // namespace
