#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "sim/simulator.h"
#include "sim/transmitter.h"

namespace sim {

// Numbered transmitter K on a multidrop line behind an I/O system. It comes
// to life on the first request it answers (a simulated transmitter holds its
// whole description, and a plant's worth of them would not fit), or at once
// where its device file exists. Until then it is known by what its number
// gives it: id, tag and address.
class SubDevice final : public Transmitter {
public:
    // folder: where its device file is kept; empty for none.
    SubDevice(std::size_t number, std::uint8_t pollingAddress, Options options, std::filesystem::path folder);

    std::size_t number() const { return number_; }
    const Identity& identity() const override;
    Answer answer(const Request& request, LinkTime now) override;
    bool bursting() const override { return simulator_ && simulator_->bursting(); }
    std::optional<Burst> burst(LinkTime now) override;

    std::string tag() const;
    std::uint8_t universalRevision() const;
    std::uint8_t deviceRevision() const;
    // Null until it first answered.
    const Simulator* simulator() const { return simulator_.get(); }

    // Writes its device file where it came to life and has a folder.
    // Throws std::runtime_error when the file cannot be written.
    void save() const;

private:
    Simulator& awake();
    std::int32_t integer(const char* variable) const;

    std::size_t number_;
    std::uint8_t pollingAddress_;
    Options options_;
    std::filesystem::path folder_;
    Identity asleep_;
    std::unique_ptr<Simulator> simulator_;
};

} // namespace sim
