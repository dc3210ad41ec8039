#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "sim/transmitter.h"

namespace testing_support {

// A transmitter whose answers a test gives as a function; it keeps every
// request it was asked. Command 0 is answered with its identity unless the
// function says otherwise.
class FakeTransmitter final : public sim::Transmitter {
public:
    using Answering = std::function<sim::Answer(const sim::Request&, std::size_t asked)>;

    explicit FakeTransmitter(Answering answering = {}, sim::Identity identity = {90, 195, 0x0A0B0C, 0})
        : answering_(std::move(answering)), identity_(identity) {}

    const sim::Identity& identity() const override { return identity_; }

    // While set, the transmitter is in burst mode and publishes what it gives.
    std::function<sim::Answer()> publishes;
    std::uint8_t burstCommand = 1;
    bool bursting() const override { return static_cast<bool>(publishes); }
    std::optional<sim::Burst> burst(sim::LinkTime) override {
        if (!publishes) return std::nullopt;
        return sim::Burst{burstCommand, publishes()};
    }

    sim::Answer answer(const sim::Request& request, sim::LinkTime) override {
        requests.push_back(request);
        if (answering_) return answering_(request, requests.size() - 1);
        return request.command == 0 ? identityAnswer() : sim::Answer{};
    }

    // Command 0's reply data: 254, manufacturer, device type, 5 preambles,
    // revisions 5, 2, 4, hardware 21 with signalling code 6, flags 1, device id.
    sim::Answer identityAnswer() const {
        sim::Answer a;
        a.data = {254, identity_.manufacturer, identity_.deviceType, 5, 5, 2, 4, 21 << 3 | 6, 1,
                  static_cast<std::uint8_t>(identity_.deviceId >> 16), static_cast<std::uint8_t>(identity_.deviceId >> 8),
                  static_cast<std::uint8_t>(identity_.deviceId)};
        return a;
    }

    std::vector<sim::Request> requests;

private:
    Answering answering_;
    sim::Identity identity_;
};

inline sim::Answer silence() {
    sim::Answer a;
    a.silent = true;
    return a;
}

// Only the two status bytes, as a device that refuses sends them.
inline sim::Answer refusal(std::uint8_t responseCode, std::uint8_t deviceStatus) {
    sim::Answer a;
    a.responseCode = responseCode;
    a.deviceStatus = deviceStatus;
    return a;
}

} // namespace testing_support
