#pragma once

#include <cstddef>
#include <cstdint>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "workbench/device.h"
#include "workbench/device_work/catalog.h"
#include "workbench/device_work/variable_state.h"
#include "workbench/device_work/work_record.h"
#include "workbench/workbench.h"

namespace wb {

// The device stopped answering, or the user asked to stop: the work ends
// where it is.
class SessionStopped : public std::runtime_error {
public:
    explicit SessionStopped(const std::string& why, bool interrupted = false)
        : std::runtime_error(why), interrupted_(interrupted) {}
    // The user asked to stop.
    bool interrupted() const { return interrupted_; }

private:
    bool interrupted_;
};

// Nothing answered at the polling address.
class NoDeviceAnswers : public SessionStopped {
public:
    using SessionStopped::SessionStopped;
};

struct SessionProgress {
    std::size_t done = 0;  // variables of the current read settled
    std::size_t total = 0; // variables of the current read, as far as known
    LinkFigures figures;   // since the session began
};

// What the device work asks of the host around it; each may be left empty.
struct SessionHooks {
    // Runs one of the description's methods with a service that sends
    // through the device; true when it ran to its end.
    std::function<bool(const std::string& method)> runMethod;
    // Runs a method that puts the device back, which nothing may cut short;
    // runMethod where left empty.
    std::function<bool(const std::string& method)> runMethodToItsEnd;
    std::function<void(const SessionProgress&)> progress;
    std::function<bool()> stopRequested;
    // Keeps the work in the history; nothing is recorded where left empty.
    RecordWork record;
};

// What became of the variables of one read.
struct ReadReport {
    std::vector<std::string> read;                   // in the order they came
    std::vector<std::string> notApplicable;          // invalid under the device's values
    std::map<std::string, std::string> unavailable;  // the device sent no value: why
};

// Work with one device through the description's commands, keeping the
// host's store in step with the device: which values are fresh, what the
// exchanges cost.
class DeviceSession {
public:
    // The catalog is built from the store where none is given.
    DeviceSession(Workbench& bench, Device& device, SessionHooks hooks = {},
                  std::shared_ptr<const Catalog> catalog = nullptr);

    Workbench& bench() { return bench_; }
    const Catalog& catalog() const { return *catalog_; }
    const SessionHooks& hooks() const { return hooks_; }

    // Command 0 at the polling address: the device's identity into the store.
    void connect(std::uint8_t pollingAddress);
    std::uint8_t pollingAddress() const { return pollingAddress_; }

    // Reads the variables (device variables; others are left out), each once.
    // Which of them apply follows from the values read: a variable whose
    // validity depends on values not read yet waits for them. With inputs,
    // the device variables that decide their attributes are read too. Then
    // runs the post-read actions of what was read, and reads again what those
    // leave stale.
    ReadReport read(const std::vector<std::string>& variables, bool withInputs = false);

    // Every device variable.
    ReadReport readAll() { return read(catalog_->deviceVariables()); }

    bool isFresh(const std::string& variable) const { return fresh_.count(variable) != 0; }
    void markStale(const std::vector<std::string>& variables);

    // One exchange for the variables named (none: those the transaction
    // carries); throws SessionStopped when the device does not answer or the
    // user asked to stop, naming what it was for. What must reach the device
    // also after a stop (putting it back as it was) goes regardless.
    enum class OnStop { Refuse, Proceed };
    DeviceReply exchange(const CatalogEntry& entry, const std::vector<std::string>& variables = {},
                         OnStop onStop = OnStop::Refuse);

    // What an exchange is for, as a technician knows it: "reading Salinity
    // (command 144)".
    std::string purpose(const CatalogEntry& entry, const std::vector<std::string>& variables = {});

    // The next burst frame the device publishes within the wait (the link's
    // time), its values fresh; none when none came. Frames heard earlier
    // are dropped where fresh is asked. Throws SessionStopped when the user
    // asked to stop.
    std::optional<BurstReply> listen(std::chrono::milliseconds wait, bool fresh);

    // Runs a method of the description; false when it ended through its abort
    // methods, or when no method runner is attached.
    bool runMethod(const std::string& method);
    // A method that puts the device back: the user's request to stop does
    // not cut it short.
    bool runMethodToItsEnd(const std::string& method);

    // Commits the record to the history before the work goes on: its
    // number, none where nothing is recorded.
    std::optional<std::int64_t> record(const WorkRecord& record);

    // What crossed the link since the session began.
    LinkFigures figures() const;

    // The device status byte of the last reply.
    std::int32_t deviceStatus() const { return deviceStatus_; }

    // The response code's text in the reply's command, or its number.
    std::string responseText(const CatalogEntry& entry, std::int32_t code) const;

    // How far the reads of the current command have come: every read's
    // variables count, those the post-read actions leave stale too.
    const SessionProgress& progress() const { return progress_; }

private:
    ReadReport readRounds(std::set<std::string> wanted, bool withInputs);
    // The variable's attributes under the values the store holds now: evaluated
    // again only where a value that decided them has changed since.
    const VariableState& evaluated(const std::string& name);
    bool stopRequested() const;
    void takeValues(const DeviceReply& reply);
    // The exchange without its verdict on a missing answer.
    DeviceReply send(const CatalogEntry& entry, const std::vector<std::string>& variables, OnStop onStop);
    // Throws where the reply is none the work can go on from; notes what it brought.
    DeviceReply settle(const CatalogEntry& entry, const std::vector<std::string>& variables, DeviceReply reply);
    void stopIfRequested(const std::string& when, const CatalogEntry& entry,
                         const std::vector<std::string>& variables);
    void settleAfterActions(ReadReport& report);

    Workbench& bench_;
    Device& device_;
    SessionHooks hooks_;
    std::shared_ptr<const Catalog> catalog_;
    LinkFigures start_;
    std::uint8_t pollingAddress_ = 0;
    std::int32_t deviceStatus_ = 0;
    std::set<std::string> fresh_;
    SessionProgress progress_;
    struct Evaluation {
        VariableState state;
        Snapshot decidedBy; // the values it was evaluated under: its own and its inputs'
    };
    std::map<std::string, Evaluation> evaluations_;
};

} // namespace wb
