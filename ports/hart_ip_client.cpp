/*
 * Runs a HART-IP session with a server over TCP or UDP: a socket is connected, a receiving thread
 * is started, and a session initiate is exchanged before any other request. Each request sent
 * through tryOnce takes a fresh sequence number reserved in pending_, and the receiving thread
 * matches responses by that number and wakes the waiting thread; published token-passing frames
 * are queued instead for listen. The receiving thread also sends keep-alives when nothing has gone
 * out for a third of the inactivity close time. An ended session is recorded in ended_ and wakes
 * every waiter, after which transact and listen reopen it once under a new generation and try
 * again. mutex_ guards the shared state, sendMutex_ the descriptor and its writes, and
 * reopenMutex_ lets one reopen run at a time.
 */
#include "ports/hart_ip_client.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ports {

namespace ip = hart::ip;
using Clock = std::chrono::steady_clock;

namespace {

// The receiving thread looks at least this often whether it should stop.
constexpr std::chrono::milliseconds kLongestPoll{100};
// A session close is asked for once and waited on no longer than this: the
// host is on its way out.
constexpr std::chrono::milliseconds kCloseWait{500};
// Keep-alives go out after this part of the inactivity close time has passed
// without a message, leaving the rest for one to be lost or late.
constexpr int kKeepAliveParts = 3;
// Burst frames kept for a listener that does not come.
constexpr std::size_t kMostKeptBursts = 64;

} // namespace

// Construction connects and initiates the session, so a server that cannot be reached or refuses
// throws hart::PortError here instead of handing back an unopened link.
std::shared_ptr<hart::FrameLink> openHartIpSession(const HartIpSettings& settings) {
    return std::make_shared<HartIpClient>(settings);
}

// inactivityCloseTime_ starts as the time asked for; initiate replaces it with the server's answer
// when that answer is nonzero.
HartIpClient::HartIpClient(HartIpSettings settings)
    : settings_(std::move(settings)), inactivityCloseTime_(settings_.inactivityCloseTime) {
    start();
}

// close runs first so that the session close request can still be answered through the receiving
// thread. stopReceiving then joins that thread and closes the socket.
HartIpClient::~HartIpClient() {
    try {
        close();
    } catch (const hart::PortError&) {
        // The session ends with the socket all the same.
    }
    stopReceiving();
}

// The socket must exist before the thread polls it, and stopping_ is cleared because stopReceiving
// left it true on a reopen. The thread runs before initiate, since the initiate's response reaches
// it only through receiveLoop. On failure the thread is joined and the socket closed, so a throw
// leaves neither behind.
void HartIpClient::start() {
    connectSocket();
    stopping_ = false;
    receiver_ = std::thread([this] { receiveLoop(); });
    try {
        initiate();
    } catch (...) {
        stopReceiving();
        throw;
    }
}

// The thread is joined before the descriptor closes, so it never polls a closed descriptor.
// Because poll waits at most kLongestPoll, the join waits about that long at most. The descriptor
// closes under sendMutex_ so that no send is writing to it at the time.
void HartIpClient::stopReceiving() {
    stopping_ = true;
    if (receiver_.joinable()) receiver_.join();
    std::lock_guard lock(sendMutex_);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

// For example, host gw on port 5094 over TCP gives "HART-IP server gw:5094 (TCP)"; over UDP the
// suffix is left off.
std::string HartIpClient::where() const {
    return "HART-IP server " + settings_.host + ":" + std::to_string(settings_.port) +
           (settings_.transport == IpTransport::Tcp ? " (TCP)" : "");
}

// Every port failure carries the where() prefix. reopen strips it from a nested failure so the
// prefix appears only once.
void HartIpClient::fail(const std::string& what) const { throw hart::PortError(where() + ": " + what); }

// Each resolved address is tried in order until one connects. why keeps the last error, so a
// failure reports the reason of the last attempt.
void HartIpClient::connectSocket() {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = settings_.transport == IpTransport::Tcp ? SOCK_STREAM : SOCK_DGRAM;
    addrinfo* found = nullptr;
    const int error = ::getaddrinfo(settings_.host.c_str(), std::to_string(settings_.port).c_str(), &hints, &found);
    if (error != 0) fail(std::string("cannot find the host: ") + ::gai_strerror(error));
    std::string why = "no address";
    int connected = -1;
    for (const addrinfo* a = found; a && connected < 0; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            why = std::strerror(errno);
            continue;
        }
        // A connected datagram socket hears from the server only.
        if (::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            why = std::strerror(errno);
            ::close(fd);
            continue;
        }
        connected = fd;
    }
    ::freeaddrinfo(found);
    if (connected < 0) fail("cannot connect: " + why);
    // TCP_NODELAY sends each small message without waiting to coalesce it; the result of
    // setsockopt is not checked.
    if (settings_.transport == IpTransport::Tcp) {
        const int on = 1;
        ::setsockopt(connected, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    std::lock_guard lock(sendMutex_);
    fd_ = connected;
}

// SessionInitiate goes through tryOnce without waiting on reopening_, because reopen calls start
// while reopening_ is set. The time is asked for in milliseconds. open_ is set last, so the
// receiving thread sends keep-alives only once a session exists.
void HartIpClient::initiate() {
    const ip::SessionInitiate asked{settings_.primaryMaster ? ip::kPrimaryMaster : ip::kSecondaryMaster,
                                    static_cast<std::uint32_t>(settings_.inactivityCloseTime.count())};
    const auto response = exchange(ip::MessageId::SessionInitiate, ip::encodeSessionInitiate(asked));
    if (!response) fail("no answer to session initiate");
    if (!ip::succeeded(response->header.status)) fail(ip::statusText(response->header.status));
    std::lock_guard lock(mutex_);
    if (auto set = ip::decodeSessionInitiate(response->body); set && set.value().inactivityCloseTime > 0)
        inactivityCloseTime_ = std::chrono::milliseconds(set.value().inactivityCloseTime);
    open_ = true;
}

// closing_ stays set from here on, so sessionToReopen never reopens after a close. When no session
// is open or it has already ended, nothing is sent. The close request gets one try within
// kCloseWait, and its answer is ignored. sessionEnded then wakes the waiters, which fail with "the
// session is closed".
void HartIpClient::close() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
        if (!open_ || ended_) return;
    }
    tryOnce(ip::MessageId::SessionClose, {}, kCloseWait);
    sessionEnded("the session is closed");
}

void HartIpClient::setTrace(Trace trace) {
    std::lock_guard lock(mutex_);
    trace_ = std::move(trace);
}

// The callback runs under mutex_, which is not recursive. A trace callback that calls setTrace or
// counts would block forever.
void HartIpClient::trace(const hart::TraceEntry& entry) {
    std::lock_guard lock(mutex_);
    if (trace_) trace_(entry);
}

hart::LinkCounts HartIpClient::counts() const {
    std::lock_guard lock(mutex_);
    return counts_;
}

// This is the steady clock's time base; listenOnce turns a deadline back into a Clock::time_point.
hart::LinkTime HartIpClient::now() const { return Clock::now().time_since_epoch(); }

// The generation is read before the work, so a failure can show whether the session changed or
// ended since then. On hart::PortError the session is reopened, unless another thread already did
// so, and the work runs once more. A second failure propagates, so the work runs at most twice.
template <class Work>
auto HartIpClient::reopeningOnce(Work work) {
    std::uint64_t seen = 0;
    {
        std::lock_guard lock(mutex_);
        seen = generation_;
    }
    try {
        return work();
    } catch (const hart::PortError&) {
        if (!sessionToReopen(seen)) throw;
    }
    reopen(seen);
    return work();
}

std::optional<hart::Frame> HartIpClient::listen(hart::LinkTime deadline) {
    return reopeningOnce([&] { return listenOnce(deadline); });
}

// Waits until a burst is queued or the session has ended with no reopen under way; during a reopen
// it keeps waiting until the deadline. Queued bursts are handed out even after the end, and only
// an empty queue reports the end. A plain timeout gives nullopt.
std::optional<hart::Frame> HartIpClient::listenOnce(hart::LinkTime deadline) {
    std::unique_lock lock(mutex_);
    changed_.wait_until(lock, Clock::time_point(std::chrono::duration_cast<Clock::duration>(deadline)),
                         [&] { return !bursts_.empty() || (ended_ && !reopening_); });
    if (bursts_.empty()) {
        if (ended_ && !reopening_) fail(*ended_);
        return std::nullopt;
    }
    auto burst = std::move(bursts_.front());
    bursts_.pop_front();
    return burst;
}

void HartIpClient::forgetHeard() {
    std::lock_guard lock(mutex_);
    bursts_.clear();
}

// A retry happens only on no answer or, with retryBusy, on a busy status. For example, retries 2
// gives at most 3 tries, and the last response is returned even when it is still busy.
std::optional<ip::Message> HartIpClient::exchange(ip::MessageId id, std::vector<std::uint8_t> body) {
    std::optional<ip::Message> response;
    for (int attempt = 0; attempt <= settings_.retries; ++attempt) {
        response = tryOnce(id, body, settings_.replyTimeout);
        if (response && !(settings_.retryBusy && response->header.status == ip::kBusy)) break;
    }
    return response;
}

// The address's master bit is always taken from the settings. The frame is encoded once, outside
// reopeningOnce, so a try on a new session sends the same bytes. An encoding failure is
// std::invalid_argument, which never triggers a reopen.
hart::Outcome HartIpClient::transact(const hart::Address& address, std::uint8_t command,
                                     std::span<const std::uint8_t> data) {
    hart::Frame request;
    request.address = address;
    request.address.primaryMaster = settings_.primaryMaster;
    request.command = command;
    request.data.assign(data.begin(), data.end());
    auto encoded = ip::encodeFramePdu(request);
    if (!encoded) throw std::invalid_argument(encoded.error().message);

    return reopeningOnce([&] { return transactOnce(request, encoded.value()); });
}

// Taking reopenMutex_ first waits out a reopen under way, so generation_ and ended_ are read after
// its result.
bool HartIpClient::sessionToReopen(std::uint64_t seen) {
    std::lock_guard reopening(reopenMutex_); // a reopen under way ends first
    std::lock_guard lock(mutex_);
    return !closing_ && (generation_ != seen || ended_);
}

// The generation check lets only the first failing thread reopen; the others return and retry on
// the new session. The old receiving thread is joined before ended_ is cleared, so a late end from
// it cannot mark the new session. generation_ advances even when start fails, and ended_ then
// combines both reasons, for example "the connection broke: ..., and no new session opens: cannot
// connect: ...".
void HartIpClient::reopen(std::uint64_t seen) {
    std::lock_guard reopening(reopenMutex_);
    std::string why;
    {
        std::lock_guard lock(mutex_);
        if (generation_ != seen) return; // another thread opened the new session
        why = ended_.value_or("the session ended");
        reopening_ = true;
        sessionChanged();
    }
    stopReceiving();
    {
        std::lock_guard lock(mutex_);
        ended_.reset();
        open_ = false;
    }
    std::optional<std::string> failed;
    try {
        start();
    } catch (const hart::PortError& e) {
        std::string what = e.what();
        const std::string prefix = where() + ": ";
        failed = what.starts_with(prefix) ? what.substr(prefix.size()) : what;
    }
    std::lock_guard lock(mutex_);
    ++generation_;
    reopening_ = false;
    if (failed) ended_ = why + ", and no new session opens: " + *failed;
    sessionChanged();
    if (failed) fail(*ended_);
}

// Per attempt the request is traced and sent, then counted. A timeout, framing fault or wrong
// reply moves on to the next attempt, and outcome.fault keeps only the first fault. An error
// message or failing status throws, ending the session the request went on when the server reports
// it closed. A reply ends the loop unless worthAnotherTry asks for more.
hart::Outcome HartIpClient::transactOnce(const hart::Frame& request, const std::vector<std::uint8_t>& body) {
    hart::Outcome outcome;
    const auto noteFault = [&outcome](hart::LinkFault fault) {
        if (outcome.fault == hart::LinkFault::None) outcome.fault = fault;
    };
    for (int attempt = 0; attempt <= settings_.retries; ++attempt) {
        const auto start = Clock::now();
        trace({true, hart::LinkFault::None, &request, body});
        std::uint64_t session = 0;
        auto response = tryOnce(ip::MessageId::TokenPassingPdu, body, settings_.replyTimeout, &session);
        ++outcome.tries;
        hart::LinkCounts spent;
        spent.requests = 1;
        spent.retries = attempt > 0 ? 1 : 0;
        // Bytes are counted from what was handed to send, including a UDP datagram dropped as
        // refused. counts_ gets bytes only from send and receiveLoop.
        spent.bytesSent = ip::kHeaderSize + body.size();
        spent.bytesReceived = response ? ip::kHeaderSize + response->body.size() : 0;
        spent.busy = Clock::now() - start;
        outcome.spent += spent;
        {
            std::lock_guard lock(mutex_);
            counts_.requests += spent.requests;
            counts_.retries += spent.retries;
            counts_.busy += spent.busy;
        }
        if (!response) {
            noteFault(hart::LinkFault::Timeout);
            trace({false, hart::LinkFault::Timeout, nullptr, {}});
            continue;
        }
        const auto status = response->header.status;
        // With the Error type and a success status, the refusal is a one-byte code in the body.
        if (response->header.type == ip::MessageType::Error && status == ip::kSuccess) {
            // The refusal is in the body's error code.
            const bool coded = response->body.size() == 1;
            const std::string why = coded ? ip::errorCodeText(response->body[0]) : "an error without its code";
            if (coded && response->body[0] == ip::kErrorSessionClosed) sessionEnded(session, why);
            fail(why);
        }
        if (status == ip::kBusy && settings_.retryBusy) continue;
        if (!ip::succeeded(status)) {
            if (status == ip::kSessionClosed) sessionEnded(session, ip::statusText(status));
            fail(ip::statusText(status));
        }
        auto frame = ip::decodeFramePdu(response->body);
        if (!frame) {
            noteFault(hart::LinkFault::Framing);
            trace({false, hart::LinkFault::Framing, nullptr, response->body});
            continue;
        }
        trace({false, hart::LinkFault::None, &frame.value(), response->body});
        if (frame.value().type != hart::FrameType::Reply || !hart::answers(frame.value(), request)) {
            noteFault(hart::LinkFault::WrongReply);
            continue;
        }
        outcome.reply = std::move(frame).value();
        if (!hart::worthAnotherTry(*outcome.reply, settings_.retryBusy)) break;
    }
    return outcome;
}

// The sequence is reserved in pending_ before sending, so a response arriving before this thread
// waits again is still matched. The lock is released during send so the receiving thread can
// deliver. sentOn reports the generation the request went on. The deadline is fixed, so spurious
// wakeups do not extend the wait. A timeout on a live session gives nullopt, while an ended
// session throws.
std::optional<ip::Message> HartIpClient::tryOnce(ip::MessageId id, const std::vector<std::uint8_t>& body,
                                                 std::chrono::milliseconds wait, std::uint64_t* sentOn) {
    std::unique_lock lock(mutex_);
    const bool initiating = id == ip::MessageId::SessionInitiate;
    // A new session is being opened: the request goes on it.
    if (!initiating) changed_.wait(lock, [&] { return !reopening_; });
    if (ended_) fail(*ended_);
    const std::uint64_t session = generation_;
    if (sentOn) *sentOn = session;
    const std::uint16_t sequence = newSequence();
    pending_[sequence];
    lock.unlock();

    ip::Message request;
    request.header.id = id;
    request.header.sequence = sequence;
    request.body = body;
    try {
        send(request);
    } catch (...) {
        lock.lock();
        pending_.erase(sequence);
        throw;
    }

    lock.lock();
    // The session the request went on is over once another is being opened,
    // even where that one is open before this thread looks.
    const auto over = [&] { return ended_ || (!initiating && (reopening_ || generation_ != session)); };
    auto& waiting = pending_.at(sequence);
    waiting.answered.wait_until(lock, Clock::now() + wait, [&] { return waiting.response || over(); });
    auto response = std::move(waiting.response);
    pending_.erase(sequence);
    if (!response && over()) fail(ended_.value_or("the session ended"));
    return response;
}

// The 16-bit counter wraps from 65535 to 0. For example, nextSequence_ 7 with 7 still pending
// gives 8, and nextSequence_ becomes 9.
std::uint16_t HartIpClient::newSequence() {
    // Numbers still waited on are skipped: a response is known by its number.
    std::uint16_t sequence = 0;
    do sequence = nextSequence_++;
    while (pending_.contains(sequence));
    return sequence;
}

// The loop repeats because a stream send may take only part of the bytes. MSG_NOSIGNAL makes a
// closed TCP peer an error instead of a signal. lastSent_ is set after every send, including
// keep-alives, and it paces the next keep-alive.
void HartIpClient::send(const ip::Message& message) {
    const auto bytes = ip::encodeMessage(message);
    if (!bytes) throw std::invalid_argument(bytes.error().message);
    {
        std::lock_guard lock(sendMutex_);
        std::span<const std::uint8_t> left(bytes.value());
        while (!left.empty()) {
            const auto n = ::send(fd_, left.data(), left.size(), MSG_NOSIGNAL);
            if (n < 0) {
                if (errno == EINTR) continue;
                // The server is not there (yet): as a datagram lost.
                if (errno == ECONNREFUSED && settings_.transport == IpTransport::Udp) break;
                fail(std::string("cannot send: ") + std::strerror(errno));
            }
            left = left.subspan(static_cast<std::size_t>(n));
        }
    }
    std::lock_guard lock(mutex_);
    counts_.bytesSent += bytes.value().size();
    lastSent_ = Clock::now();
}

// Each pass either sends a keep-alive that is due or polls until one is due, for at most
// kLongestPoll. For example, a 30000 ms close time makes one due 10000 ms after the last send.
// After a failed keep-alive ends the session, open_ && !ended_ stops further ones.
void HartIpClient::receiveLoop() {
    ip::StreamReader stream;
    std::vector<std::uint8_t> buffer(ip::kMostMessageBytes);
    while (!stopping_) {
        Clock::duration untilKeepAlive = kLongestPoll;
        bool keepAlive = false;
        {
            std::lock_guard lock(mutex_);
            if (open_ && !ended_) {
                const auto due = lastSent_ + inactivityCloseTime_ / kKeepAliveParts;
                keepAlive = Clock::now() >= due;
                untilKeepAlive = std::max<Clock::duration>(Clock::duration::zero(), due - Clock::now());
            }
        }
        if (keepAlive) {
            try {
                // Its response is dropped as any other without a request waiting.
                ip::Message message;
                message.header.id = ip::MessageId::KeepAlive;
                {
                    std::lock_guard lock(mutex_);
                    // The number is not entered in pending_, so deliver finds no waiter for the
                    // keep-alive's response.
                    message.header.sequence = newSequence();
                }
                send(message);
            } catch (const hart::PortError& e) {
                sessionEnded(e.what());
            }
            continue;
        }
        pollfd watch{fd_, POLLIN, 0};
        // Rounding up keeps a wait of under 1 ms from becoming a zero-timeout poll that spins.
        const auto waitMs = std::chrono::ceil<std::chrono::milliseconds>(std::min<Clock::duration>(untilKeepAlive, kLongestPoll));
        const int ready = ::poll(&watch, 1, static_cast<int>(waitMs.count()));
        if (ready <= 0) continue;
        const auto n = ::recv(fd_, buffer.data(), buffer.size(), 0);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == ECONNREFUSED) continue;
            sessionEnded(std::string("the connection broke: ") + std::strerror(errno));
            return;
        }
        const std::span<const std::uint8_t> received(buffer.data(), static_cast<std::size_t>(n));
        {
            std::lock_guard lock(mutex_);
            counts_.bytesReceived += received.size();
        }
        // UDP is checked before n == 0 because an empty datagram does not close anything: it fails
        // to decode and is dropped.
        if (settings_.transport == IpTransport::Udp) {
            // A datagram that is no message is dropped, as a lost one.
            if (auto message = ip::decodeMessage(received)) deliver(std::move(message).value());
            continue;
        }
        if (n == 0) {
            sessionEnded("the server closed the connection");
            return;
        }
        // StreamReader joins bytes across recv calls into whole messages. A broken stream ends the
        // session and the thread.
        for (auto& message : stream.push(received)) deliver(std::move(message));
        if (stream.broken()) {
            sessionEnded("the server sent a broken message: " + stream.broken()->message);
            return;
        }
    }
}

// A server-sent session close is answered with success, and the session then ends. Only responses,
// errors and NAKs are matched to a waiter; the first answer is kept and later ones for the same
// number are dropped.
void HartIpClient::deliver(ip::Message message) {
    const auto& header = message.header;
    if (header.type == ip::MessageType::Request && header.id == ip::MessageId::SessionClose) {
        try {
            send(ip::responseTo(header, ip::kSuccess));
        } catch (const hart::PortError&) {
            // Closed either way.
        }
        sessionEnded("the server closed the session");
        return;
    }
    if (header.type == ip::MessageType::Publish) {
        hear(message);
        return;
    }
    if (header.type != ip::MessageType::Response && header.type != ip::MessageType::Error &&
        header.type != ip::MessageType::Nak)
        return;
    std::lock_guard lock(mutex_);
    const auto waiting = pending_.find(header.sequence);
    // A late response to a try given up on, or to a keep-alive.
    if (waiting == pending_.end() || waiting->second.response) return;
    waiting->second.response = std::move(message);
    waiting->second.answered.notify_one();
}

// Only token-passing publications that decode to non-request frames are kept. At most 64 are held,
// the oldest dropped first, and notify_all wakes listen.
void HartIpClient::hear(const ip::Message& published) {
    if (published.header.id != ip::MessageId::TokenPassingPdu) return;
    auto frame = ip::decodeFramePdu(published.body);
    if (!frame || frame.value().type == hart::FrameType::Request) return;
    trace({false, hart::LinkFault::None, &frame.value(), published.body});
    std::lock_guard lock(mutex_);
    // Nobody listening: the oldest go first.
    if (bursts_.size() >= kMostKeptBursts) bursts_.pop_front();
    bursts_.push_back(std::move(frame).value());
    changed_.notify_all();
}

// Ignored when the answer came on an older session, during a reopen, or after an end is already
// recorded, so the first reason stays.
void HartIpClient::sessionEnded(std::uint64_t session, const std::string& why) {
    std::lock_guard lock(mutex_);
    if (session != generation_ || reopening_ || ended_) return;
    ended_ = why;
    sessionChanged();
}

// Keeps the first reason, yet wakes the waiters on every call.
void HartIpClient::sessionEnded(const std::string& why) {
    std::lock_guard lock(mutex_);
    if (!ended_) ended_ = why;
    sessionChanged();
}

// The caller holds mutex_. Every pending request waiter is woken so it can recheck over() and
// ended_.
void HartIpClient::sessionChanged() {
    changed_.notify_all();
    for (auto& [sequence, waiting] : pending_) waiting.answered.notify_one();
}

} // namespace ports
