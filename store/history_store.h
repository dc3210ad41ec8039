#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace store {

using TimePoint = std::chrono::sys_time<std::chrono::milliseconds>;

// What a record is about. A write is recorded as attempted (Write) before its
// frame goes out; its outcome is a later Outcome record whose refersTo names
// the attempt, so the store stays append-only and an attempt without an
// outcome reads as "outcome unknown".
enum class RecordKind { Connect, Upload, Write, Download, Run, Outcome };

// The kind's name as stored and as given to --kind: "connect", "upload",
// "write", "download", "run", "outcome".
std::string_view kindName(RecordKind kind);
// The kind of a name kindName gives; nothing for any other text.
std::optional<RecordKind> kindNamed(std::string_view name);

// Which device a record is about; the first three identify it.
struct DeviceIdentity {
    int manufacturer = 0;       // manufacturer code
    int deviceType = 0;         // expanded device type
    std::uint32_t deviceId = 0; // the device's 24-bit identification number
    std::string tag{};          // its tag (or long tag) as read
};

// Who and where: filled by the caller once per command.
struct Origin {
    std::string user{};    // the operating-system user
    std::string host{};    // the host name
    std::string version{}; // ddhost's version
    std::string link{};    // "sim", "pty:/dev/pts/3", the serial port
};

// The user and host name of this process (version and link left empty).
Origin localOrigin();

// What a caller appends.
struct NewRecord {
    RecordKind kind = RecordKind::Connect;
    std::optional<std::int64_t> refersTo{}; // Outcome: the number of the attempt it completes
    TimePoint time{};                       // UTC; now() when left at the epoch
    Origin origin{};
    std::optional<DeviceIdentity> device{};            // absent where no device answered
    nlohmann::json content = nlohmann::json::object(); // the operation's details
};

// A record as stored.
struct Record : NewRecord {
    std::int64_t number = 0;    // its place in the chain, from 1
    std::string previousHash{}; // hex SHA-256 of the record before it ("" for the first)
    std::string hash{};         // hex SHA-256 over its content and previousHash
};

// The time as shown and stored in texts: "2026-12-13T15:04:05.123Z".
std::string utcText(TimePoint time);
// Reads utcText's form, also without milliseconds or "Z", or a date alone
// (its midnight UTC); nothing for any other text.
std::optional<TimePoint> parseUtcText(std::string_view text);

// Which records to list; every member narrows, all of them together.
struct Query {
    std::optional<std::uint32_t> deviceId{}; // records of this device id
    std::optional<std::string> tag{};        // records of a device with this tag
    std::optional<TimePoint> since{};        // at or after
    std::optional<TimePoint> until{};        // at or before
    std::vector<RecordKind> kinds{};         // of one of these kinds; all when empty
    std::size_t limit = 0;                   // at most this many, newest first; 0 no limit
};

// A device the store knows, with its latest tag.
struct DeviceSummary {
    DeviceIdentity device{};
    TimePoint lastSeen{};                     // time of its latest record
    std::optional<std::int64_t> lastUpload{}; // number of its latest upload
    std::optional<TimePoint> lastUploadTime{};
};

// What verify found.
struct ChainCheck {
    enum class Fault { None, Changed, Removed, Inserted };
    Fault fault = Fault::None;
    std::int64_t records = 0;  // records walked
    std::int64_t firstBad = 0; // the first record changed, removed or inserted
    std::string message{};     // one line: "the chain of N records is intact" or what broke
    bool intact() const { return fault == Fault::None; }
};

// Anything that keeps the store from opening, reading or writing: one line,
// naming the store (never a password).
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The history of one store: append-only records in one hash chain.
class HistoryStore {
public:
    virtual ~HistoryStore() = default;

    // Appends a record and returns it as stored; committed when it returns.
    // Appends from several processes are serialised and keep one chain.
    virtual Record append(const NewRecord& record) = 0;
    // Records matching the query, newest first.
    virtual std::vector<Record> records(const Query& query) = 0;
    // One record by number.
    virtual std::optional<Record> record(std::int64_t number) = 0;
    // The Outcome record that completes an attempt, if there is one.
    virtual std::optional<Record> outcomeOf(std::int64_t attempt) = 0;
    // Every device the store knows, in the order of manufacturer, type and id.
    virtual std::vector<DeviceSummary> devices() = 0;
    // Walks the whole chain.
    virtual ChainCheck verify() = 0;
    // The store as named in messages: "sqlite:/path" or the connection
    // string without its password.
    virtual std::string name() const = 0;
};

// A spec that names no store: bad input.
class StoreSpecError : public StoreError {
public:
    using StoreError::StoreError;
};

// Opens (and creates or migrates) the store a spec names: "sqlite:PATH" or a
// PostgreSQL connection string "postgresql://..." or "postgres://...".
// Throws StoreError, also for a store of a newer schema than this one knows;
// StoreSpecError for a spec of neither form.
std::unique_ptr<HistoryStore> openStore(const std::string& spec);

// The spec to use: the one given, else DDHOST_STORE, else the default file
// sqlite:$XDG_DATA_HOME/ddhost/history.db (~/.local/share without it).
// Throws StoreSpecError where neither HOME nor XDG_DATA_HOME is set.
std::string storeSpec(const std::string& given = {});

} // namespace store
