#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <unordered_map>
#include <variant>
#include <vector>

#include "hart/frame.h"
#include "hart/link_settings.h"
#include "hart/master.h"
#include "sim/hart_ip/sub_device.h"
#include "sim/in_process_link.h"
#include "sim/simulator.h"

namespace sim {

struct IoSystemOptions {
    std::size_t devices = 1;        // numbered transmitters DO 1 to DO N
    std::uint32_t bitRate = 1200;   // of every line; the time a request takes on its line scales with it
    std::filesystem::path stateFolder; // a device file per transmitter; empty for none
    Options deviceOptions;          // faults and access codes of every transmitter
};

// How the I/O system is built: multidrop lines of up to 15 transmitters,
// eight lines (channels) to an I/O card.
inline constexpr std::size_t kDevicesPerLine = 15;
inline constexpr std::size_t kLinesPerCard = 8;
inline constexpr std::size_t kMostSubDevices = 1000;

// What a request to a sub-device got on its line.
struct LineReply {
    std::optional<hart::Frame> reply; // none: no usable reply after the line's retries
    LinkTime lineTime{0};             // how long the request held the line
};

// The I/O system's own reply, or the line that carries the request; or
// neither (monostate): nobody on the I/O system is addressed.
using Routing = std::variant<std::monostate, hart::Frame, std::size_t>;

// A simulated I/O system in front of numbered transmitters: it answers
// command 0 with its own identity, command 74 (its capabilities) and command
// 84 (the identity summary of a sub-device; index 0 is itself), and passes a
// long frame to the sub-device of that unique address over its line. Each
// line is a master on a simulated line of its own, whose clock counts the
// time the real line would take at the bit rate. Requests on one line take
// turns; lines are independent of each other and may be used from their own
// threads.
class IoSystem {
public:
    // Throws std::invalid_argument for no transmitters or more than
    // kMostSubDevices, and for a device file it cannot take.
    explicit IoSystem(IoSystemOptions options);
    ~IoSystem();

    std::size_t lines() const { return lines_.size(); }
    std::size_t devices() const { return devices_.size(); }
    hart::LongAddress address() const;

    // Where the request goes.
    Routing route(const hart::Frame& request);

    // The I/O system's own reply to a command addressed to it, as a direct
    // PDU carries one (no frame around it): response code, device status
    // and data. A command it does not know gets "not implemented".
    std::vector<std::uint8_t> answerOwn(std::uint16_t command, std::span<const std::uint8_t> data);

    // Carries a request over its line and waits for the reply, as a master on
    // the line does (retries included).
    LineReply transact(std::size_t line, const hart::Frame& request);

    // The time the line has been busy so far.
    LinkTime lineTime(std::size_t line) const;

    // Whether a transmitter on the line is in burst mode.
    bool bursting(std::size_t line) const;
    // The burst frames the line's master heard and kept during its requests,
    // and those it hears listening for that long (line time) after them.
    struct Heard {
        std::vector<hart::Frame> bursts;
        LinkTime lineTime{0}; // how long it listened
    };
    Heard listen(std::size_t line, LinkTime span);

    // The transmitter of that number (from 1).
    const SubDevice& device(std::size_t number) const { return *devices_.at(number - 1); }

    // Writes the device file of every transmitter that answered, where there
    // is a folder. Throws std::runtime_error naming the first that failed,
    // after trying them all.
    void save() const;

private:
    struct Line;

    std::optional<hart::Frame> ownReply(const hart::Frame& request);
    std::vector<std::uint8_t> identitySummary(std::size_t index);

    IoSystemOptions options_;
    std::vector<SubDevice*> devices_; // owned by their lines' links, by number
    std::vector<std::unique_ptr<Line>> lines_;
    std::unordered_map<std::uint32_t, std::size_t> lineOfDeviceId_;
};

} // namespace sim
