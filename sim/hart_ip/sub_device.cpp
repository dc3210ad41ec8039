/*
 * Builds a numbered transmitter's full Simulator only on demand. Until then, its identity, tag and
 * revisions come from the factory settings and its number. awake creates the simulator, loading
 * the device file if one exists, and later calls read from it.
 */
#include "sim/hart_ip/sub_device.h"

#include <stdexcept>
#include <variant>

#include "sim/device_file.h"
#include "sim/factory_values.h"
#include "sim/numbered_transmitter.h"

namespace sim {

namespace {

// Throws std::logic_error if the factory has no setting of that name or it is not a 32-bit
// integer.
std::int32_t factoryInteger(const char* variable) {
    const FactorySetting* setting = factorySetting(variable);
    if (!setting || !std::holds_alternative<std::int32_t>(*setting))
        throw std::logic_error(std::string("the factory keeps no whole number as ") + variable);
    return std::get<std::int32_t>(*setting);
}

} // namespace

SubDevice::SubDevice(std::size_t number, std::uint8_t pollingAddress, Options options, std::filesystem::path folder)
    : number_(number), pollingAddress_(pollingAddress), options_(std::move(options)), folder_(std::move(folder)) {
    asleep_.manufacturer = static_cast<std::uint8_t>(factoryInteger("manufacturer_id"));
    asleep_.deviceType = static_cast<std::uint8_t>(factoryInteger("device_type"));
    asleep_.deviceId = numberedDeviceId(number);
    asleep_.pollingAddress = pollingAddress;
    asleep_.responsePreambles = static_cast<std::size_t>(factoryInteger("response_preambles"));
    // An existing device file wakes the device at once, so IoSystem routes by the identity stored
    // in the file.
    if (!folder_.empty() && std::filesystem::exists(numberedDeviceFile(folder_, number_))) awake();
}

Simulator& SubDevice::awake() {
    // The simulator is built once; later calls return the same one.
    if (!simulator_) {
        auto simulator = numberedTransmitter(number_, pollingAddress_, options_);
        if (!folder_.empty()) {
            const auto file = numberedDeviceFile(folder_, number_);
            if (std::filesystem::exists(file)) loadDeviceFile(*simulator, file.string());
        }
        simulator_ = std::move(simulator);
    }
    return *simulator_;
}

const Identity& SubDevice::identity() const { return simulator_ ? simulator_->identity() : asleep_; }

Answer SubDevice::answer(const Request& request, LinkTime now) { return awake().answer(request, now); }

// An asleep device never bursts, which matches bursting() returning false without a simulator.
std::optional<Burst> SubDevice::burst(LinkTime now) {
    return simulator_ ? simulator_->burst(now) : std::nullopt;
}

std::int32_t SubDevice::integer(const char* variable) const {
    return simulator_ ? static_cast<std::int32_t>(simulator_->value(variable).toNumber()) : factoryInteger(variable);
}

std::string SubDevice::tag() const {
    if (!simulator_) return numberedTag(number_);
    const auto* text = simulator_->value("tag").get<std::string>();
    // A tag value that is not a string gives an empty tag.
    return text ? *text : std::string();
}

std::uint8_t SubDevice::universalRevision() const {
    return static_cast<std::uint8_t>(integer("universal_revision"));
}

std::uint8_t SubDevice::deviceRevision() const { return static_cast<std::uint8_t>(integer("transmitter_revision")); }

void SubDevice::save() const {
    // Does nothing while asleep or without a folder, so only devices that have answered are
    // written.
    if (simulator_ && !folder_.empty()) saveDeviceFile(*simulator_, numberedDeviceFile(folder_, number_).string());
}

} // namespace sim
