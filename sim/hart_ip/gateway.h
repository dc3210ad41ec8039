#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "hart/ip/message.h"
#include "sim/hart_ip/io_system.h"
#include "sim/hart_ip/line_workers.h"

namespace sim {

// What a gateway allows its clients.
struct GatewayLimits {
    std::size_t sessions = 8;
    // A client's inactivity close timer is kept within these.
    std::chrono::milliseconds shortestTimer{100};
    std::chrono::milliseconds longestTimer{std::chrono::hours(1)};
    // Requests of one session waiting for their lines; beyond them it is told the gateway is busy.
    std::size_t queuedPerSession = 64;
};

// A session's client: its address and port (UDP), or its connection (TCP).
using ClientKey = std::string;

// The server side of HART-IP in front of an I/O system, without the
// network: it keeps the sessions, answers session initiate, keep-alive and
// close, carries token-passing PDUs to the I/O system and its sub-devices,
// and answers direct PDUs for the I/O system itself. The burst frames of
// sub-devices in burst mode go to every session as publish messages. A message with a
// wrong header or byte count gets an error message with the status saying
// why, where its header can be read, and is dropped otherwise.
class Gateway {
public:
    using Clock = std::chrono::steady_clock;
    // Sends one message to the client. It may run on a line's thread, after
    // the session ended.
    using Send = std::function<void(std::vector<std::uint8_t>)>;

    enum class Verdict { Keep, Close }; // what becomes of the client's connection

    // paced: requests hold their lines in real time (see LineWorkers).
    Gateway(IoSystem& io, GatewayLimits limits, bool paced);

    // A whole message from a client: a datagram, or one message of a stream.
    Verdict receive(const ClientKey& client, std::span<const std::uint8_t> message, Clock::time_point now,
                    const Send& send);

    // Ends the sessions left idle past their timers, telling each client with
    // a session close request, and gives their clients.
    std::vector<ClientKey> expire(Clock::time_point now);
    // The client went away.
    void forget(const ClientKey& client);

    std::size_t sessions() const;
    bool has(const ClientKey& client) const;

private:
    struct Session {
        Clock::duration timer;
        Clock::time_point lastHeard;
        std::shared_ptr<std::atomic<std::size_t>> queued; // requests on their lines, counted down there
        Send send;                                       // to the client, as it last reached the gateway
    };

    Verdict initiate(const ClientKey& client, const hart::ip::Message& request, Clock::time_point now,
                     const Send& send);
    void answerDirect(const hart::ip::Message& request, const Send& send);
    // A burst frame a sub-device sent, to every session.
    void publish(const hart::Frame& burst);
    void carry(const std::shared_ptr<std::atomic<std::size_t>>& queued, const hart::ip::Message& request,
               const Send& send);

    IoSystem& io_;
    GatewayLimits limits_;
    mutable std::mutex mutex_;
    std::map<ClientKey, Session> sessions_;
    std::uint16_t sequence_ = 0; // of the gateway's own requests
    LineWorkers lines_; // last: its threads stop before the rest goes
};

} // namespace sim
