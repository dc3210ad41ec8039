#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "workbench/device_work/configuration.h"
#include "workbench/device_work/writing.h"

namespace wb {

// One variable a download brings from the device's value to the configuration's.
struct DownloadStep {
    std::string variable;
    host::Variant from, to;
    std::optional<WriteResult> result; // none: not sent
    std::string refused;               // why the host did not send it
};

struct DownloadReport {
    std::vector<DownloadStep> steps;
    std::string stopped; // why the download ended before its last step
    bool interrupted = false; // the user asked to stop
};

// The methods the description runs around a download.
inline constexpr const char* kPreDownloadMethod = "__DDC__pre_download";
inline constexpr const char* kPostDownloadMethod = "__DDC__post_download";

// A store holding the configuration's values with the device unlocked, as
// the pre-download method leaves it: what a download's writes are checked
// against and written in.
std::unique_ptr<Workbench> downloadTarget(const Configuration& configuration);

// Refuses, with UsageError naming the variable and why, a configuration the
// download could not write: a value its variable's type cannot hold, and a
// step that is no write the host may send (limits, entries, applicability)
// under the configuration's values. Sends nothing.
void checkDownload(const Catalog& catalog, const Configuration& configuration,
                   const std::vector<DownloadStep>& steps = {});

// The writes that bring the device, as the store holds it, to the
// configuration: the variables some command writes that differ from it, a
// variable after those that decide its attributes and after those whose
// change leaves it stale, otherwise in declaration order. Neither the access
// code nor the unit holders are among them.
std::vector<DownloadStep> downloadSteps(DeviceSession& session, const Configuration& configuration);

// Brings the device to the configuration: checks that it is a configuration
// of the kind of device connected and that its values fit their types,
// reads the device, checks the steps that would bring the device there
// (UsageError otherwise, nothing sent but reads), and with
// dryRun stops there with the steps it would take. Otherwise runs the
// pre-download method with the configuration in the store, reads the device
// again, writes what differs step by step (re-checking each against the
// device as it is then), and runs the post-download method, also when a step
// stopped the download. each is told of every step taken.
DownloadReport download(DeviceSession& session, const Configuration& configuration, bool dryRun,
                        const std::function<void(const DownloadStep&)>& each = {});

} // namespace wb
