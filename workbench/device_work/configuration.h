#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/variant.h"
#include "workbench/device.h"
#include "workbench/device_work/session.h"
#include "workbench/workbench.h"

namespace wb {

inline constexpr const char* kConfigurationFormat = "dd-configuration/1";
// A configuration of this description takes a few dozen KiB.
inline constexpr std::size_t kMaxConfigurationBytes = std::size_t{1} << 20;
inline constexpr int kMaxConfigurationDepth = 8;

using NamedValues = std::vector<std::pair<std::string, host::Variant>>;

// A device's configuration as an upload found it.
struct Configuration {
    std::string time;          // UTC, ISO 8601
    std::string link;          // how the device was reached: sim, serial:PATH, pty:PATH
    std::int32_t pollingAddress = 0;
    NamedValues identity;      // what the device says of itself (command 0)
    NamedValues values;        // every other device variable read, in declaration order
    std::vector<std::string> notApplicable;        // not used by the device's configuration
    std::vector<std::pair<std::string, std::string>> unavailable; // the device gave no value: why
    LinkFigures figures;       // of the upload

    // Every device variable that applies has its value.
    bool complete() const { return unavailable.empty(); }

    // The identity's and the values' value of a variable, or none.
    const host::Variant* find(const std::string& variable) const;
};

// The configuration the session's store holds after a read of the whole
// device. The access code stays out: a file never holds it.
Configuration configurationOf(DeviceSession& session, const ReadReport& report, const std::string& link);

// The JSON form, keys in a fixed order.
std::string configurationText(const Configuration& configuration);

// Reads a configuration file; throws UsageError naming the file and the
// member at fault when it cannot be read (no regular file, larger than
// kMaxConfigurationBytes) or is not a configuration of this device's
// description: an unknown format or member, a member of another type, a key
// given twice, an undeclared variable, a value its variable cannot hold, the
// access code.
Configuration readConfiguration(Workbench& bench, const std::string& path);

// The same for a configuration's text; `name` stands for the file in messages.
Configuration parseConfiguration(Workbench& bench, const std::string& text, const std::string& name);

// A fresh store holding the configuration's values, for evaluating what
// they mean.
std::unique_ptr<Workbench> benchWith(const Configuration& configuration);

// Now, as UTC in ISO 8601.
std::string utcNow();

} // namespace wb
