#pragma once

#include <cstdint>
#include <span>
#include <string>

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

} // namespace hart
