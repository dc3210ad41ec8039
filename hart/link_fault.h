#pragma once

#include <string_view>

namespace hart {

// Why a frame or a transaction failed on the link. Response codes and device
// status are the device's own word and are no link faults.
enum class LinkFault {
    None,
    Timeout,    // nothing came in time
    Checksum,   // a frame whose longitudinal parity did not match
    Framing,    // preambles followed by no delimiter this link knows
    Length,     // a frame cut short before its byte count was reached
    WrongReply, // a reply from another device, or to another command
};

std::string_view toText(LinkFault fault);

} // namespace hart
