/*
 * Gives each link fault a short readable phrase; a value outside the enumeration passes the switch
 * and gets the catch-all phrase.
 */
#include "hart/link_fault.h"

namespace hart {

std::string_view toText(LinkFault fault) {
    switch (fault) {
    case LinkFault::None: return "no fault";
    case LinkFault::Timeout: return "no answer in time";
    case LinkFault::Checksum: return "bad checksum";
    case LinkFault::Framing: return "framing error";
    case LinkFault::Length: return "frame cut short";
    case LinkFault::WrongReply: return "reply not to this request";
    }
    return "unknown fault";
}

} // namespace hart
