#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ddhost {

// A network address as the command line gives it.
struct HostPort {
    std::string host;
    std::optional<std::uint16_t> port; // none: the default
};

// HOST, HOST:PORT, [IPV6] or [IPV6]:PORT; a port from 0 to 65535. Throws
// std::invalid_argument saying in a few words what is wrong.
HostPort hostPort(const std::string& text);

} // namespace ddhost
