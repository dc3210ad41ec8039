#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/access_codes.h"
#include "host/variant.h"
#include "sim/device.h"
#include "sim/factory_values.h"
#include "sim/faults.h"
#include "sim/process_model.h"
#include "sim/transmitter.h"

namespace sim {

struct Options {
    std::uint32_t deviceId = kFactoryDeviceId;        // three bytes
    std::uint64_t seed = 1;                           // of the measurement noise
    std::optional<dd::AccessCodes> accessCodes;       // none: the host's settings
    LinkTime resetTime = std::chrono::seconds(5);     // silence after a reset
    std::vector<Fault> faults;                        // see parseFaults()
};

// What a device file keeps of a transmitter.
struct DeviceState {
    std::map<std::string, host::Variant> values; // the configuration, by the names of factoryValues()
    Process process;
    bool configurationChanged = false;
    std::optional<double> fixedCurrent; // mA
    // Given: over the access code among the values, the device holds the
    // unlock code, or is locked as it leaves the factory.
    std::optional<bool> unlocked;
};

// The transaction of the description that answers a request.
struct ExchangeName {
    std::string command; // the command item
    std::int32_t transaction = 0;
};

// A simulated Solvanta transmitter. It answers every command of the device
// description from the description's own transactions, with the values it
// holds; see Device for what ties them together and CommandRun for what the
// commands do. A reset (command 42, or the device's own reset written to
// member 148) answers first, then keeps the device silent for the reset time.
// The faults are applied in their order: silence, busy, then the frame
// faults of the answer. In burst mode (commands 108 and 109) it publishes
// the reply to its burst command; the faults spare burst frames.
class Simulator final : public Transmitter {
public:
    // Throws std::invalid_argument for a device id beyond three bytes, and when
    // the access codes come from malformed settings.
    explicit Simulator(Options options = {});

    const Identity& identity() const override { return identity_; }
    Answer answer(const Request& request, LinkTime now) override;
    bool bursting() const override;
    std::optional<Burst> burst(LinkTime now) override;

    // The value the device holds under a variable's name; empty for none.
    const host::Variant& value(const std::string& variable) const { return device_.memory.value(variable); }

    // Everything but whether it is unlocked, which the access code among the values says.
    DeviceState state() const;

    bool unlocked() const { return !device_.locked(); }
    const dd::AccessCodes& accessCodes() const { return device_.codes(); }

    // Takes the values given over the present ones. Throws std::invalid_argument
    // naming the first value that is no configuration value of the device or
    // does not fit its variable; the device is then left as it was.
    void restore(const DeviceState& state);

    // The transaction that would answer the request now, if any.
    std::optional<ExchangeName> exchangeFor(const Request& request);

private:
    Answer carryOut(const Request& request, LinkTime now);
    bool resetting(LinkTime now) const;
    Answer reply(const CommandItem* command, std::int32_t responseCode, const wb::TransactionFields* transaction);
    void apply(const DeviceState& state);
    void syncIdentity();

    Options options_;
    Device device_;
    FaultPlan faults_;
    Identity identity_;
    std::optional<LinkTime> silentUntil_; // during a reset
    bool endlessReset_ = false;
};

} // namespace sim
