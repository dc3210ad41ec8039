// What ddhost keeps of its device work in the history, and the commands that
// read it back: against the simulated transmitter, in process and as
// separate processes.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "common/access_codes.h"
#include "ddhost_process.h"
#include "served_transmitter.h"
#include "store/history_store.h"
#include "store_backends.h"
#include "support.h"
#include "temporary_files.h"

namespace {

using nlohmann::json;
using testing_support::ddhost;
using testing_support::DdhostProcess;
using testing_support::DdhostResult;
using testing_support::ServedTransmitter;
using testing_support::temporary;
using testing_support::Backend;
using testing_support::StoreUnderTest;
using testing_support::unlock;

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Where a code would stand as a value of JSON: after a colon, a comma or a
// bracket, before a comma or a closing bracket.
bool holdsCode(const std::string& text, int code) {
    const std::regex value("[:,\\[]\\s*" + std::to_string(code) + "(\\.0)?\\s*[,\\]}]");
    return std::regex_search(text, value);
}

ServedTransmitter::Setup unlocked() {
    ServedTransmitter::Setup setup;
    setup.unlocked = true;
    return setup;
}

// The commands and what they leave, against a history of the test's own.
struct History : testing::Test {
    std::string spec;

    DdhostResult run(std::vector<std::string> args) const {
        args.insert(args.end(), {"--store", spec});
        return ddhost(args);
    }
    // The listing as JSON, newest first.
    json listed(std::vector<std::string> filters = {}) const {
        filters.insert(filters.begin(), {"history", "--json"});
        const auto r = run(filters);
        EXPECT_EQ(r.status, 0) << r.err;
        return r.status == 0 ? json::parse(r.out) : json::array();
    }
    std::vector<std::string> kinds(const json& records) const {
        std::vector<std::string> names;
        for (const auto& record : records) names.push_back(record["kind"]);
        return names;
    }
    // The store's own word on its chain.
    store::ChainCheck verified() const { return store::openStore(spec)->verify(); }
};

// A SQLite file of the test's own.
struct SqliteHistory : History {
    StoreUnderTest store{Backend::Sqlite};
    std::string path = store.file();
    SqliteHistory() {
        spec = store.spec();
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    }
};

// Each backend in turn: SQLite, and PostgreSQL where the suite has a server.
struct EachStore : History, testing::WithParamInterface<Backend> {
    std::optional<StoreUnderTest> store;
    void SetUp() override {
        SKIP_WITHOUT_POSTGRES(GetParam());
        store.emplace(GetParam());
        spec = store->spec();
    }
    // Everything the store holds, as its files hold it or as it gives it back.
    std::string everythingStored() const {
        if (GetParam() == Backend::Sqlite) return fileText(store->file()) + fileText(store->file() + "-wal");
        std::string all;
        for (const auto& record : store::openStore(spec)->records({})) all += record.content.dump() + "\n";
        return all;
    }
};

INSTANTIATE_TEST_SUITE_P(Backends, EachStore, testing::Values(Backend::Sqlite, Backend::Postgres),
                         testing_support::backendName);

TEST_P(EachStore, EveryDeviceOperationIsKeptWithWhoWhereAndWhen) {
    const auto file = temporary(testing_support::backendName({GetParam(), 0}) + "-history-upload.json");
    const auto script = temporary(testing_support::backendName({GetParam(), 0}) + "-history-unlock.json");
    std::ofstream(script) << R"({"answers": [{"value": )" << dd::accessCodes().unlock << "}]}";
    ASSERT_EQ(run({"connect"}).status, 0);
    ASSERT_EQ(run({"upload", "--out", file}).status, 0);
    auto r = run({"write", unlock(), "manu_salinity=2.5"});
    ASSERT_EQ(r.status, 0) << r.err;
    r = run({"run", "meth_access_device", "--device", "sim", "--script", script});
    ASSERT_EQ(r.status, 0) << r.out << r.err;

    const auto records = listed();
    ASSERT_EQ(kinds(records), (std::vector<std::string>{"run", "write", "write", "upload", "connect"}));
    const auto& run = records[0];
    const auto& salinity = records[1];
    const auto& code = records[2];
    const auto& upload = records[3];
    const auto& connect = records[4];

    const auto origin = store::localOrigin();
    const std::regex utcMilliseconds(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)");
    for (const auto& record : records) {
        EXPECT_EQ(record["user"], origin.user);
        EXPECT_EQ(record["host"], origin.host);
        EXPECT_EQ(record["link"], "sim");
        EXPECT_FALSE(record["version"].get<std::string>().empty());
        EXPECT_TRUE(std::regex_match(record["time"].get<std::string>(), utcMilliseconds)) << record["time"];
        EXPECT_EQ(record["device"]["device_id"], connect["device"]["device_id"]);
        EXPECT_EQ(record["device"]["tag"], "DO 1");
    }
    EXPECT_EQ(connect["content"]["identity"]["device_type"], 195);
    EXPECT_TRUE(connect["content"]["additional_status"].size() > 0);

    // The upload holds the configuration as its file does.
    const auto uploaded = json::parse(fileText(file));
    EXPECT_EQ(upload["content"]["values"], uploaded["values"]);
    EXPECT_EQ(upload["content"]["identity"], uploaded["identity"]);

    EXPECT_EQ(salinity["content"]["label"], "Salinity");
    EXPECT_EQ(salinity["content"]["unit"], "%");
    EXPECT_EQ(salinity["content"]["old"], 0.0);
    EXPECT_EQ(salinity["content"]["new"], 2.5);
    EXPECT_EQ(salinity["outcome"]["content"]["outcome"], "written");
    EXPECT_EQ(salinity["outcome"]["content"]["response_code"], 0);
    EXPECT_EQ(salinity["outcome"]["content"]["read_back"], 2.5);
    EXPECT_EQ(code["content"]["new"], "***");
    EXPECT_EQ(code["outcome"]["content"]["read_back"], "***");

    EXPECT_EQ(run["content"]["method"], "meth_access_device");
    EXPECT_EQ(run["outcome"]["content"]["result"], "ended");
    EXPECT_FALSE(run["outcome"]["content"]["sends"].empty());
    for (const auto& send : run["outcome"]["content"]["sends"]) EXPECT_TRUE(send.contains("response_code")) << send;
    EXPECT_NE(run["outcome"]["content"]["answers"].dump().find("\"***\""), std::string::npos);

    // One line a record, with labels and units; outcomes in their writes' lines.
    r = ::testing_support::ddhost({"history", "--kind", "write", "--store", spec});
    const auto lines = linesOf(r.out);
    ASSERT_EQ(lines.size(), 2u) << r.out;
    EXPECT_NE(lines[0].find("  write  DO 1 (id "), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("Salinity (manu_salinity): 0.0 % -> 2.5 %: written, read back 2.5 %"), std::string::npos)
        << lines[0];

    EXPECT_TRUE(verified().intact());
    // The last word: no access code anywhere in the store's files.
    const auto stored = everythingStored();
    EXPECT_FALSE(holdsCode(stored, dd::accessCodes().unlock));
    EXPECT_FALSE(holdsCode(stored, dd::accessCodes().lock));
}

TEST_F(SqliteHistory, ListingsNarrowByDeviceTagTimeAndKind) {
    ASSERT_EQ(run({"connect"}).status, 0);
    ASSERT_EQ(run({"upload", "--out", temporary("narrow.json")}).status, 0);
    const auto all = listed();
    ASSERT_EQ(all.size(), 2u);
    const auto id = std::to_string(all[0]["device"]["device_id"].get<std::uint32_t>());
    const auto uploadNumber = all[0]["number"].get<std::int64_t>();

    EXPECT_EQ(listed({"--device", id}).size(), 2u);
    EXPECT_EQ(listed({"--device", "12345"}).size(), 0u);
    EXPECT_EQ(listed({"--tag", "DO 1"}).size(), 2u);
    EXPECT_EQ(listed({"--tag", "TANK 9"}).size(), 0u);
    EXPECT_EQ(kinds(listed({"--kind", "connect"})), std::vector<std::string>{"connect"});
    EXPECT_EQ(listed({"--kind", "connect,upload"}).size(), 2u);
    EXPECT_EQ(listed({"--since", "2999-01-01"}).size(), 0u);
    EXPECT_EQ(listed({"--until", all[1]["time"]}).front()["kind"], "connect");

    auto r = run({"history", "--csv"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = linesOf(r.out);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "number,time,kind,device_id,tag,user,host,version,link,summary");
    EXPECT_EQ(lines[1].rfind(std::to_string(uploadNumber) + ",", 0), 0u) << lines[1];

    r = run({"history", "show", std::to_string(uploadNumber)});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Record " + std::to_string(uploadNumber) + ": upload\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"manu_salinity\": 0.0"), std::string::npos) << r.out;

    r = run({"devices"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("DO 1 (id " + id + ")"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("last upload @" + std::to_string(uploadNumber)), std::string::npos) << r.out;

    const struct {
        std::vector<std::string> args;
        std::string error;
    } refused[] = {
        {{"history", "--kind", "reset"}, "ddhost: --kind takes upload, write, download, run, connect or outcome, not 'reset'\n"},
        {{"history", "--since", "yesterday"},
         "ddhost: --since takes a UTC time such as 2026-12-13T15:04:05.123Z or a date 2026-12-13, not 'yesterday'\n"},
        {{"history", "--device", "x1"}, "ddhost: --device takes a device id from 0 to 16777215, not 'x1'\n"},
        {{"history", "show", "999"}, "ddhost: the history holds no record 999\n"},
    };
    for (const auto& c : refused) {
        r = run(c.args);
        EXPECT_EQ(r.status, 2) << c.args[1];
        EXPECT_EQ(r.err, c.error);
    }
}

// A past upload stands wherever a configuration file does.
TEST_F(SqliteHistory, PastUploadsAreComparedShownAndRestored) {
    ASSERT_EQ(run({"connect"}).status, 0);
    const auto file = temporary("past.json");
    ASSERT_EQ(run({"upload", "--out", file}).status, 0);
    const auto records = listed();
    const auto upload = "@" + std::to_string(records[0]["number"].get<std::int64_t>());
    const auto connect = "@" + std::to_string(records[1]["number"].get<std::int64_t>());
    ASSERT_EQ(run({"write", unlock(), "manu_salinity=2.5"}).status, 0);

    auto r = run({"diff", upload});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.out.find("--- " + upload + " ("), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Salinity (manu_salinity): 0.0 % -> 2.5 %\n"), std::string::npos) << r.out;
    EXPECT_EQ(run({"diff", upload, upload}).status, 0);

    r = run({"menu", "group_setup1_menu", "--from", upload});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, run({"menu", "group_setup1_menu", "--from", file}).out);

    r = run({"download", upload, "--dry-run"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Would write 1 variable:\n  Salinity (manu_salinity): 2.5 % -> 0.0 %\n"), std::string::npos)
        << r.out;
    r = run({"download", upload});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(run({"diff", upload}).status, 0) << "the device holds the upload's values again";
    const auto downloads = listed({"--kind", "download"});
    ASSERT_EQ(downloads.size(), 1u);
    EXPECT_EQ(downloads[0]["content"]["variable"], "manu_salinity");
    EXPECT_EQ(downloads[0]["content"]["new"], 0.0);

    const struct {
        std::string argument, error;
    } refused[] = {
        {"@999", "ddhost: @999: the history holds no record 999\n"},
        {connect, "ddhost: " + connect + ": record " + connect.substr(1) + " is a connect, not an upload\n"},
        {"@x", "ddhost: '@x' names no record: @N takes a record number from 1\n"},
    };
    for (const auto& c : refused) {
        r = run({"diff", c.argument});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, c.error);
    }
}

// A store that cannot take the record keeps a changing command from the
// device; a reading command goes on with a warning.
TEST_F(SqliteHistory, AnUnusableStoreRefusesChangesBeforeAnythingReachesTheDevice) {
    std::ofstream(path) << "this is no database, only text that looks nothing like one\n";
    ServedTransmitter served(unlocked());
    auto r = run({"write", "manu_salinity=2.5", "--device", served.device()});
    EXPECT_EQ(r.status, 1);
    ASSERT_EQ(linesOf(r.err).size(), 1u) << r.err;
    EXPECT_EQ(r.err.rfind("ddhost: cannot use the history: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("; nothing was sent to the device (--no-history works without it)\n"), std::string::npos);
    r = run({"download", temporary("none.json"), "--device", served.device()});
    EXPECT_NE(r.status, 0);
    r = run({"run", "meth_access_device", "--device", served.device()});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(served.commandsHeard().empty());

    r = run({"connect", "--device", served.device()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.rfind("ddhost: warning: cannot use the history: ", 0), 0u) << r.err;
    EXPECT_EQ(linesOf(r.err).size(), 1u) << r.err;

    r = run({"write", "manu_salinity=2.5", "--device", served.device(), "--no-history"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(served.stoppedState().values.at("manu_salinity"), host::Variant(2.5));

    r = ddhost({"write", "manu_salinity=1", "--store", "mysql://plant"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "ddhost: unknown history store \"mysql://plant\": give sqlite:PATH or postgresql://...\n");
}

// ddhost killed while it works: what it committed stays, the chain holds,
// and a write whose reply never came reads as such.
TEST_P(EachStore, AKilledDownloadLeavesItsWriteWithOutcomeUnknown) {
    if (!testing_support::pseudoTerminals()) GTEST_SKIP() << "no pseudo-terminals here";
    ServedTransmitter::Setup setup;
    std::atomic<pid_t> victim{0};
    std::atomic<bool> killed{false};
    const auto specOfTest = spec;
    // The first write the history knows of as attempted goes no further.
    setup.heard = [&](std::uint8_t command) {
        if (command != 145 || killed || victim == 0) return;
        store::Query downloads;
        downloads.kinds = {store::RecordKind::Download};
        if (store::openStore(specOfTest)->records(downloads).empty()) return;
        kill(victim, SIGKILL);
        killed = true;
    };
    ServedTransmitter served(setup);
    const auto file = temporary(testing_support::backendName({GetParam(), 0}) + "-killed.json");
    ASSERT_EQ(run({"upload", "--out", file, "--device", served.device()}).status, 0);
    ASSERT_EQ(run({"write", unlock(), "manu_salinity=2.5", "--device", served.device()}).status, 0);

    DdhostProcess download({"download", file, "--device", served.device(), "--store", spec});
    victim = download.pid();
    EXPECT_EQ(download.exitCode(), -1);
    ASSERT_TRUE(killed);

    EXPECT_TRUE(verified().intact()) << verified().message;
    const auto interrupted = listed({"--kind", "download"});
    ASSERT_EQ(interrupted.size(), 1u);
    EXPECT_TRUE(interrupted[0]["outcome"].is_null());
    const auto r = run({"history", "--kind", "download"});
    EXPECT_NE(r.out.find("Salinity (manu_salinity): 2.5 % -> 0.0 %: outcome unknown"), std::string::npos) << r.out;
    EXPECT_EQ(kinds(listed()), (std::vector<std::string>{"download", "write", "write", "upload"}));
}

TEST_P(EachStore, AKilledUploadLeavesTheStoreReadableAndItsChainWhole) {
    if (!testing_support::pseudoTerminals()) GTEST_SKIP() << "no pseudo-terminals here";
    ServedTransmitter::Setup setup;
    std::atomic<pid_t> victim{0};
    std::atomic<int> heard{0};
    setup.heard = [&](std::uint8_t) {
        if (++heard == 20 && victim != 0) kill(victim, SIGKILL);
    };
    ServedTransmitter served(setup);
    ASSERT_EQ(run({"connect", "--device", served.device()}).status, 0);
    heard = 0;
    DdhostProcess upload({"upload", "--out", temporary(testing_support::backendName({GetParam(), 0}) + "-never.json"), "--device", served.device(), "--store", spec});
    victim = upload.pid();
    EXPECT_EQ(upload.exitCode(), -1);

    EXPECT_TRUE(verified().intact()) << verified().message;
    EXPECT_EQ(kinds(listed()), std::vector<std::string>{"connect"});
    ASSERT_EQ(run({"connect", "--device", served.device()}).status, 0) << "the store takes records again";
    EXPECT_EQ(listed().size(), 2u);
}

// Eight ddhost processes writing at once, each to its own transmitter, into
// one store: every attempt and every outcome is there, in one chain.
TEST_P(EachStore, EightProcessesRecordingAtOnceLoseNothing) {
    if (!testing_support::pseudoTerminals()) GTEST_SKIP() << "no pseudo-terminals here";
    constexpr int kProcesses = 8;
    ASSERT_EQ(run({"history"}).status, 0); // the store made before the crowd comes
    std::vector<std::unique_ptr<ServedTransmitter>> transmitters;
    std::vector<std::unique_ptr<DdhostProcess>> writers;
    for (int i = 0; i < kProcesses; ++i)
        transmitters.push_back(std::make_unique<ServedTransmitter>(unlocked()));
    for (int i = 0; i < kProcesses; ++i)
        writers.push_back(std::make_unique<DdhostProcess>(std::vector<std::string>{
            "write", "manu_salinity=" + std::to_string(i % 4), "manu_temperature_offset=1.5", "--device",
            transmitters[i]->device(), "--store", spec}));
    for (auto& writer : writers) EXPECT_EQ(writer->exitCode(), 0);

    const auto writes = listed({"--kind", "write"});
    EXPECT_EQ(writes.size(), 2u * kProcesses);
    for (const auto& write : writes) EXPECT_EQ(write["outcome"]["content"]["outcome"], "written") << write;
    EXPECT_EQ(listed({"--kind", "outcome"}).size(), 2u * kProcesses);
    const auto check = verified();
    EXPECT_TRUE(check.intact()) << check.message;
    EXPECT_EQ(check.records, 4 * kProcesses);
}

} // namespace
