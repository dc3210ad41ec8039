#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "store/history_store.h"
#include "store_backends.h"
#include "support.h"

namespace {

using store::ChainCheck;
using store::RecordKind;
using testing_support::Backend;
using testing_support::StoreUnderTest;

// Taken before the suite's clean environment drops DD_ settings.
[[maybe_unused]] const std::string& postgresAtStart = testing_support::testPostgres();

store::TimePoint at(const char* text) { return *store::parseUtcText(text); }

store::NewRecord recordOf(RecordKind kind, std::uint32_t deviceId, const std::string& tag, const char* time,
                          nlohmann::json content = nlohmann::json::object()) {
    store::NewRecord record;
    record.kind = kind;
    record.time = at(time);
    record.origin = {"technician", "bench-3", "1.4.188", "sim"};
    record.device = store::DeviceIdentity{0x3e, 0xe1ab, deviceId, tag};
    record.content = std::move(content);
    return record;
}

std::vector<std::int64_t> numbersOf(const std::vector<store::Record>& records) {
    std::vector<std::int64_t> numbers;
    for (const auto& record : records) numbers.push_back(record.number);
    return numbers;
}

class HistoryStore : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        SKIP_WITHOUT_POSTGRES(GetParam());
        place_.emplace(GetParam());
    }
    const StoreUnderTest& place() const { return *place_; }
    std::unique_ptr<store::HistoryStore> open() const { return store::openStore(place_->spec()); }

    // Six records of two devices; the second device is renamed on its last.
    std::unique_ptr<store::HistoryStore> filled() const {
        auto history = open();
        history->append(recordOf(RecordKind::Connect, 11, "PUMP 7", "2026-03-01T08:00:00.000Z"));
        history->append(recordOf(RecordKind::Upload, 11, "PUMP 7", "2026-03-01T08:00:01.250Z", {{"tag", "PUMP 7"}}));
        history->append(recordOf(RecordKind::Connect, 22, "TANK 1", "2026-03-02T09:00:00.000Z"));
        history->append(recordOf(RecordKind::Write, 11, "PUMP 7", "2026-03-03T10:00:00.000Z",
                                 {{"variable", "manu_salinity"}, {"old", 0.0}, {"new", 2.5}}));
        auto outcome = recordOf(RecordKind::Outcome, 11, "PUMP 7", "2026-03-03T10:00:00.400Z", {{"response", 0}});
        outcome.refersTo = 4;
        history->append(outcome);
        history->append(recordOf(RecordKind::Upload, 22, "TANK 2", "2026-03-04T11:00:00.000Z", {{"tag", "TANK 2"}}));
        return history;
    }

    std::optional<StoreUnderTest> place_;
};

TEST_P(HistoryStore, KeepsWhatWasAppendedAndListsItNewestFirstByEveryFilter) {
    filled();
    auto history = open(); // a second opening finds everything
    const auto first = history->record(2);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->kind, RecordKind::Upload);
    EXPECT_EQ(store::utcText(first->time), "2026-03-01T08:00:01.250Z");
    EXPECT_EQ(first->origin.user, "technician");
    EXPECT_EQ(first->origin.link, "sim");
    ASSERT_TRUE(first->device);
    EXPECT_EQ(first->device->manufacturer, 0x3e);
    EXPECT_EQ(first->device->deviceType, 0xe1ab);
    EXPECT_EQ(first->content, (nlohmann::json{{"tag", "PUMP 7"}}));
    EXPECT_FALSE(history->record(7));

    const struct {
        store::Query query;
        std::vector<std::int64_t> numbers;
    } cases[] = {
        {{}, {6, 5, 4, 3, 2, 1}},
        {{.deviceId = 11}, {5, 4, 2, 1}},
        {{.tag = "TANK 2"}, {6}},
        {{.kinds = {RecordKind::Upload}}, {6, 2}},
        {{.kinds = {RecordKind::Write, RecordKind::Outcome}}, {5, 4}},
        {{.since = at("2026-03-02"), .until = at("2026-03-03T10:00:00.000Z")}, {4, 3}},
        {{.deviceId = 11, .limit = 2}, {5, 4}},
        {{.deviceId = 99}, {}},
    };
    for (const auto& each : cases) EXPECT_EQ(numbersOf(history->records(each.query)), each.numbers);

    const auto outcome = history->outcomeOf(4);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->number, 5);
    EXPECT_FALSE(history->outcomeOf(2)) << "an attempt without an outcome has none";

    const auto devices = history->devices();
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].device.deviceId, 11u);
    EXPECT_EQ(devices[0].lastUpload, 2);
    EXPECT_EQ(store::utcText(devices[0].lastSeen), "2026-03-03T10:00:00.400Z");
    EXPECT_EQ(devices[1].device.tag, "TANK 2") << "the latest tag";
    EXPECT_EQ(devices[1].lastUpload, 6);
    EXPECT_EQ(store::utcText(*devices[1].lastUploadTime), "2026-03-04T11:00:00.000Z");
}

TEST_P(HistoryStore, ChainsEveryRecordToTheOneBefore) {
    auto history = filled();
    const auto records = history->records({});
    for (std::size_t i = 0; i + 1 < records.size(); ++i) EXPECT_EQ(records[i].previousHash, records[i + 1].hash);
    EXPECT_EQ(records.back().previousHash, "");
    EXPECT_EQ(records.front().hash.size(), 64u);
    const auto check = history->verify();
    EXPECT_TRUE(check.intact()) << check.message;
    EXPECT_EQ(check.records, 6);
    EXPECT_EQ(check.message, "the chain of 6 records is intact");
    EXPECT_TRUE(open()->verify().intact()) << "an empty store too";
}

// Columns of a record copied into a forged one.
constexpr const char* kCopied = "kind, refers_to, time_ms, os_user, host_name, version, link, "
                                "manufacturer, device_type, device_id, tag";

TEST_P(HistoryStore, VerifyNamesTheFirstRecordChangedRemovedOrInserted) {
    const struct {
        const char* what;
        std::string sql;
        ChainCheck::Fault fault;
        std::int64_t first;
        const char* message;
    } cases[] = {
        {"a value edited",
         "UPDATE records SET content = "
         "'{\"new\":9.5,\"old\":0.0,\"variable\":\"manu_salinity\"}'"
         " WHERE number = 4",
         ChainCheck::Fault::Changed, 4, "record 4 was changed"},
        {"the user replaced", "UPDATE records SET os_user = 'someone' WHERE number = 2", ChainCheck::Fault::Changed, 2,
         "record 2 was changed"},
        {"a time moved", "UPDATE records SET time_ms = time_ms + 1 WHERE number = 6", ChainCheck::Fault::Changed, 6,
         "record 6 was changed"},
        {"one removed", "DELETE FROM records WHERE number = 3", ChainCheck::Fault::Removed, 3, "record 3 was removed"},
        {"the last removed", "DELETE FROM records WHERE number = 6", ChainCheck::Fault::Removed, 6,
         "record 6 was removed"},
        {"the last removed and the head set back",
         "DELETE FROM records WHERE number = 6; UPDATE chain_head SET number = 5", ChainCheck::Fault::Changed, 5,
         "record 5 was changed"},
        {"one removed and the rest renumbered",
         "DELETE FROM records WHERE number = 3; UPDATE records SET number = "
         "number + 100 WHERE number > 3;"
         " UPDATE records SET number = number - 101 WHERE number > 100; UPDATE "
         "chain_head SET number = 5",
         ChainCheck::Fault::Removed, 3,
         "a record before record 3 was removed or replaced: it does not follow "
         "record 2"},
        {"one added at the end",
         std::string("INSERT INTO records SELECT 7, ") + kCopied + ", '{}', hash, hash FROM records WHERE number = 6",
         ChainCheck::Fault::Inserted, 7, "record 7 was inserted"},
        {"one slipped in between",
         std::string("UPDATE records SET number = number + 100 WHERE number >= 3;"
                     " UPDATE records SET number = number - 99 WHERE number > 100;"
                     " INSERT INTO records SELECT 3, ") +
             kCopied +
             ", '{\"forged\":true}', hash, hash FROM records WHERE number = 2;"
             " UPDATE chain_head SET number = 7",
         ChainCheck::Fault::Inserted, 3, "record 3 was inserted"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        StoreUnderTest fresh(GetParam());
        auto history = store::openStore(fresh.spec());
        for (int i = 1; i <= 6; ++i)
            history->append(recordOf(i == 4 ? RecordKind::Write : RecordKind::Upload, 11, "PUMP 7",
                                     "2026-03-01T08:00:00.000Z",
                                     i == 4 ? nlohmann::json{{"variable", "manu_salinity"}, {"old", 0.0}, {"new", 2.5}}
                                            : nlohmann::json{{"n", i}}));
        ASSERT_TRUE(history->verify().intact());
        ASSERT_EQ(fresh.changeByHand(each.sql), 0) << each.sql;
        const auto check = store::openStore(fresh.spec())->verify();
        EXPECT_EQ(check.fault, each.fault) << check.message;
        EXPECT_EQ(check.firstBad, each.first);
        EXPECT_EQ(check.message, each.message);
    }
}

TEST_P(HistoryStore, EightProcessesAppendingAtOnceLoseNothingAndKeepOneChain) {
    constexpr int kWriters = 8, kEach = 20;
    open(); // created before the writers race to it
    std::vector<pid_t> writers;
    for (int writer = 0; writer < kWriters; ++writer) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int status = 0;
            try {
                auto history = open(); // each process its own connection
                for (int n = 0; n < kEach; ++n)
                    history->append(recordOf(RecordKind::Write, std::uint32_t(writer), "W", "2026-03-01T08:00:00.000Z",
                                             {{"writer", writer}, {"n", n}}));
            } catch (const std::exception& e) {
                std::fprintf(stderr, "writer %d: %s\n", writer, e.what());
                status = 1;
            }
            _exit(status);
        }
        writers.push_back(pid);
    }
    for (const pid_t pid : writers) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer failed";
    }
    auto history = open();
    const auto check = history->verify();
    EXPECT_TRUE(check.intact()) << check.message;
    EXPECT_EQ(check.records, kWriters * kEach);
    for (int writer = 0; writer < kWriters; ++writer) {
        const auto records = history->records({.deviceId = std::uint32_t(writer)});
        ASSERT_EQ(records.size(), std::size_t(kEach)) << "writer " << writer;
        for (int n = 0; n < kEach; ++n) EXPECT_EQ(records[std::size_t(kEach - 1 - n)].content["n"], n);
    }
}

TEST_P(HistoryStore, RefusesASchemaNewerThanItKnowsAndLeavesItAlone) {
    open();
    ASSERT_EQ(place().changeByHand("UPDATE schema_version SET version = 99"), 0);
    try {
        open();
        FAIL() << "a newer schema was opened";
    } catch (const store::StoreError& e) {
        EXPECT_EQ(std::string(e.what()), "the history store " + place().spec() +
                                             " has schema version 99, newer than this ddhost knows (1): "
                                             "use a newer ddhost");
    }
    ASSERT_EQ(place().changeByHand("UPDATE schema_version SET version = 1 WHERE version = 99"), 0)
        << "the version was left as it was";
    EXPECT_NO_THROW(open());
}

TEST_P(HistoryStore, VerifyCommandSaysTheChainIsIntactOrNamesTheFirstRecordBroken) {
    filled();
    const auto intact = testing_support::ddhost({"history", "verify", "--store", place().spec()});
    EXPECT_EQ(intact.status, 0) << intact.err;
    EXPECT_EQ(intact.out, place().spec() + ": the chain of 6 records is intact\n");

    ASSERT_EQ(place().changeByHand("UPDATE records SET tag = 'PUMP 8' WHERE number = 2"), 0);
    const auto broken = testing_support::ddhost({"history", "--store", place().spec(), "verify"});
    EXPECT_EQ(broken.status, 1);
    EXPECT_EQ(broken.out, place().spec() + ": record 2 was changed\n");
    const auto json = testing_support::ddhost({"history", "verify", "--json", "--store", place().spec()});
    EXPECT_EQ(json.status, 1);
    EXPECT_EQ(nlohmann::json::parse(json.out),
              (nlohmann::json{{"store", place().spec()}, {"intact", false}, {"records", 1}, {"fault", "changed"},
                              {"record", 2}, {"message", "record 2 was changed"}}));
}

INSTANTIATE_TEST_SUITE_P(Backends, HistoryStore, testing::Values(Backend::Sqlite, Backend::Postgres),
                         testing_support::backendName);

// What cannot be opened says so in one line that names the store.
TEST(HistoryStoreOpening, ClearLinesForWhatCannotBeOpened) {
    const auto folder = std::filesystem::path(testing::TempDir()) / "store_opening";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const auto notDatabase = folder / "notes.db";
    const std::string notes = "these are my notes, not a database, and they go on for a while.\n";
    std::ofstream(notDatabase) << notes;
    const struct {
        std::string spec;
        std::string message;
    } cases[] = {
        {"sqlite:" + notDatabase.string(),
         "cannot open the history store sqlite:" + notDatabase.string() + ": file is not a database"},
        {"postgresql://ddhost:s3cret@127.0.0.1:1/plant?connect_timeout=5",
         "cannot open the history store "
         "postgresql://ddhost:***@127.0.0.1:1/plant?connect_timeout=5: "},
        {"postgres:///plant?host=" + (folder / "no-server").string() + "&password=s3cret",
         "cannot open the history store postgres:///plant?host=" + (folder / "no-server").string() + "&password=***: "},
        {"mysql://plant", "unknown history store \"mysql://plant\": give "
                          "sqlite:PATH or postgresql://..."},
        {"sqlite:", "unknown history store \"sqlite:\": give sqlite:PATH or "
                    "postgresql://..."},
    };
    for (const auto& each : cases) {
        try {
            store::openStore(each.spec);
            ADD_FAILURE() << each.spec << " opened";
        } catch (const store::StoreError& e) {
            const std::string message = e.what();
            EXPECT_EQ(message.substr(0, each.message.size()), each.message);
            EXPECT_GT(message.size(), each.message.size() - (each.message.back() == ' ' ? 0 : 1)) << message;
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
            EXPECT_EQ(message.find("s3cret"), std::string::npos) << message;
        }
    }
    std::ifstream again(notDatabase);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), {}), notes) << "the file is left as it was";
}

TEST(HistoryStoreOpening, VerifyCommandRefusesWhatNamesNoStoreAndFailsOnWhatCannotBeRead) {
    const auto unknown = testing_support::ddhost({"history", "verify", "--store", "plant.db"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.err, "ddhost: unknown history store \"plant.db\": give sqlite:PATH or postgresql://...\n");
    const auto down = testing_support::ddhost({"history", "verify", "--store", "postgresql://ddhost:s3cret@127.0.0.1:1/plant"});
    EXPECT_EQ(down.status, 1);
    EXPECT_EQ(down.out, "");
    EXPECT_EQ(down.err.rfind("ddhost: cannot open the history store postgresql://ddhost:***@127.0.0.1:1/plant: ", 0), 0u)
        << down.err;
    EXPECT_EQ(std::count(down.err.begin(), down.err.end(), '\n'), 1) << down.err;
}

TEST(HistoryStoreOpening, TheDefaultStoreIsAFileUnderTheUsersDataFolder) {
    const auto folder = std::filesystem::path(testing::TempDir()) / "store_default";
    std::filesystem::remove_all(folder);
    setenv("XDG_DATA_HOME", folder.c_str(), 1);
    EXPECT_EQ(store::storeSpec(), "sqlite:" + (folder / "ddhost" / "history.db").string());
    EXPECT_EQ(store::storeSpec("postgresql:///plant"), "postgresql:///plant");
    setenv("DDHOST_STORE", "postgresql:///plant", 1);
    EXPECT_EQ(store::storeSpec(), "postgresql:///plant");
    unsetenv("DDHOST_STORE");
    store::openStore(store::storeSpec())->append(recordOf(RecordKind::Connect, 1, "T", "2026-01-01"));
    EXPECT_TRUE(std::filesystem::exists(folder / "ddhost" / "history.db")) << "its folder made";
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(store::storeSpec(),
              "sqlite:" + (std::filesystem::path(std::getenv("HOME")) / ".local/share/ddhost/history.db").string());
}

TEST(HistoryStoreTimes, ReadAndShownInUtcWithMilliseconds) {
    const struct {
        const char* text;
        const char* shown; // nullptr: refused
    } cases[] = {
        {"2026-12-13T15:04:05.123Z", "2026-12-13T15:04:05.123Z"},
        {"2026-12-13T15:04:05", "2026-12-13T15:04:05.000Z"},
        {"2026-12-13 15:04", "2026-12-13T15:04:00.000Z"},
        {"2026-12-13", "2026-12-13T00:00:00.000Z"},
        {"2026-02-30", nullptr},
        {"2026-12-13T25:00", nullptr},
        {"2026-12-13T15:04:05.12", nullptr},
        {"yesterday", nullptr},
    };
    for (const auto& each : cases) {
        const auto time = store::parseUtcText(each.text);
        if (!each.shown) {
            EXPECT_FALSE(time) << each.text;
            continue;
        }
        ASSERT_TRUE(time) << each.text;
        EXPECT_EQ(store::utcText(*time), each.shown);
    }
}

} // namespace
