/*
 * Parses a command-line network address into a host and an optional port, refusing malformed text
 * with std::invalid_argument whose message names what is wrong. An IPv6 host must be bracketed
 * whenever it is given, so its colons are never taken for the port separator.
 */
#include "tools/ddhost/host_port.h"

#include <charconv>
#include <stdexcept>

#include "workbench/input_text.h"

namespace ddhost {

HostPort hostPort(const std::string& text) {
    const auto refuse = [](const std::string& why) { return std::invalid_argument(why); };
    HostPort address;
    std::optional<std::string> port;
    // Bracketed form: the host is what lies between "[" and the first "]", and anything after "]"
    // must be ":" and a port; "[::1]:5094" gives host "::1" and port "5094".
    if (text.starts_with("[")) {
        const auto close = text.find(']');
        if (close == std::string::npos) throw refuse("an IPv6 address needs its closing ]");
        address.host = text.substr(1, close - 1);
        if (close + 1 < text.size()) {
            if (text[close + 1] != ':') throw refuse("a port follows the address after a colon");
            port = text.substr(close + 2);
        }
    } else {
        // With no colon, rfind gives npos and substr keeps the whole text as the host; "::1:80"
        // leaves host "::1", which still holds a colon and is refused.
        const auto colon = text.rfind(':');
        address.host = text.substr(0, colon);
        if (colon != std::string::npos) {
            if (address.host.find(':') != std::string::npos) throw refuse("an IPv6 address goes in brackets");
            port = text.substr(colon + 1);
        }
    }
    // Catches "", ":80" and "[]".
    if (address.host.empty()) throw refuse("the host is missing");
    if (port) {
        if (port->empty()) throw refuse("the port is missing after the colon");
        unsigned value = 0;
        const auto end = port->data() + port->size();
        // The whole port must be digits: "80x" stops early, "-1" and "+1" fail to parse, and
        // "70000" is over the limit.
        const auto [stop, error] = std::from_chars(port->data(), end, value);
        if (error != std::errc{} || stop != end || value > 65535)
            throw refuse("the port is a number from 0 to 65535, not " + wb::inQuotes(*port));
        address.port = static_cast<std::uint16_t>(value);
    }
    return address;
}

} // namespace ddhost
