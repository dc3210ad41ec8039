/*
 * Derives each numbered transmitter's id, tag and device file name from its number. It builds the
 * transmitter's Simulator with that id, a noise seed equal to the number, the tag and the polling
 * address.
 */
#include "sim/numbered_transmitter.h"

#include <stdexcept>

namespace sim {

namespace {

constexpr std::uint8_t kHighestPollingAddress = 63;

} // namespace

std::uint32_t numberedDeviceId(std::size_t number) {
    if (number == 0 || number > kMostNumberedTransmitters)
        throw std::invalid_argument("simulated transmitters are numbered from 1 to " +
                                    std::to_string(kMostNumberedTransmitters) + ", not " + std::to_string(number));
    // Number 1 gives kFactoryDeviceId, and number 5 gives kFactoryDeviceId + 4.
    return static_cast<std::uint32_t>(kFactoryDeviceId + number - 1);
}

std::string numberedTag(std::size_t number) { return "DO " + std::to_string(number); }

std::unique_ptr<Simulator> numberedTransmitter(std::size_t number, std::uint8_t pollingAddress, Options options) {
    if (pollingAddress > kHighestPollingAddress)
        throw std::invalid_argument("polling addresses go from 0 to 63, not " + std::to_string(pollingAddress));
    options.deviceId = numberedDeviceId(number);
    // Seeding with the number gives each transmitter its own noise, the same from run to run.
    options.seed = number;
    auto simulator = std::make_unique<Simulator>(std::move(options));
    auto state = simulator->state();
    state.values["tag"] = host::Variant(numberedTag(number));
    state.values["polling_address"] = host::Variant(static_cast<std::int32_t>(pollingAddress));
    // The tag and polling address are set in a copy of the state, which is then restored into the
    // simulator.
    simulator->restore(state);
    return simulator;
}

std::filesystem::path numberedDeviceFile(const std::filesystem::path& folder, std::size_t number) {
    // A folder and number 7 give folder/device-7.json.
    return folder / ("device-" + std::to_string(number) + ".json");
}

} // namespace sim
