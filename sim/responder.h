#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "hart/frame.h"
#include "sim/transmitter.h"

namespace sim {

// A reply on its way to the line, with the faults asked for already in it.
struct Response {
    hart::Frame frame;                   // as meant, before the faults
    std::vector<std::uint8_t> bytes;
    std::chrono::milliseconds delay{0}; // a late start the transmitter asked for
};

// The frame side of a simulated transmitter: it hears every request on the
// line, answers those addressed to it, and puts the reply into a frame. A
// short frame reaches it with command 0 and its polling address; a long one
// with its unique address, or with the all-zero address for command 11. A
// reply starts with the preambles the transmitter held when the request came.
// Its frames carry the burst bit while it is in burst mode.
class Responder {
public:
    explicit Responder(Transmitter& transmitter);

    // None: the request is not for this transmitter, or it stays silent.
    std::optional<Response> respond(const hart::Frame& request, LinkTime now);

    // The next burst frame, naming the primary and the secondary master in
    // turn; none while the transmitter does not burst.
    std::optional<Response> burst(LinkTime now);

private:
    bool addressed(const hart::Frame& request) const;
    Response framed(hart::Frame frame, const Answer& answer, std::size_t preambles) const;

    Transmitter& transmitter_;
    bool burstToPrimary_ = true;
};

} // namespace sim
