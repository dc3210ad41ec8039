#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "workbench/device_work/configuration.h"
#include "workbench/device_work/session.h"

namespace wb {

// One look at what the device measures and reports.
struct Sample {
    std::string time;
    NamedValues values;            // the dynamic variables read, in declaration order
    std::vector<std::string> notApplicable;         // watched, but not used by the configuration now
    std::map<std::string, std::string> unavailable; // watched, but the device sent no value: why
    std::int32_t deviceStatus = 0; // of the last reply
    std::optional<std::string> missing; // the device gave no sample: why
};

// Watches the device's dynamic variables that have a label: the measured
// values, the loop current, the additional status; each sample reads all of
// them anew with the fewest transactions. In burst mode the device publishes
// the reply of its burst command by itself and a sample is what the next
// burst frame carries, without a request.
class Monitor {
public:
    explicit Monitor(DeviceSession& session);

    const std::vector<std::string>& variables() const { return variables_; }

    // A device that does not answer gives a missing sample, not an end: the
    // next sample asks it again. A stop the user asked for throws.
    Sample sample();

    // The burst command: of those the description offers, the one whose
    // reply carries the most of the variables. Throws UsageError where the
    // description has no burst mode.
    std::int32_t burstCommand() const;

    // Turns burst mode on with the burst command. Throws SessionStopped when
    // the device does not answer or refuses.
    void startBurst();

    // The next burst frame as a sample; missing when none came within the
    // wait (the link's time). Fresh: frames heard before are left out. A
    // stop the user asked for throws.
    Sample burstSample(std::chrono::milliseconds wait, bool fresh);

    // Turns burst mode off, also after the user asked to stop. Throws
    // SessionStopped when the device does not answer or refuses.
    void stopBurst();

    // Burst mode was asked for and not refused, nor turned off since: the
    // device may be bursting (also where it did not answer).
    bool burstMayBeOn() const { return burstMayBeOn_; }

private:
    bool writeBurstSetting(std::int32_t command, std::int32_t value, DeviceSession::OnStop onStop);
    Sample taken(Sample sample) const;

    DeviceSession& session_;
    std::vector<std::string> variables_;
    bool burstMayBeOn_ = false;
    std::string refusal_; // of the last setting refused
};

} // namespace wb
