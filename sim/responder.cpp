/*
 * Turns a transmitter's command-level answers into encoded HART frames and decides which requests
 * it hears. respond filters with addressed, reads the preamble count, asks the Transmitter for an
 * Answer, and hands a reply frame that echoes the request's address and command to framed. framed
 * puts the response code and device status before the answer's data, encodes, and then writes the
 * answer's requested faults into the bytes. burst takes the same path for the transmitter's
 * published reply and flips burstToPrimary_ on each frame it sends.
 */
#include "sim/responder.h"

#include <stdexcept>
#include <string>

namespace sim {

namespace {

constexpr std::uint8_t kReadUniqueIdentifierWithTag = 11;

// Where the byte count sits: after the preambles, the delimiter, the address
// and the command.
std::size_t byteCountAt(const hart::Frame& frame, std::size_t preambles) {
    // Example: 5 preambles and a long address give 5 + 1 + 5 + 1 = index 12; with a short address,
    // 5 + 1 + 1 + 1 = index 8.
    return preambles + 1 + (frame.address.unique ? 5 : 1) + 1;
}

// The faults go in after encoding: a byte count off by the error (the
// checksum then covers it, so the count is the only fault), then a checksum
// that no longer matches.
void applyFaults(std::vector<std::uint8_t>& bytes, std::size_t byteCount, std::size_t preambles,
                 const FrameFaults& faults) {
    if (faults.byteCountError != 0) {
        bytes[byteCount] = static_cast<std::uint8_t>(bytes[byteCount] + faults.byteCountError);
        // The checksum is recomputed from the delimiter up to the byte before the checksum, so it
        // agrees with the altered count.
        bytes.back() = hart::checksum(std::span(bytes).subspan(preambles, bytes.size() - preambles - 1));
    }
    // XOR with 0xFF changes every bit, so the checksum can never keep its correct value.
    if (faults.badChecksum) bytes.back() ^= 0xFF;
}

} // namespace

Responder::Responder(Transmitter& transmitter) : transmitter_(transmitter) {}

bool Responder::addressed(const hart::Frame& request) const {
    if (request.type != hart::FrameType::Request) return false;
    const Identity& me = transmitter_.identity();
    // A short frame only ever reaches the transmitter for command 0 with a matching polling
    // address; any other short-frame command is ignored.
    if (!request.address.unique) return request.command == 0 && request.address.pollingAddress == me.pollingAddress;
    const hart::LongAddress mine{me.manufacturer, me.deviceType, me.deviceId};
    // The all-zero long address is accepted only together with command 11.
    return *request.address.unique == mine ||
           (request.command == kReadUniqueIdentifierWithTag && *request.address.unique == hart::LongAddress{});
}

std::optional<Response> Responder::respond(const hart::Frame& request, LinkTime now) {
    if (!addressed(request)) return std::nullopt;
    // A change of the count takes effect with the replies after this one.
    const std::size_t preambles = transmitter_.identity().responsePreambles;
    Answer answer = transmitter_.answer(Request{request.command, request.data}, now);
    if (answer.silent) return std::nullopt;

    hart::Frame reply;
    reply.type = hart::FrameType::Reply;
    // The reply keeps the request's address, so the master bit and the unique address match what
    // the master sent.
    reply.address = request.address;
    reply.command = request.command;
    return framed(std::move(reply), answer, preambles);
}

std::optional<Response> Responder::burst(LinkTime now) {
    // The count is read before burst() runs the burst command, as in respond.
    const std::size_t preambles = transmitter_.identity().responsePreambles;
    auto published = transmitter_.burst(now);
    if (!published) return std::nullopt;
    const Identity& me = transmitter_.identity();
    hart::Frame frame;
    frame.type = hart::FrameType::Burst;
    frame.address.unique = hart::LongAddress{me.manufacturer, me.deviceType, me.deviceId};
    frame.address.primaryMaster = burstToPrimary_;
    // Consecutive burst frames alternate between the primary and the secondary master, starting
    // with the primary.
    burstToPrimary_ = !burstToPrimary_;
    frame.command = published->command;
    return framed(std::move(frame), published->answer, preambles);
}

Response Responder::framed(hart::Frame frame, const Answer& answer, std::size_t preambles) const {
    // Read after the transmitter has answered, so a reply to a command that switches burst mode
    // already carries the new state.
    frame.address.burst = transmitter_.bursting();
    frame.data.reserve(2 + answer.data.size());
    frame.data.push_back(answer.responseCode);
    frame.data.push_back(answer.deviceStatus);
    frame.data.insert(frame.data.end(), answer.data.begin(), answer.data.end());
    auto encoded = hart::encodeFrame(frame, preambles);
    // An encoding failure, such as data too long for a frame, becomes std::length_error naming the
    // command.
    if (!encoded) throw std::length_error("reply to command " + std::to_string(frame.command) + ": " +
                                          encoded.error().message);
    Response response{std::move(frame), std::move(encoded).value(), answer.faults.delay};
    // The offset is taken from the unfaulted frame's address, and the fault is applied only to the
    // bytes, so response.frame stays as intended.
    applyFaults(response.bytes, byteCountAt(response.frame, preambles), preambles, answer.faults);
    return response;
}

} // namespace sim
