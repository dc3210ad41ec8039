#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "sim/hart_ip/gateway.h"

namespace ports {

// Where a HART-IP server listens; port 0 takes a free one.
struct ListenAddress {
    std::string host = "127.0.0.1";
    std::uint16_t port = 5094;
    bool tcp = false;
};

// A gateway on a socket: over UDP each client's address and port has its
// session; over TCP each connection is one session, closed with it. One
// thread reads every socket without waiting on any client; replies go out
// from the lines' threads as their requests come back.
class HartIpServer {
public:
    // Binds the socket. Throws hart::PortError naming the address when it cannot.
    HartIpServer(sim::Gateway& gateway, const ListenAddress& where);
    ~HartIpServer();
    HartIpServer(const HartIpServer&) = delete;
    HartIpServer& operator=(const HartIpServer&) = delete;

    // The port it listens on.
    std::uint16_t port() const { return port_; }
    // "HOST:PORT", with the protocol: "udp 127.0.0.1:5094".
    std::string describe() const;

    // Serves until stop is set; sees it within a tenth of a second.
    void serve(const std::atomic<bool>& stop);

private:
    void serveDatagrams(const std::atomic<bool>& stop);
    void serveConnections(const std::atomic<bool>& stop);

    sim::Gateway& gateway_;
    ListenAddress where_;
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

} // namespace ports
