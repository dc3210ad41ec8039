#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "hart/transaction_codec.h"
#include "sim/device.h"
#include "sim/exchanges.h"

namespace sim {

// One command carried out: what it was given and what it leaves behind.
struct CommandRun {
    Device& device;
    const Exchange& exchange;
    std::span<const std::uint8_t> data; // the request's data
    hart::Values request = {};          // the request's variables, decoded
    bool applied = false;               // the command changed the configuration
    bool silent = false;                // the device does not answer at all
    std::optional<ResetKind> reset = {}; // the device resets once it has answered
};

// Carries out a command the description holds and gives its response code.
// Reads change nothing. Writes are refused while the write-protect switch is
// on; they check what they are given against the description's enumerations
// and limits, store it and mark the configuration changed.
std::int32_t carryOut(CommandRun& run);

} // namespace sim
