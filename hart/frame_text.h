#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "hart/master.h"

namespace hart {

// Bytes as upper-case hex pairs separated by spaces.
std::string hexText(std::span<const std::uint8_t> bytes);

// One line of a frame trace: direction, the decoded header (frame type,
// address, command, byte count, and for replies the response code or
// communication errors and the device status), then the bytes in hex.
//   > STX short 0 cmd 0 bc 0 | FF FF FF FF FF 02 80 00 00 82
//   < ACK long 1A-C3-0A0B0C cmd 1 bc 7 rc 0 status 00 | FF FF ...
//   < bad checksum | FF FF 86 ...
std::string traceLine(const TraceEntry& entry);

// A field of a command's data that a trace must not show: where the data
// holds the lead bytes at leadAt (a member index after a reply's status
// bytes), the bytes from offset on, length of them.
struct SecretField {
    FrameType type = FrameType::Request;
    std::uint8_t command = 0;
    std::size_t leadAt = 0;
    std::vector<std::uint8_t> lead;
    std::size_t offset = 0; // in the data, a reply's status bytes included
    std::size_t length = 0;
};

// Trace lines with the secret fields' bytes shown as "**", and the checksum
// too, which would give them away. The reply to a request that carried a
// secret hides all its data; so does a broken frame that may hold one.
class FrameTrace {
public:
    explicit FrameTrace(std::vector<SecretField> secrets = {}) : secrets_(std::move(secrets)) {}

    std::string line(const TraceEntry& entry);

private:
    std::vector<SecretField> secrets_;
    bool secretRequest_ = false;
};

} // namespace hart
