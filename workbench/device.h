#pragma once

#include <chrono>
#include <cstdint>
#include <cstddef>
#include <optional>

#include "hart/transaction_codec.h"

namespace wb {

class Workbench;

// What one transaction with the device gave.
struct DeviceReply {
    bool answered = false;          // false: no answer after the retries (the builtins' -3)
    std::uint8_t commErrors = 0;    // the device's communication-error bitmap, where it sent one
    std::int32_t responseCode = 0;
    std::int32_t deviceStatus = 0;
    int tries = 1;                  // requests it took, the last one's reply being this one
    hart::Values values;            // what the reply carried; already in the store
};

// A frame the device published by itself in burst mode: the reply to its
// burst command.
struct BurstReply {
    std::int32_t command = 0;
    DeviceReply reply;
};

// What crossed the link so far.
struct LinkFigures {
    std::size_t transactions = 0;   // requests sent, retries included
    std::size_t retries = 0;        // of those, the requests sent again
    std::size_t bytesSent = 0;      // preambles included
    std::size_t bytesReceived = 0;
    std::chrono::microseconds linkTime{0}; // on the wire plus the protocol gaps
};

// A device reached through the description's commands: a request is built
// from the store's current values, the reply's values go back into it.
// Command 0 goes to the polling address; the long address it reports is
// used for every other command.
class Device {
public:
    virtual ~Device() = default;
    virtual void setPollingAddress(std::uint8_t address) = 0;
    DeviceReply send(Workbench& bench, std::int32_t command, std::int32_t transaction) {
        return send(bench, command, transaction, {});
    }
    // A method's send: values it assigned and has not saved yet go into the
    // request in place of the store's.
    virtual DeviceReply send(Workbench& bench, std::int32_t command, std::int32_t transaction,
                             const hart::Values& assigned) = 0;
    virtual LinkFigures figures() const = 0;

    // The next burst frame of this device heard within the wait (the link's
    // time), its values already in the store; none when none came. A device
    // that cannot burst never has one.
    virtual std::optional<BurstReply> listen(Workbench&, std::chrono::milliseconds) { return std::nullopt; }
    // Drops the burst frames heard and not taken yet.
    virtual void forgetHeard() {}
};

} // namespace wb
