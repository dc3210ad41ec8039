#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "hart/ip/message.h"
#include "ports/hart_ip_link.h"

namespace ports {

// The client side of a HART-IP session over UDP or TCP. Requests carry
// sequence numbers of their own; a response is matched to its request by
// it, so a late response to a try given up on is dropped. One thread
// receives for all and sends the keep-alives. Where the server ends the
// session (answers "session closed", closes the connection or times the
// session out), the next request opens a new one (a new connection over
// TCP) and is sent again, once; the threads sharing the link wait for that
// one new session.
class HartIpClient final : public hart::FrameLink {
public:
    // Connects and initiates the session as the settings' master.
    explicit HartIpClient(HartIpSettings settings);
    // Closes the session.
    ~HartIpClient() override;
    HartIpClient(const HartIpClient&) = delete;
    HartIpClient& operator=(const HartIpClient&) = delete;

    void setTrace(Trace trace) override;
    hart::Outcome transact(const hart::Address& address, std::uint8_t command,
                           std::span<const std::uint8_t> data) override;
    hart::LinkCounts counts() const override;
    hart::LinkTime now() const override;
    // The burst frames the server publishes (sub-devices in burst mode), in
    // the order they came; a publish message is never taken for a response.
    std::optional<hart::Frame> listen(hart::LinkTime deadline) override;
    void forgetHeard() override;

    // The inactivity close time the server set.
    std::chrono::milliseconds inactivityCloseTime() const { return inactivityCloseTime_; }

    // A request of that message id and its response, retried where none came;
    // none after the retries. Throws PortError once the session is closed.
    std::optional<hart::ip::Message> exchange(hart::ip::MessageId id, std::vector<std::uint8_t> body);

    // Closes the session where it is open; the link is of no further use.
    void close();

private:
    // A request waiting for its response. Each has its own wake-up, so that a
    // response wakes its one waiting thread, not every thread of the session.
    struct Pending {
        std::optional<hart::ip::Message> response;
        std::condition_variable answered;
    };

    // Connects, starts receiving and initiates the session; leaves nothing
    // running where that fails.
    void start();
    void stopReceiving();
    void connectSocket();
    void initiate();
    // The request, as a FrameLink sends it, on the session as it is.
    hart::Outcome transactOnce(const hart::Frame& request, const std::vector<std::uint8_t>& body);
    std::optional<hart::Frame> listenOnce(hart::LinkTime deadline);
    // Runs the work on the session; where it fails because the server ended
    // the session, opens a new one and runs it again, once.
    template <class Work>
    auto reopeningOnce(Work work);
    // Whether a request that failed with the session it saw should go again
    // on a new session.
    bool sessionToReopen(std::uint64_t seen);
    // Opens a new session unless one was opened after the one seen. Throws
    // PortError naming both why the old one ended and why no new one opens.
    void reopen(std::uint64_t seen);
    // Sends the request under a new sequence number and waits that long for
    // its response; sentOn: the session it went on.
    std::optional<hart::ip::Message> tryOnce(hart::ip::MessageId id, const std::vector<std::uint8_t>& body,
                                             std::chrono::milliseconds wait, std::uint64_t* sentOn = nullptr);
    // A sequence number no request waits on; the mutex held.
    std::uint16_t newSequence();
    void send(const hart::ip::Message& message);
    void receiveLoop();
    void deliver(hart::ip::Message message);
    void hear(const hart::ip::Message& published);
    void sessionEnded(const std::string& why);
    // Ends that session, where it is still the one open: a late "session
    // closed" to a request on the one before ends no new session.
    void sessionEnded(std::uint64_t session, const std::string& why);
    // Wakes every thread that waits, for the session's state changed; the
    // mutex held.
    void sessionChanged();
    [[noreturn]] void fail(const std::string& what) const;
    void trace(const hart::TraceEntry& entry);
    std::string where() const;

    HartIpSettings settings_;
    int fd_ = -1;
    std::chrono::milliseconds inactivityCloseTime_;

    mutable std::mutex mutex_; // guards what follows, up to the thread
    std::condition_variable changed_;          // the session's state, and burst frames heard
    std::deque<hart::Frame> bursts_;           // published, not taken yet
    std::map<std::uint16_t, Pending> pending_; // node-based: a waiter's entry stays put
    std::uint16_t nextSequence_ = 1;
    bool open_ = false;                // the server accepted the session
    std::optional<std::string> ended_; // why the session is over
    bool closing_ = false;             // the host closed it: not to be opened again
    bool reopening_ = false;           // requests wait for the new session
    std::uint64_t generation_ = 0;     // sessions opened before this one
    hart::LinkCounts counts_;
    Trace trace_;
    std::chrono::steady_clock::time_point lastSent_;

    std::mutex reopenMutex_;
    std::mutex sendMutex_; // and the socket
    std::atomic<bool> stopping_{false};
    std::thread receiver_;
};

} // namespace ports
