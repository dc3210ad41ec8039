#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "workbench/device_work/configuration.h"
#include "workbench/device_work/session.h"

namespace wb {

// One look at what the device measures and reports.
struct Sample {
    std::string time;
    NamedValues values;           // the dynamic variables read, in declaration order
    std::vector<std::string> notApplicable;         // watched, but not used by the configuration now
    std::map<std::string, std::string> unavailable; // watched, but the device sent no value: why
    std::int32_t deviceStatus = 0; // of the last reply
};

// Watches the device's dynamic variables that have a label: the measured
// values, the loop current, the additional status; each sample reads all of
// them anew with the fewest transactions.
class Monitor {
public:
    explicit Monitor(DeviceSession& session);

    const std::vector<std::string>& variables() const { return variables_; }
    Sample sample();

private:
    DeviceSession& session_;
    std::vector<std::string> variables_;
};

} // namespace wb
