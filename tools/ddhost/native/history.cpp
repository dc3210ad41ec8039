/*
 * Records the tool's work in a history store and opens that store for the commands that read it.
 * openHistory wraps the opened store in a StoreHistory. StoreHistory turns each WorkRecord into a
 * store record stamped with the time, the origin and, for an identified device, its identity.
 * HistoryUse decides what a store failure does: for a Changing command it is an OutputError, and
 * otherwise it is a single warning after which nothing more is recorded. pastUpload fetches an
 * upload's content by its number for @N, and addHistoryOptions adds --store and --no-history.
 */
#include "tools/ddhost/history.h"

#include <iostream>
#include <mutex>
#include <optional>

#include <CLI/CLI.hpp>

#include "store/history_store.h"
#include "tools/ddhost/option_checks.h"
#include "tools/ddhost/output_file.h"
#include "tools/ddhost/native/history_access.h"
#include "workbench/device_work/variable_state.h"
#include "workbench/input_text.h"

namespace ddhost {

namespace {

// Maps each work kind to the store kind of the same name. The return after the switch gives
// Outcome for any value outside the listed enumerators.
store::RecordKind storeKind(wb::WorkKind kind) {
    switch (kind) {
    case wb::WorkKind::Connect: return store::RecordKind::Connect;
    case wb::WorkKind::Upload: return store::RecordKind::Upload;
    case wb::WorkKind::Write: return store::RecordKind::Write;
    case wb::WorkKind::Download: return store::RecordKind::Download;
    case wb::WorkKind::Run: return store::RecordKind::Run;
    case wb::WorkKind::Outcome: return store::RecordKind::Outcome;
    }
    return store::RecordKind::Outcome;
}

// The held value of `variable`, as a number truncated to an integer.
std::int64_t heldNumber(wb::Workbench& bench, const std::string& variable) {
    return static_cast<std::int64_t>(wb::heldValue(bench, variable).toNumber());
}

// A WorkHistory over one store connection. The mutex serializes every record call, so work running
// in parallel appends one record at a time.
class StoreHistory final : public WorkHistory {
public:
    StoreHistory(std::unique_ptr<store::HistoryStore> history, store::Origin origin, HistoryUse use,
                 std::ostream& diagnostics)
        : store_(std::move(history)), origin_(std::move(origin)), use_(use), diagnostics_(diagnostics) {}

    // Returns the new record's number, or 0 when nothing was recorded.
    std::int64_t record(const wb::WorkRecord& work, const DeviceSeen& seen) override {
        std::lock_guard lock(mutex_);
        // Once a non-changing command has warned, every later call returns 0 without touching the
        // store.
        if (broken_) return 0;
        try {
            store::NewRecord record;
            record.kind = storeKind(work.kind);
            record.refersTo = work.refersTo;
            record.time = std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
            record.origin = origin_;
            // The identity is filled in only when the device was identified and a workbench is at
            // hand; otherwise `record.device` stays unset.
            if (seen.identified && seen.bench) record.device = identity(seen);
            record.content = work.content;
            return store_->append(record).number;
        } catch (const store::StoreError& e) {
            // For a changing command the failure ends the command, and `broken_` stays false.
            if (use_ == HistoryUse::Changing) throw OutputError(std::string("cannot record into the history: ") + e.what());
            diagnostics_ << "ddhost: warning: " << wb::shown(e.what(), std::string::npos)
                         << "; the rest of this command is not recorded\n";
            broken_ = true;
            return 0;
        }
    }

private:
    // Takes manufacturer_id, device_type and device_id from the held values. The tag comes from
    // the held "tag" (when it holds a string) if the tag was read in this session. Otherwise it is
    // the tag the store last knew for the same three numbers.
    store::DeviceIdentity identity(const DeviceSeen& seen) {
        auto& bench = *seen.bench;
        store::DeviceIdentity device;
        device.manufacturer = static_cast<int>(heldNumber(bench, "manufacturer_id"));
        device.deviceType = static_cast<int>(heldNumber(bench, "device_type"));
        device.deviceId = static_cast<std::uint32_t>(heldNumber(bench, "device_id"));
        if (seen.tagRead) {
            if (const auto* tag = wb::heldValue(bench, "tag").get<std::string>()) device.tag = *tag;
        } else {
            // The store's device list is fetched once per StoreHistory and then reused, so devices
            // recorded after that fetch are not in it.
            if (!knownDevices_) knownDevices_ = store_->devices();
            // If several known entries match, the last one's tag wins. If none matches, the tag
            // keeps its default.
            for (const auto& known : *knownDevices_)
                if (known.device.manufacturer == device.manufacturer && known.device.deviceType == device.deviceType &&
                    known.device.deviceId == device.deviceId)
                    device.tag = known.device.tag;
        }
        return device;
    }

    std::mutex mutex_; // parallel work shares the one store connection
    std::unique_ptr<store::HistoryStore> store_;
    store::Origin origin_;
    HistoryUse use_;
    std::ostream& diagnostics_;
    // Stays empty until the first identity is built without the tag having been read.
    std::optional<std::vector<store::DeviceSummary>> knownDevices_;
    bool broken_ = false; // a reading command warned once and records no more
};

} // namespace

// Returns null for --no-history or HistoryUse::None. For a store that cannot be opened, a Changing
// command throws before it starts; any other command warns and gets null, so it runs unrecorded.
std::unique_ptr<WorkHistory> openHistory(const Options& options, const std::string& link, HistoryUse use) {
    if (options.noHistory || use == HistoryUse::None) return nullptr;
    // Warnings go to options.diagnostics when it is set, else to std::cerr.
    auto& diagnostics = options.diagnostics ? *options.diagnostics : std::cerr;
    try {
        auto origin = store::localOrigin();
        origin.version = DDHOST_VERSION;
        origin.link = link;
        return std::make_unique<StoreHistory>(openHistoryStore(options), std::move(origin), use, diagnostics);
    } catch (const OutputError& e) {
        if (use == HistoryUse::Changing)
            throw OutputError(std::string(e.what()) + "; nothing was sent to the device (--no-history works without it)");
        diagnostics << "ddhost: warning: " << wb::shown(e.what(), std::string::npos) << "; this command is not recorded\n";
        return nullptr;
    }
}

// An unknown spec becomes a UsageError (exit 2), and a store that cannot be opened becomes a
// one-line OutputError.
std::unique_ptr<store::HistoryStore> openHistoryStore(const Options& options) {
    try {
        return store::openStore(store::storeSpec(options.store));
    } catch (const store::StoreSpecError& e) {
        throw wb::UsageError(e.what());
    } catch (const store::StoreError& e) {
        throw OutputError(std::string("cannot use the history: ") + e.what());
    }
}

// Returns the JSON text of upload record `number`, for @N. A missing record, or a record of
// another kind, is a UsageError that names "@N".
std::string pastUpload(const Options& options, std::int64_t number) {
    auto history = openHistoryStore(options);
    std::optional<store::Record> record;
    try {
        record = history->record(number);
    } catch (const store::StoreError& e) {
        throw OutputError(std::string("cannot read the history: ") + e.what());
    }
    const std::string name = "@" + std::to_string(number);
    if (!record) throw wb::UsageError(name + ": the history holds no record " + std::to_string(number));
    if (record->kind != store::RecordKind::Upload)
        throw wb::UsageError(name + ": record " + std::to_string(number) + " is a " +
                             std::string(store::kindName(record->kind)) + ", not an upload");
    return record->content.dump();
}

// --store is added for every use; --no-history is added only where the command records.
void addHistoryOptions(CLI::App& command, Options& options, HistoryUse use) {
    command.add_option("--store", options.store,
                       "The history: sqlite:PATH or a postgresql:// connection string (default: DDHOST_STORE, "
                       "else sqlite:$XDG_DATA_HOME/ddhost/history.db)")
        ->type_name("SPEC")
        ->check(kNotEmpty);
    if (use != HistoryUse::None)
        command.add_flag("--no-history", options.noHistory, "Record nothing of this command in the history");
}

} // namespace ddhost
