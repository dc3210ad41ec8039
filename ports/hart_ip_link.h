#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "hart/frame_link.h"
#include "hart/ip/message.h"

namespace ports {

enum class IpTransport { Udp, Tcp };

// Where a HART-IP server is and how a session with it is kept.
struct HartIpSettings {
    std::string host;
    std::uint16_t port = hart::ip::kDefaultPort;
    IpTransport transport = IpTransport::Udp;
    // Asked for at session initiate; the server may set another. Keep-alives
    // go out well before it runs out.
    std::chrono::milliseconds inactivityCloseTime{60000};
    // One try's wait for a response. The server's own line to the device
    // runs at 1200 bit/s and other clients' requests may queue before ours.
    std::chrono::milliseconds replyTimeout{5000};
    int retries = 3; // further tries of a request that got no response, or a busy one
    bool retryBusy = true;
    bool primaryMaster = true;
};

// A session with the HART-IP server, open: HART frames go out in
// token-passing messages and come back the same way, from as many threads
// as like at once. Closing the link closes the session. Throws PortError
// where no session can be opened, naming why in plain words (no server
// answers, all sessions in use, ...). The native build only: elsewhere it
// throws PortError saying HART-IP is not in that build.
std::shared_ptr<hart::FrameLink> openHartIpSession(const HartIpSettings& settings);

} // namespace ports
