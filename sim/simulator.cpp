/*
 * Implements the simulated transmitter on top of Device and the fault plan. answer first checks
 * reset silence and the silent and busy faults, then uses carryOut. carryOut resolves the request
 * against device memory, runs the command, builds the reply from the transaction's reply fields,
 * and starts reset silence when the command asks for a reset. After each command that runs, and
 * after apply, syncIdentity copies the addressing fields from memory into identity_, so the next
 * request is addressed by the new values. restore maps twin names to their primaries, applies
 * everything, checks every value and rolls back on the first misfit.
 */
#include "sim/simulator.h"

#include <stdexcept>
#include <variant>

#include "sim/command_behaviour.h"
#include "sim/exchanges.h"

namespace sim {

namespace {

// Response codes of these types report an error: the reply carries no values.
constexpr std::int32_t kFirstErrorType = 3;

// The burst_mode_select value that bursting() counts as burst mode on.
constexpr std::int32_t kBurstModeOn = 1;

Answer silence() {
    Answer answer;
    answer.silent = true;
    return answer;
}

Options checked(Options options) {
    // 0xFFFFFF, or 16777215, is the largest value three bytes hold.
    if (options.deviceId > 0xFFFFFF) throw std::invalid_argument("a device id has three bytes, up to 16777215");
    return options;
}

} // namespace

// checked runs in options_'s initializer, and options_ is declared before device_, so device_ is
// never built from an out-of-range id.
Simulator::Simulator(Options options)
    : options_(checked(std::move(options))),
      device_(options_.deviceId, options_.seed, options_.accessCodes ? *options_.accessCodes : dd::accessCodes()),
      faults_(options_.faults) {
    // Makes identity() reflect device memory before the first request arrives.
    syncIdentity();
}

Answer Simulator::answer(const Request& request, LinkTime now) {
    if (resetting(now)) return silence();
    // Past the reset time the mark is cleared so that later calls skip the check; an endless reset
    // never gets here, because resetting stays true.
    silentUntil_.reset();
    // A silent strike returns before carryOut, so the command has no effect on the device at all.
    if (faults_.strikes(FaultKind::Silent, request.command)) return silence();
    Answer answer;
    if (faults_.strikes(FaultKind::Busy, request.command)) {
        // A busy answer runs no command; the device is only brought up to now so that the status
        // it reports is current.
        device_.update(now);
        answer.responseCode = kBusy;
        answer.deviceStatus = device_.takeStatus();
    } else {
        answer = carryOut(request, now);
        // A command that chose silence gets no frame faults.
        if (answer.silent) return answer;
    }
    answer.faults.badChecksum = faults_.strikes(FaultKind::BadChecksum, request.command);
    if (faults_.strikes(FaultKind::ByteCount, request.command)) answer.faults.byteCountError = 1;
    if (auto delay = faults_.delay(request.command)) answer.faults.delay = *delay;
    return answer;
}

// An endless reset keeps the device silent whatever the time.
bool Simulator::resetting(LinkTime now) const { return silentUntil_ && (endlessReset_ || now < *silentUntil_); }

bool Simulator::bursting() const { return device_.memory.integer("burst_mode_select") == kBurstModeOn; }

std::optional<Burst> Simulator::burst(LinkTime now) {
    // Bursts also pause during a reset.
    if (!bursting() || resetting(now)) return std::nullopt;
    const auto command = static_cast<std::uint8_t>(device_.memory.integer("burst_command_number"));
    // The burst command runs as if it had been requested with no data; the fault plan is not
    // consulted, so burst frames carry no faults.
    Answer answer = carryOut(Request{command, {}}, now);
    if (answer.silent) return std::nullopt;
    return Burst{command, std::move(answer)};
}

Answer Simulator::carryOut(const Request& request, LinkTime now) {
    // Memory is brought up to now before resolve, which reads it.
    device_.update(now);
    const auto resolved = resolve(device_.memory, request);
    if (const auto* refusal = std::get_if<Refusal>(&resolved))
        return reply(refusal->command, refusal->responseCode, nullptr);
    const auto& exchange = std::get<Exchange>(resolved);
    CommandRun run{device_, exchange, request.data};
    const std::int32_t code = sim::carryOut(run);
    if (run.silent) return silence();
    // Updated again after the command, before the reply reads memory and takes the status.
    device_.update(now);
    Answer answer = reply(exchange.command, code, exchange.transaction);
    // The reset happens after the reply is built, so the reply carries values from before the
    // reset; the silence is counted from now.
    if (run.reset) {
        device_.reset(*run.reset);
        silentUntil_ = now + options_.resetTime;
        endlessReset_ = faults_.strikes(FaultKind::EndlessReset, request.command);
    }
    syncIdentity();
    return answer;
}

Answer Simulator::reply(const CommandItem* command, std::int32_t responseCode,
                        const wb::TransactionFields* transaction) {
    Answer answer;
    answer.responseCode = static_cast<std::uint8_t>(responseCode);
    const ResponseCode* listed = command ? command->responseCode(responseCode) : nullptr;
    // Every response code a command returns must be listed for it; an unlisted one is a logic
    // error, not a reply.
    if (command && !listed)
        throw std::logic_error(command->name + " does not list the response code " + std::to_string(responseCode));
    // Reply values go out only for response codes whose type is below 3; an error reply has just
    // the two status bytes.
    if (transaction && listed->type < kFirstErrorType) {
        // After the response code and the device status.
        const auto fields = std::span(transaction->reply).subspan(2);
        auto data = hart::encodeData(fields, device_.memory.valuesOf(fields));
        if (!data)
            throw std::logic_error(command->name + " transaction " + std::to_string(transaction->number) + ": " +
                                   data.error().message);
        answer.data = std::move(data).value();
    }
    // The status is taken last on every path that builds a reply.
    answer.deviceStatus = device_.takeStatus();
    return answer;
}

std::optional<ExchangeName> Simulator::exchangeFor(const Request& request) {
    // Resolves against memory as it stands, without updating the device or running anything.
    const auto resolved = resolve(device_.memory, request);
    const auto* exchange = std::get_if<Exchange>(&resolved);
    if (!exchange) return std::nullopt;
    return ExchangeName{exchange->command->name, exchange->transaction->number};
}

DeviceState Simulator::state() const {
    DeviceState state;
    // Only the variables in factoryValues() are captured; the unlocked flag is left unset.
    for (const auto& entry : factoryValues()) {
        const std::string name(entry.variable);
        state.values[name] = device_.memory.value(name);
    }
    state.process = device_.process;
    state.configurationChanged = device_.condition.configurationChanged;
    state.fixedCurrent = device_.condition.fixedCurrent;
    return state;
}

void Simulator::apply(const DeviceState& state) {
    // apply writes the values without checking them; restore does the checks afterwards.
    for (const auto& [name, value] : state.values) device_.memory.set(name, value);
    device_.process = state.process;
    device_.condition.configurationChanged = state.configurationChanged;
    device_.condition.fixedCurrent = state.fixedCurrent;
    syncIdentity();
}

void Simulator::restore(const DeviceState& state) {
    DeviceState given = state;
    for (const auto& [name, value] : state.values) {
        const std::string primary(primaryOf(name));
        if (!factorySetting(primary))
            throw std::invalid_argument("'" + name + "' is no configuration value of the device");
        // A value given under a twin's name wins over the primary's.
        if (primary != name) {
            // The twin's value replaces the primary's whatever the map order, because the
            // primary's own entry never changes given; for example {primary: 1, twin: 2} becomes
            // {primary: 2}.
            given.values[primary] = value;
            given.values.erase(name);
        }
    }
    if (state.unlocked) {
        const std::string code(dd::kAccessCodeVariable);
        // true stores the unlock code and false the factory access code, overriding any access
        // code given among the values.
        given.values[code] = *state.unlocked ? host::Variant(accessCodes().unlock) : toVariant(*factorySetting(code));
    }
    // A snapshot for the rollback below.
    const DeviceState previous = this->state();
    apply(given);
    // Enumerations and limits may depend on other values: check them all once all are in.
    for (const auto& entry : factoryValues()) {
        const std::string name(entry.variable);
        const Fit fit = device_.memory.fitOf(name, device_.memory.value(name));
        if (fit == Fit::Fits) continue;
        // The first value that does not fit restores the snapshot before the throw, so the device
        // is left as it was.
        apply(previous);
        throw std::invalid_argument("the value of " + name + " " + describe(fit));
    }
}

void Simulator::syncIdentity() {
    const auto& memory = device_.memory;
    // identity_ is a copy, refreshed only here; memory written by any other path does not change
    // addressing until the next sync.
    identity_.manufacturer = static_cast<std::uint8_t>(memory.integer("manufacturer_id"));
    identity_.deviceType = static_cast<std::uint8_t>(memory.integer("device_type"));
    identity_.deviceId = static_cast<std::uint32_t>(memory.integer("device_id"));
    identity_.pollingAddress = static_cast<std::uint8_t>(memory.integer("polling_address"));
    identity_.responsePreambles = static_cast<std::size_t>(memory.integer("response_preambles"));
}

} // namespace sim
