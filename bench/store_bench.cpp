// The history store: records appended per second (each its own committed
// transaction), and on a store of 10,000 devices and 1,000,000 records the
// history of one device, the list of devices and a walk over the chain.
// The big store is built once, straight into the file, and kept under the
// build folder for the next run.
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "store/chain.h"
#include "store/history_store.h"
#include "store/postgres_connection.h"
#include "store/sql_store.h"
#include "store/sqlite_connection.h"

namespace {

namespace fs = std::filesystem;

// The big store spreads its records evenly: 1,000,000 records over 10,000 devices is 100 records
// each.
constexpr std::int64_t kDevices = 10'000;
constexpr std::int64_t kRecords = 1'000'000;

// The folder of the running benchmark, under the build folder.
fs::path benchFolder() { return fs::read_symlink("/proc/self/exe").parent_path() / "store_bench"; }

// Builds record n the same way every time, so each build and each append run produces the same
// data. The kind cycles with n % 4 and the device is n % kDevices. Since 10,000 is a multiple of
// 4, a device always gets the same kind: n = 5 and n = 10,005 both give device 5 an Upload.
store::NewRecord sample(std::int64_t n) {
    store::NewRecord record;
    constexpr std::array kinds{store::RecordKind::Connect, store::RecordKind::Upload, store::RecordKind::Write,
                               store::RecordKind::Outcome};
    record.kind = kinds[std::size_t(n % 4)];
    // Times rise by one second per record from a fixed base, so time order matches number order.
    record.time = store::TimePoint{std::chrono::milliseconds{1'767'225'600'000 + n * 1000}};
    record.origin = {"technician", "bench-3", "1.4.188", "pty:/dev/pts/3"};
    const auto device = n % kDevices;
    record.device = store::DeviceIdentity{0x3e, 0xe1ab, std::uint32_t(device), "TANK " + std::to_string(device)};
    record.content = {{"variable", "manu_salinity"},
                      {"old", double(n % 40)},
                      {"new", double(n % 40) + 0.5},
                      {"unit", "g/kg"},
                      {"response", 0}};
    return record;
}

// The big store's file, built where missing or left unfinished.
const std::string& bigStore() {
    // The lambda runs once per process, on the first call; every benchmark that opens the big
    // store shares the spec it returns.
    static const std::string spec = [] {
        const auto file = benchFolder() / "history-1M.db", done = benchFolder() / "history-1M.done";
        // What the file was built as: another build of it is made anew.
        store::Record first;
        // Hashing a sample record puts the hash function and sample()'s content into the marker,
        // beside the schema version and the record count. A change to any of them therefore fails
        // to match and rebuilds the file.
        static_cast<store::NewRecord&>(first) = sample(1);
        const std::string built = "schema " + std::to_string(store::knownSchemaVersion()) + ", " +
                                  std::to_string(kRecords) + " records, the first hashed " +
                                  store::recordHash(first, store::storedContent(first.content)) + "\n";
        std::ifstream marker(done);
        // A missing marker reads as empty, so it never equals the nonempty built text.
        if (std::string(std::istreambuf_iterator<char>(marker), {}) != built) {
            fs::create_directories(benchFolder());
            // The marker is removed first and written back only after the commit, so a build cut
            // short leaves no marker and is redone on the next run.
            fs::remove(done);
            fs::remove(file);
            fs::remove(fs::path(file.string() + "-shm"));
            fs::remove(fs::path(file.string() + "-wal"));
            // Opening through the store creates the schema; the rows then go in over a raw
            // connection instead of through append.
            store::openStore("sqlite:" + file.string()); // the schema
            auto db = store::openSqlite(file);
            // One write transaction holds all million records and the device rows; it is committed
            // once, after both loops.
            db->beginWriting();
            std::string previous;
            // Zero in lastUpload means no upload, since record numbers start at 1. With the kind
            // cycle, only devices whose number leaves 1 modulo 4 get an upload; the rest store
            // NULL.
            std::vector<std::int64_t> lastSeen(kDevices), lastUpload(kDevices);
            for (std::int64_t n = 1; n <= kRecords; ++n) {
                store::Record record;
                static_cast<store::NewRecord&>(record) = sample(n);
                record.number = n;
                // An Outcome refers to the record just before it, and the same value goes into the
                // refers_to column.
                if (record.kind == store::RecordKind::Outcome) record.refersTo = n - 1;
                // Each record carries the previous record's hash, and its own hash becomes the
                // next record's previous hash. This builds the chain that chain_head ends.
                record.previousHash = previous;
                const auto content = store::storedContent(record.content);
                record.hash = store::recordHash(record, content);
                previous = record.hash;
                const auto& device = *record.device;
                db->query(
                    "INSERT INTO records (number, kind, refers_to, time_ms, "
                    "os_user, host_name, version, link,"
                    " manufacturer, device_type, device_id, tag, content, "
                    "previous_hash, hash)"
                    " VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, "
                    "$13, $14, $15)",
                    {n, std::string(store::kindName(record.kind)),
                     record.kind == store::RecordKind::Outcome ? store::SqlValue{n - 1} : store::SqlValue{nullptr},
                     record.time.time_since_epoch().count(), record.origin.user, record.origin.host,
                     record.origin.version, record.origin.link, std::int64_t{device.manufacturer},
                     std::int64_t{device.deviceType}, std::int64_t{device.deviceId}, device.tag, content,
                     record.previousHash, record.hash});
                lastSeen[device.deviceId] = record.time.time_since_epoch().count();
                if (record.kind == store::RecordKind::Upload) lastUpload[device.deviceId] = n;
            }
            for (std::int64_t device = 0; device < kDevices; ++device)
                db->query("INSERT INTO devices VALUES ($1, $2, $3, $4, $5, $6, $7)",
                          {std::int64_t{0x3e}, std::int64_t{0xe1ab}, device, "TANK " + std::to_string(device),
                           lastSeen[std::size_t(device)],
                           lastUpload[std::size_t(device)] ? store::SqlValue{lastUpload[std::size_t(device)]}
                                                           : store::SqlValue{nullptr},
                           lastUpload[std::size_t(device)] ? store::SqlValue{lastSeen[std::size_t(device)]}
                                                           : store::SqlValue{nullptr}});
            // The head takes the last record's number and hash, so it agrees with the rows just
            // inserted.
            db->query("UPDATE chain_head SET number = $1, hash = $2 WHERE id = 1", {kRecords, previous});
            db->commit();
            // ANALYZE runs after the commit, so SQLite's query planner has statistics for the
            // filled tables.
            db->query("ANALYZE");
            std::ofstream(done) << built;
        }
        return "sqlite:" + file.string();
    }();
    return spec;
}

// Each iteration appends one new sample, with n counting up from 1, so the store grows through the
// run and every append is timed on its own.
void appendRecords(benchmark::State& state, const std::string& spec) {
    auto history = store::openStore(spec);
    std::int64_t n = 0;
    for (auto _ : state) history->append(sample(++n));
    state.SetItemsProcessed(state.iterations());
}

void BM_AppendSqlite(benchmark::State& state) {
    const auto folder = fs::temp_directory_path() / ("dd_store_bench_" + std::to_string(getpid()));
    // The folder is named by process id and cleared both before and after, so a leftover from an
    // earlier run cannot sway the count.
    fs::remove_all(folder);
    appendRecords(state, "sqlite:" + (folder / "history.db").string());
    fs::remove_all(folder);
}
BENCHMARK(BM_AppendSqlite)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AppendPostgres(benchmark::State& state) {
    const char* given = std::getenv("DD_TEST_POSTGRES");
    if (!given || !*given) {
        state.SkipWithError("DD_TEST_POSTGRES is unset: run through scripts/with-postgres");
        return;
    }
    // A schema per process id keeps the benchmark's tables apart from others in the same database.
    // The schema is dropped at the end, together with everything in it.
    const std::string schema = "store_bench_" + std::to_string(getpid());
    const std::string base = given;
    store::openPostgres(base)->query("CREATE SCHEMA " + schema);
    // search_path is passed through the connection string's options parameter, with '=' written as
    // %3D. It is joined with '?' when the base has no query part yet, and with '&' otherwise.
    appendRecords(state,
                  base + (base.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" + schema);
    store::openPostgres(base)->query("DROP SCHEMA " + schema + " CASCADE");
}
BENCHMARK(BM_AppendPostgres)->Unit(benchmark::kMillisecond)->UseRealTime();

// `history --device ID`: every record of one device, newest first.
void BM_HistoryOfOneDevice(benchmark::State& state) {
    auto history = store::openStore(bigStore());
    // A fixed seed makes every run ask for the same sequence of devices.
    std::mt19937 random(7);
    std::size_t found = 0;
    for (auto _ : state) {
        const auto records = history->records({.deviceId = std::uint32_t(random() % kDevices)});
        found += records.size();
        benchmark::DoNotOptimize(records.data());
    }
    // Records per lookup, averaged over the iterations; the big store holds 100 per device.
    state.counters["records"] = double(found) / double(state.iterations());
}
BENCHMARK(BM_HistoryOfOneDevice)->Unit(benchmark::kMillisecond)->UseRealTime();

// `devices`: every device with its tag, last seen and last upload.
void BM_Devices(benchmark::State& state) {
    auto history = store::openStore(bigStore());
    for (auto _ : state) {
        const auto devices = history->devices();
        // The build inserts one row per device, so any other count means the file no longer
        // matches the build.
        if (devices.size() != std::size_t(kDevices)) state.SkipWithError("the big store lost devices");
        benchmark::DoNotOptimize(devices.data());
    }
}
BENCHMARK(BM_Devices)->Unit(benchmark::kMillisecond)->UseRealTime();

// `history verify` over the whole chain.
void BM_VerifyChain(benchmark::State& state) {
    auto history = store::openStore(bigStore());
    for (auto _ : state) {
        const auto check = history->verify();
        if (!check.intact()) state.SkipWithError(check.message.c_str());
    }
    // verify covers all kRecords in each iteration, so items per second is records checked per
    // second.
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_VerifyChain)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

} // namespace
