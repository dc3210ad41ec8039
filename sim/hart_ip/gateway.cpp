/*
 * Runs the HART-IP session layer over an IoSystem. receive reads a client's message, answers
 * session messages itself and passes PDUs on; expire ends idle sessions. Sessions live in a map
 * keyed by client and guarded by mutex_. Each path copies what it needs, such as the send function
 * and the queued counter, and releases the lock before sending. Token-passing PDUs are answered at
 * once when the IoSystem keeps them, or handed to LineWorkers, whose callback may run later on a
 * line thread. Burst frames reach publish through the callback given at construction.
 */
#include "sim/hart_ip/gateway.h"

#include <algorithm>
#include <variant>

namespace sim {

namespace ip = hart::ip;

namespace {

// A failed encoding sends nothing and tells the caller nothing.
void sendMessage(const Gateway::Send& send, const ip::Message& message) {
    // A message too long to send is dropped.
    if (auto bytes = ip::encodeMessage(message)) send(std::move(bytes).value());
}

// A status-only answer with no body. Malformed requests pass Error as the type.
void respond(const Gateway::Send& send, const ip::Header& request, std::uint8_t status,
             ip::MessageType type = ip::MessageType::Response) {
    sendMessage(send, ip::responseTo(request, status, type));
}

// A reply frame that cannot be encoded is dropped with no answer at all.
void respondWithFrame(const Gateway::Send& send, const ip::Header& request, const hart::Frame& reply) {
    ip::Message response = ip::responseTo(request, ip::kSuccess);
    auto body = ip::encodeFramePdu(reply);
    if (!body) return;
    response.body = std::move(body).value();
    sendMessage(send, response);
}

} // namespace

// The lambda uses mutex_, sessions_ and sequence_ through publish. These are declared before
// lines_, so they exist before any line thread can call it.
Gateway::Gateway(IoSystem& io, GatewayLimits limits, bool paced)
    : io_(io), limits_(limits), lines_(io, paced, [this](const hart::Frame& burst) { publish(burst); }) {}

// The sequence number is taken and the send functions are copied under the lock; sending happens
// outside it. A session ended meanwhile may still get this message. sequence_ is 16 bits and wraps
// to 0 after 65535.
void Gateway::publish(const hart::Frame& burst) {
    auto body = ip::encodeFramePdu(burst);
    if (!body) return;
    ip::Message message;
    message.header.type = ip::MessageType::Publish;
    message.header.id = ip::MessageId::TokenPassingPdu;
    message.body = std::move(body).value();
    std::vector<Send> sends;
    {
        std::lock_guard lock(mutex_);
        message.header.sequence = ++sequence_;
        for (const auto& [client, session] : sessions_) sends.push_back(session.send);
    }
    for (const auto& send : sends) sendMessage(send, message);
}

Gateway::Verdict Gateway::receive(const ClientKey& client, std::span<const std::uint8_t> bytes,
                                  Clock::time_point now, const Send& send) {
    // Only the header is read here, so a message whose full decoding fails can still be answered.
    const auto header = ip::peekHeader(bytes);
    // Nothing to answer to, or nothing that asks for an answer.
    if (!header || header->type != ip::MessageType::Request) return Verdict::Keep;
    auto message = ip::decodeMessage(bytes);
    if (!message) {
        // With the right version, the fault is taken to be in the body's length. Any other version
        // is reported as not supported.
        respond(send, *header, header->version == ip::kVersion ? ip::kTooFewDataBytes : ip::kVersionNotSupported,
                ip::MessageType::Error);
        return Verdict::Keep;
    }
    const ip::Message& request = message.value();
    // Handled before the session lookup, since an initiating client has no session yet.
    if (request.header.id == ip::MessageId::SessionInitiate) return initiate(client, request, now, send);

    std::unique_lock lock(mutex_);
    const auto session = sessions_.find(client);
    // Any other message from a client without a session gets session closed, and its connection is
    // closed.
    if (session == sessions_.end()) {
        lock.unlock();
        respond(send, request.header, ip::kSessionClosed);
        return Verdict::Close;
    }
    // Each request restarts the inactivity timer. It also makes this send the one publish and
    // expire use.
    session->second.lastHeard = now;
    session->second.send = send;
    switch (request.header.id) {
    case ip::MessageId::KeepAlive: respond(send, request.header, ip::kSuccess); return Verdict::Keep;
    case ip::MessageId::SessionClose:
        sessions_.erase(session);
        lock.unlock();
        respond(send, request.header, ip::kSuccess);
        return Verdict::Close;
    case ip::MessageId::TokenPassingPdu: {
        // The shared_ptr is copied so the counter outlives the lock and, if need be, the session.
        auto queued = session->second.queued;
        lock.unlock();
        carry(queued, request, send);
        return Verdict::Keep;
    }
    case ip::MessageId::DirectPdu:
        lock.unlock();
        answerDirect(request, send);
        return Verdict::Keep;
    // Other ids keep the connection open.
    default: respond(send, request.header, ip::kCommandNotImplemented, ip::MessageType::Error); return Verdict::Keep;
    }
}

Gateway::Verdict Gateway::initiate(const ClientKey& client, const ip::Message& request, Clock::time_point now,
                                   const Send& send) {
    const auto asked = ip::decodeSessionInitiate(request.body);
    // An unreadable initiate closes the connection, unlike a second initiate on a live session.
    if (!asked) {
        respond(send, request.header, ip::kTooFewDataBytes);
        return Verdict::Close;
    }
    if (asked.value().masterType != ip::kPrimaryMaster && asked.value().masterType != ip::kSecondaryMaster) {
        respond(send, request.header, ip::kInvalidSelection);
        return Verdict::Close;
    }
    std::unique_lock lock(mutex_);
    if (sessions_.contains(client)) {
        lock.unlock();
        respond(send, request.header, ip::kSessionExists);
        return Verdict::Keep;
    }
    if (sessions_.size() >= limits_.sessions) {
        lock.unlock();
        respond(send, request.header, ip::kAllSessionsInUse);
        return Verdict::Close;
    }
    const std::chrono::milliseconds askedTimer(asked.value().inactivityCloseTime);
    // With the default limits, asking 50 ms gives 100 ms and status kSetToNearest. The granted
    // time is written back into the response body.
    const auto timer = std::clamp(askedTimer, limits_.shortestTimer, limits_.longestTimer);
    sessions_.emplace(client, Session{timer, now, std::make_shared<std::atomic<std::size_t>>(0), send});
    lock.unlock();

    ip::Message response = ip::responseTo(request.header, timer == askedTimer ? ip::kSuccess : ip::kSetToNearest);
    ip::SessionInitiate granted = asked.value();
    granted.inactivityCloseTime = static_cast<std::uint32_t>(timer.count());
    response.body = ip::encodeSessionInitiate(granted);
    sendMessage(send, response);
    return Verdict::Keep;
}

void Gateway::carry(const std::shared_ptr<std::atomic<std::size_t>>& queued, const ip::Message& request,
                    const Send& send) {
    auto frame = ip::decodeFramePdu(request.body);
    if (!frame) {
        respond(send, request.header, ip::kTooFewDataBytes, ip::MessageType::Error);
        return;
    }
    // The I/O system either answers the frame itself, names a line index, or neither.
    Routing routing = io_.route(frame.value());
    if (const auto* own = std::get_if<hart::Frame>(&routing)) {
        respondWithFrame(send, request.header, *own);
        return;
    }
    const auto* line = std::get_if<std::size_t>(&routing);
    if (!line) return; // nobody there to answer
    // At the limit the frame is not carried, and the client is told the gateway is busy.
    if (*queued >= limits_.queuedPerSession) {
        respond(send, request.header, ip::kBusy);
        return;
    }
    ++*queued;
    // send, a copy of the header and the counter are captured by value, since the callback may run
    // on a line thread after receive returned or the session ended. The counter is decremented
    // even when no reply came; then nothing is sent.
    lines_.carry(*line, std::move(frame).value(), [send, header = request.header, queued](const LineReply& reply) {
                     --*queued;
                     if (reply.reply) respondWithFrame(send, header, *reply.reply);
                 });
}

// Each command in turn, by the I/O system itself; the device status bytes
// are what its replies said.
void Gateway::answerDirect(const ip::Message& request, const Send& send) {
    const auto asked = ip::decodeDirectPdu(request.body);
    if (!asked) {
        respond(send, request.header, ip::kTooFewDataBytes, ip::MessageType::Error);
        return;
    }
    ip::DirectPdu answer;
    for (const auto& command : asked.value().commands) {
        // reply[1] is taken as the device status byte. It is ORed into the answer's single status
        // field and removed from the command's own data. Replies with status 0x10 and 0x01 give
        // 0x11.
        auto reply = io_.answerOwn(command.command, command.data);
        answer.deviceStatus |= reply[1];
        reply.erase(reply.begin() + 1);
        answer.commands.push_back({command.command, std::move(reply)});
    }
    ip::Message response = ip::responseTo(request.header, ip::kSuccess);
    auto body = ip::encodeDirectPdu(answer);
    if (!body) return;
    response.body = std::move(body).value();
    // Too many commands for one message: dropped, as the protocol allows.
    sendMessage(send, response);
}

// A session is idle only when strictly more than its timer has passed since it was last heard. The
// close notices are built and sequenced under the lock but sent after it. The ended clients are
// returned to the caller.
std::vector<ClientKey> Gateway::expire(Clock::time_point now) {
    std::vector<ClientKey> ended;
    std::vector<std::pair<Send, ip::Message>> notices;
    {
        std::lock_guard lock(mutex_);
        std::erase_if(sessions_, [&](const auto& entry) {
            const bool idle = now - entry.second.lastHeard > entry.second.timer;
            if (!idle) return false;
            ended.push_back(entry.first);
            ip::Message close;
            close.header.id = ip::MessageId::SessionClose;
            close.header.sequence = ++sequence_;
            notices.emplace_back(entry.second.send, close);
            return true;
        });
    }
    for (const auto& [send, close] : notices) sendMessage(send, close);
    return ended;
}

// Removes the session without sending any notice. An unknown client is ignored.
void Gateway::forget(const ClientKey& client) {
    std::lock_guard lock(mutex_);
    sessions_.erase(client);
}

// The mutex is mutable, so const readers can lock it too.
std::size_t Gateway::sessions() const {
    std::lock_guard lock(mutex_);
    return sessions_.size();
}

bool Gateway::has(const ClientKey& client) const {
    std::lock_guard lock(mutex_);
    return sessions_.contains(client);
}

} // namespace sim
