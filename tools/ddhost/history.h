#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "tools/ddhost/commands.h"
#include "workbench/device_work/configuration.h"
#include "workbench/device_work/work_record.h"

namespace CLI {
class App;
}

namespace ddhost {

// How a command stands to the history.
enum class HistoryUse {
    None,     // the work leaves nothing in the history (read, monitor, diff)
    Reading,  // the work goes on without it, with a warning
    Changing, // the work changes the device: without a history it is refused
};

// What the work knows of the device a record is about.
struct DeviceSeen {
    wb::Workbench* bench = nullptr; // holds the device's identity where identified
    bool identified = false;        // command 0 answered
    bool tagRead = false;           // the store holds the device's tag as read
};

// Keeps one command's device work in the history the options name. Work on
// several devices at once may share one: records are taken one at a time.
class WorkHistory {
public:
    virtual ~WorkHistory() = default;
    // Commits the record with who, where and when, and the device; its
    // number. Where the tag was not read, the device's latest tag in the
    // history stands for it. A record the store cannot take throws
    // OutputError for a Changing use; for a Reading use it is a warning, once.
    virtual std::int64_t record(const wb::WorkRecord& record, const DeviceSeen& device) = 0;
};

// The history the options name (--store, DDHOST_STORE, the default file) for
// the work with the device at link; none for no use, with --no-history or in
// a build without one. A store that cannot be opened refuses a Changing use before
// anything reaches the device (OutputError, one line; UsageError for a
// malformed --store); for a Reading use it is a warning on the diagnostics
// and nothing is recorded.
std::unique_ptr<WorkHistory> openHistory(const Options& options, const std::string& link, HistoryUse use);

// The configuration upload record `number` holds, as its file would: what
// "@N" stands for where a configuration file is read. Throws UsageError where
// there is no such upload or no history in the build.
std::string pastUpload(const Options& options, std::int64_t number);

// Adds --store to a command, where the build has a history, and
// --no-history where the command records (a use other than None).
void addHistoryOptions(CLI::App& command, Options& options, HistoryUse use);

// A configuration file, or "@N" for upload record N of the history.
wb::Configuration readConfigurationArgument(wb::Workbench& bench, const std::string& fileOrUpload,
                                            const Options& options);

} // namespace ddhost
