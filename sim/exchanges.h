#pragma once

#include <cstdint>
#include <variant>

#include "sim/device_memory.h"
#include "sim/transmitter.h"

namespace sim {

// The command item and transaction of the description that a request asks for.
struct Exchange {
    const CommandItem* command = nullptr;
    const wb::TransactionFields* transaction = nullptr;
};

// A request no transaction takes: the response code to refuse it with, and
// the command item whose list holds it (null for a command the description
// does not have).
struct Refusal {
    std::int32_t responseCode = 0;
    const CommandItem* command = nullptr;
};

// Response codes of the HART protocol that no command item lists.
inline constexpr std::int32_t kBusy = 32, kCommandNotImplemented = 64;

// The transaction whose request constants match the request's bytes and
// whose items the data holds. Where several do (a member index that stands
// for different variables in different tables), the device takes the one
// whose values are valid under its configuration, then one whose request
// has the length of the data, then the one that binds the most variables,
// then the lowest number. A request too short for every transaction is
// refused with "Too few data bytes received", a member index no table holds
// with "Option not available", and an unknown command with 64.
std::variant<Exchange, Refusal> resolve(DeviceMemory& memory, const Request& request);

} // namespace sim
