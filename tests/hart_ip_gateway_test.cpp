// The simulated HART-IP server: sessions, limits and messages, without and with sockets.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "hart/ip/message.h"
#include "ports/hart_ip_server.h"
#include "sim/hart_ip/gateway.h"
#include "sim/numbered_transmitter.h"
#include "sim_process.h"
#include "io_system_support.h"
#include "sim_support.h"
#include "support.h"

namespace {

namespace ip = hart::ip;
using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;
using Clock = sim::Gateway::Clock;
using testing_support::numbered;
using testing_support::plant;
using testing_support::request;

// Long enough for a loaded machine; no test waits this long unless it fails.
constexpr auto kPatience = 20s;

// Every other header field keeps the ip::Message default.
Bytes message(ip::MessageId id, std::uint16_t sequence, Bytes body = {}) {
    ip::Message m;
    m.header.id = id;
    m.header.sequence = sequence;
    m.body = std::move(body);
    return ip::encodeMessage(m).value();
}

// Opens as a primary master with the given inactivity timer in milliseconds. The sequence defaults
// to 1.
Bytes initiate(std::uint32_t milliseconds, std::uint16_t sequence = 1) {
    return message(ip::MessageId::SessionInitiate, sequence, ip::encodeSessionInitiate({ip::kPrimaryMaster, milliseconds}));
}

Bytes pdu(const hart::Frame& frame, std::uint16_t sequence) {
    return message(ip::MessageId::TokenPassingPdu, sequence, ip::encodeFramePdu(frame).value());
}


// What a client is sent, from whichever thread sends it.
class Inbox {
public:
    // The callback captures this, so the Inbox must outlive every call the gateway or its lines
    // make. Messages are decoded and stored under the mutex, since they may come from other
    // threads.
    sim::Gateway::Send send() {
        return [this](Bytes bytes) {
            std::lock_guard lock(mutex_);
            messages_.push_back(ip::decodeMessage(bytes).value());
            arrived_.notify_all();
        };
    }
    // The next message, waiting for it where none is in yet.
    std::optional<ip::Message> next() {
        std::unique_lock lock(mutex_);
        // Waits at most kPatience for an unread message. taken_ only moves forward, so each
        // message is returned once and stored messages are never removed.
        if (!arrived_.wait_for(lock, kPatience, [&] { return taken_ < messages_.size(); })) return std::nullopt;
        return messages_[taken_++];
    }
    // Counts what has arrived but not been taken, without waiting.
    std::size_t unread() {
        std::lock_guard lock(mutex_);
        return messages_.size() - taken_;
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<ip::Message> messages_;
    std::size_t taken_ = 0;
};

struct GatewayFixture : testing::Test {
    // Every limit except the session count keeps the GatewayLimits default.
    sim::GatewayLimits limits(std::size_t sessions = 2) {
        sim::GatewayLimits given;
        given.sessions = sessions;
        return given;
    }
    // A fixed start time handed to receive and expire, so session timers follow the times the test
    // passes in, not the wall clock.
    const Clock::time_point t0 = Clock::now();
};

using HartIpGateway = GatewayFixture;

TEST_F(HartIpGateway, OpensKeepsAndClosesSessionsWithinItsLimits) {
    sim::IoSystem io(plant(1));
    sim::Gateway gateway(io, limits(2), false);
    Inbox a, b, c;

    // receive returns Keep or Close for the client's connection along with whatever it sends.
    EXPECT_EQ(gateway.receive("a", initiate(30000), t0, a.send()), sim::Gateway::Verdict::Keep);
    auto opened = a.next();
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->header.type, ip::MessageType::Response);
    EXPECT_EQ(opened->header.status, ip::kSuccess);
    EXPECT_EQ(ip::decodeSessionInitiate(opened->body).value().inactivityCloseTime, 30000u);

    // A timer the gateway does not allow is set to the nearest it does.
    gateway.receive("b", initiate(10, 7), t0, b.send());
    auto nearest = b.next();
    EXPECT_EQ(nearest->header.status, ip::kSetToNearest);
    EXPECT_EQ(nearest->header.sequence, 7);
    EXPECT_EQ(ip::decodeSessionInitiate(nearest->body).value().inactivityCloseTime, 100u);

    // With a limit of two, the third client is refused and its connection marked for closing.
    EXPECT_EQ(gateway.receive("c", initiate(30000), t0, c.send()), sim::Gateway::Verdict::Close);
    EXPECT_EQ(c.next()->header.status, ip::kAllSessionsInUse);
    // A second initiate from a client that already holds a session is refused with kSessionExists.
    gateway.receive("a", initiate(30000), t0, a.send());
    EXPECT_EQ(a.next()->header.status, ip::kSessionExists);

    gateway.receive("a", message(ip::MessageId::KeepAlive, 2), t0, a.send());
    EXPECT_EQ(a.next()->header.status, ip::kSuccess);
    EXPECT_EQ(gateway.receive("a", message(ip::MessageId::SessionClose, 3), t0, a.send()),
              sim::Gateway::Verdict::Close);
    EXPECT_EQ(a.next()->header.status, ip::kSuccess);
    // After a SessionClose, the same client's keep-alive gets kSessionClosed.
    gateway.receive("a", message(ip::MessageId::KeepAlive, 4), t0, a.send());
    EXPECT_EQ(a.next()->header.status, ip::kSessionClosed);

    // The closed session's place is free again.
    gateway.receive("c", initiate(30000), t0, c.send());
    EXPECT_EQ(c.next()->header.status, ip::kSuccess);
}

TEST_F(HartIpGateway, ClosesASessionLeftIdlePastItsTimer) {
    sim::IoSystem io(plant(1));
    sim::Gateway gateway(io, limits(), false);
    Inbox a;
    // The timer is 1000 ms. The keep-alive at 900 ms restarts it, so at 1800 ms only 900 ms have
    // passed. At 2000 ms 1100 ms have passed and the session expires.
    gateway.receive("a", initiate(1000), t0, a.send());
    gateway.receive("a", message(ip::MessageId::KeepAlive, 2), t0 + 900ms, a.send());
    EXPECT_TRUE(gateway.expire(t0 + 1800ms).empty()) << "the keep-alive restarted the timer";
    EXPECT_EQ(gateway.expire(t0 + 2000ms), std::vector<sim::ClientKey>{"a"});
    EXPECT_EQ(gateway.sessions(), 0u);
    // These two reads skip the initiate and keep-alive responses so the third message read is the
    // gateway's own close notice.
    a.next();
    a.next();
    const auto notice = a.next();
    EXPECT_EQ(notice->header.type, ip::MessageType::Request) << "the client is told";
    EXPECT_EQ(notice->header.id, ip::MessageId::SessionClose);
    gateway.receive("a", message(ip::MessageId::KeepAlive, 3), t0 + 2000ms, a.send());
    EXPECT_EQ(a.next()->header.status, ip::kSessionClosed);
}

TEST_F(HartIpGateway, AnswersAMalformedMessageWithItsErrorOrNotAtAll) {
    sim::IoSystem io(plant(1));
    sim::Gateway gateway(io, limits(), false);
    Inbox opening;
    gateway.receive("a", initiate(30000), t0, opening.send());
    opening.next();

    // The case labels tie the bytes: byte 7 is part of the byte count, raised past the header-only
    // length. Byte 0 is the version and byte 1 the message type.
    Bytes countTooLarge = message(ip::MessageId::KeepAlive, 5);
    countTooLarge[7] = 20;
    Bytes otherVersion = message(ip::MessageId::KeepAlive, 5);
    otherVersion[0] = 2;
    Bytes aResponse = message(ip::MessageId::KeepAlive, 5);
    aResponse[1] = static_cast<std::uint8_t>(ip::MessageType::Response);
    const struct {
        const char* what;
        Bytes bytes;
        std::optional<std::pair<ip::MessageType, std::uint8_t>> answer;
    } cases[] = {
        {"shorter than a header", {1, 0, 2, 0}, std::nullopt},
        {"byte count beyond the message", countTooLarge, std::pair{ip::MessageType::Error, ip::kTooFewDataBytes}},
        {"another version", otherVersion, std::pair{ip::MessageType::Error, ip::kVersionNotSupported}},
        {"a response sent to the server", aResponse, std::nullopt},
        {"an unknown message id", message(ip::MessageId{9}, 5),
         std::pair{ip::MessageType::Error, ip::kCommandNotImplemented}},
        {"a PDU holding no frame", message(ip::MessageId::TokenPassingPdu, 5, {0x82, 0x12}),
         std::pair{ip::MessageType::Error, ip::kTooFewDataBytes}},
        {"a direct PDU without its status bytes", message(ip::MessageId::DirectPdu, 5, {0}),
         std::pair{ip::MessageType::Error, ip::kTooFewDataBytes}},
        {"a direct PDU whose command has fewer bytes than it counts",
         message(ip::MessageId::DirectPdu, 5, {0, 0, 0, 84, 2, 0}),
         std::pair{ip::MessageType::Error, ip::kTooFewDataBytes}},
        {"a direct PDU that ends inside a command number", message(ip::MessageId::DirectPdu, 5, {0, 0, 0}),
         std::pair{ip::MessageType::Error, ip::kTooFewDataBytes}},
        {"a session initiate without its timer", message(ip::MessageId::SessionInitiate, 5, {1}),
         std::pair{ip::MessageType::Response, ip::kTooFewDataBytes}},
        {"a master type of neither kind", message(ip::MessageId::SessionInitiate, 5, {7, 0, 0, 0x75, 0x30}),
         std::pair{ip::MessageType::Response, ip::kInvalidSelection}},
    };
    for (const auto& c : cases) {
        Inbox inbox;
        gateway.receive("a", c.bytes, t0, inbox.send());
        // For the unanswered cases, the inbox is checked right after receive returns.
        if (!c.answer) {
            EXPECT_EQ(inbox.unread(), 0u) << c.what;
            continue;
        }
        const auto answer = inbox.next();
        ASSERT_TRUE(answer) << c.what;
        EXPECT_EQ(answer->header.type, c.answer->first) << c.what;
        EXPECT_EQ(answer->header.status, c.answer->second) << c.what;
        // The sequence number 5 is echoed even on an error.
        EXPECT_EQ(answer->header.sequence, 5) << c.what;
    }
    EXPECT_EQ(gateway.sessions(), 1u) << "a malformed message leaves the session as it was";
}

// The DirectPdu counterpart of pdu above.
Bytes direct(const ip::DirectPdu& pdu, std::uint16_t sequence) {
    return message(ip::MessageId::DirectPdu, sequence, ip::encodeDirectPdu(pdu).value());
}

TEST_F(HartIpGateway, AnswersTheCommandsOfADirectPduInOrderForTheIoSystemItself) {
    sim::IoSystem io(plant(20));
    sim::Gateway gateway(io, limits(), false);
    Inbox a;
    gateway.receive("a", initiate(30000), t0, a.send());
    a.next();

    ip::DirectPdu asked;
    // Seven commands in one PDU, three of them 84 with different data: index 17, a lone byte, and
    // index 21.
    asked.commands = {{0, {}}, {74, {}}, {84, {0, 17}}, {84, {0}}, {84, {0, 21}}, {54, {0}}, {1000, {}}};
    gateway.receive("a", direct(asked, 9), t0, a.send());
    const auto answer = a.next();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->header.type, ip::MessageType::Response);
    EXPECT_EQ(answer->header.id, ip::MessageId::DirectPdu);
    EXPECT_EQ(answer->header.sequence, 9);
    EXPECT_EQ(answer->header.status, ip::kSuccess);
    const auto replies = ip::decodeDirectPdu(answer->body).value().commands;
    ASSERT_EQ(replies.size(), asked.commands.size());
    // One expected first data byte per command, in order: 0 for commands 0, 74 and 84 with index
    // 17; 5 for 84 with one byte; 2 for 84 with index 21; 64 for 54 and for 1000.
    const std::uint8_t responseCodes[] = {0, 0, 0, 5, 2, 64, 64};
    for (std::size_t i = 0; i < replies.size(); ++i) {
        EXPECT_EQ(replies[i].command, asked.commands[i].command) << i;
        ASSERT_FALSE(replies[i].data.empty()) << i;
        EXPECT_EQ(replies[i].data[0], responseCodes[i]) << "command " << replies[i].command;
    }
    // Command 0 is the I/O system's identity, as over a token-passing PDU.
    Bytes identity = replies[0].data;
    identity.insert(identity.begin() + 1, 0); // where a frame has the device status
    // Command 0 must return the I/O system's own unique address.
    EXPECT_TRUE(hart::uniqueAddressOf(identity) == io.address());
    // Command 74: 20 transmitters on two lines, the I/O system counted too.
    EXPECT_EQ(replies[1].data[2], 2);
    // Bytes 4 and 5 form the count high byte first: 20 transmitters plus the I/O system give 21.
    EXPECT_EQ((replies[1].data[4] << 8 | replies[1].data[5]), 21);
    // Command 84 for sub-device 17: its index, then (after card, channel and
    // manufacturer) its unique address.
    const auto& summary = replies[2].data;
    ASSERT_GE(summary.size(), 12u);
    EXPECT_EQ((summary[1] << 8 | summary[2]), 17);
    // Bytes 9 to 11 form a 24-bit number, high byte first, that must equal the numbered device's
    // id.
    EXPECT_EQ(static_cast<std::uint32_t>(summary[9] << 16 | summary[10] << 8 | summary[11]),
              sim::numberedDeviceId(17));
}

TEST_F(HartIpGateway, AnswersTheCapturedDirectPdusAsAnIoSystemDoes) {
    sim::IoSystem io(plant(1));
    sim::Gateway gateway(io, limits(), false);
    Inbox a;
    gateway.receive("a", initiate(30000), t0, a.send());
    a.next();
    std::map<std::string, Bytes> captured;
    const auto vectors = testing_support::readJson("hart_ip_vectors.json");
    for (const auto& m : vectors.at("messages")) {
        const std::string hex = m.at("hex");
        Bytes bytes;
        // Two hex characters per byte. A trailing odd character is ignored by the i + 1 bound.
        for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
            bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
        // Vectors are keyed by their "what" text, which the cases below name.
        captured[m.at("what").get<std::string>()] = bytes;
    }
    const struct {
        const char* request;
        const char* response;
        std::uint8_t responseCode;
    } cases[] = {
        // Another device's identity, so the same length and response code, other data.
        {"direct PDU request: command 0", "direct PDU response: command 0", 0},
        // A device variable command: the I/O system has none.
        {"direct PDU request: command 54 with index 0", "direct PDU response: command 54", 64},
    };
    for (const auto& c : cases) {
        // Both vectors of a case must be present, or the test stops.
        ASSERT_TRUE(captured.contains(c.request) && captured.contains(c.response)) << c.request;
        gateway.receive("a", captured[c.request], t0, a.send());
        const auto answer = a.next();
        ASSERT_TRUE(answer) << c.request;
        const auto expected = ip::decodeMessage(captured[c.response]).value();
        EXPECT_EQ(answer->header.type, expected.header.type) << c.request;
        EXPECT_EQ(answer->header.id, expected.header.id) << c.request;
        EXPECT_EQ(answer->header.sequence, expected.header.sequence) << c.request;
        EXPECT_EQ(answer->header.status, expected.header.status) << c.request;
        const auto got = ip::decodeDirectPdu(answer->body).value();
        const auto theirs = ip::decodeDirectPdu(expected.body).value();
        ASSERT_EQ(got.commands.size(), 1u) << c.request;
        EXPECT_EQ(got.commands[0].command, theirs.commands[0].command) << c.request;
        EXPECT_EQ(got.commands[0].data.at(0), c.responseCode) << c.request;
        // Lengths are compared only for the identity reply. Per the case comments, it comes from
        // another device, so its contents differ but its length does not.
        if (c.responseCode == 0) {
            EXPECT_EQ(got.commands[0].data.size(), theirs.commands[0].data.size()) << c.request;
        }
    }
}

// The next message of that type, passing the others by.
std::optional<ip::Message> nextOf(Inbox& inbox, ip::MessageType type) {
    // Messages of other types are consumed and lost. A timeout returns nullopt.
    for (;;) {
        auto message = inbox.next();
        if (!message || message->header.type == type) return message;
    }
}

TEST_F(HartIpGateway, PublishesTheBurstFramesOfASubDeviceInBurstModeToEverySession) {
    sim::IoSystem io(plant(20));
    Inbox a, b; // outlive the gateway, whose lines may publish to the last
    sim::Gateway gateway(io, limits(), false);
    gateway.receive("a", initiate(30000), t0, a.send());
    gateway.receive("b", initiate(30000), t0, b.send());
    a.next();
    b.next();

    // Command 109 with data 1 switches device 3 into burst mode; the response must carry 0 in its
    // first data byte.
    gateway.receive("a", pdu(request(numbered(3), 109, {1}), 2), t0, a.send());
    const auto on = nextOf(a, ip::MessageType::Response);
    ASSERT_TRUE(on);
    EXPECT_EQ(ip::decodeFramePdu(on->body).value().data.at(0), 0) << "burst mode on";
    // Both sessions get a Publish of the burst frame, though only a asked for burst mode.
    for (Inbox* inbox : {&a, &b}) {
        const auto published = nextOf(*inbox, ip::MessageType::Publish);
        ASSERT_TRUE(published);
        EXPECT_EQ(published->header.id, ip::MessageId::TokenPassingPdu);
        const auto burst = ip::decodeFramePdu(published->body).value();
        EXPECT_EQ(burst.type, hart::FrameType::Burst);
        EXPECT_TRUE(burst.address.unique == numbered(3));
    }
    // The line still carries requests, to the bursting device and beside it.
    for (std::size_t number : {4u, 3u}) {
        gateway.receive("b", pdu(request(numbered(number), 0), 3), t0, b.send());
        const auto reply = nextOf(b, ip::MessageType::Response);
        ASSERT_TRUE(reply) << number;
        EXPECT_TRUE(ip::decodeFramePdu(reply->body).value().address.unique == numbered(number));
    }
    // Command 109 with data 0 switches burst mode off again.
    gateway.receive("a", pdu(request(numbered(3), 109, {0}), 4), t0, a.send());
    ASSERT_TRUE(nextOf(a, ip::MessageType::Response));
    EXPECT_FALSE(io.device(3).bursting());
}

TEST_F(HartIpGateway, CarriesTokenPassingPdusToTheIoSystemAndItsSubDevices) {
    sim::IoSystem io(plant(20));
    sim::Gateway gateway(io, limits(), false);
    Inbox a;
    gateway.receive("a", initiate(30000), t0, a.send());
    a.next();

    // io.address() reaches the I/O system itself over a token-passing PDU, not a sub-device.
    gateway.receive("a", pdu(request(io.address(), 74), 2), t0, a.send());
    auto capabilities = a.next();
    ASSERT_TRUE(capabilities);
    EXPECT_EQ(capabilities->header.id, ip::MessageId::TokenPassingPdu);
    EXPECT_EQ(capabilities->header.sequence, 2);
    EXPECT_EQ(ip::decodeFramePdu(capabilities->body).value().command, 74);

    gateway.receive("a", pdu(request(numbered(17), 0), 3), t0, a.send());
    auto identity = a.next();
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->header.sequence, 3);
    const auto reply = ip::decodeFramePdu(identity->body).value();
    EXPECT_EQ(reply.type, hart::FrameType::Reply);
    EXPECT_EQ(hart::uniqueAddressOf(reply.data), numbered(17));

    // A frame for nobody is not answered.
    gateway.receive("a", pdu(request({90, 195, 0x123456}, 0), 4), t0, a.send());
    // Messages arrive in order, so if the next message read is the keep-alive answer with sequence
    // 5, nothing was sent for the unknown device's request with sequence 4.
    gateway.receive("a", message(ip::MessageId::KeepAlive, 5), t0, a.send());
    EXPECT_EQ(a.next()->header.sequence, 5);
}

TEST_F(HartIpGateway, OneClientCannotStallTheOthers) {
    // Slow lines, so that a request holds its line for seconds.
    sim::IoSystem io(plant(30, 300));
    auto given = limits();
    // Each session may have three requests queued; a fourth is refused with kBusy. This gateway is
    // built with true as its third argument.
    given.queuedPerSession = 3;
    sim::Gateway gateway(io, given, true);
    Inbox a, b;
    gateway.receive("a", initiate(60000), t0, a.send());
    gateway.receive("b", initiate(60000), t0, b.send());
    a.next();
    b.next();

    // Sequences 10 to 13 all go to device 1, so the one with sequence 13 is the fourth and finds
    // three ahead of it.
    for (std::uint16_t sequence = 10; sequence < 14; ++sequence)
        gateway.receive("a", pdu(request(numbered(1), 0), sequence), t0, a.send());
    gateway.receive("b", pdu(request(numbered(16), 0), 20), t0, b.send());

    // a's fourth request found its three before it waiting: told the gateway is busy, at once.
    const auto busy = a.next();
    EXPECT_EQ(busy->header.sequence, 13);
    EXPECT_EQ(busy->header.status, ip::kBusy);
    // b's request on the other line is answered while a's line still works through a's.
    const auto other = b.next();
    ASSERT_TRUE(other);
    EXPECT_EQ(other->header.sequence, 20);
    // Fewer than three of a's messages are unread when b's reply arrives, so b was not kept
    // waiting behind all of a's requests.
    EXPECT_LT(a.unread(), 3u);
}

// A UDP or TCP client of the server on the loopback.
class RawClient {
public:
    RawClient(std::uint16_t port, bool tcp) : tcp_(tcp) {
        // For UDP, connect only fixes the default peer; for TCP it opens the connection. Either
        // way, the result is kept for connected().
        fd_ = socket(AF_INET, tcp ? SOCK_STREAM : SOCK_DGRAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    }
    ~RawClient() { close(fd_); }
    bool connected() const { return connected_; }
    // MSG_NOSIGNAL keeps a send on a connection the server closed from raising SIGPIPE. The fatal
    // assertion returns only from this function.
    void send(const Bytes& bytes) { ASSERT_EQ(::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size())); }
    // Whether the server closed the connection, with nothing more sent on it.
    bool closed() {
        pollfd ready{fd_, POLLIN, 0};
        // Bytes already buffered count as "not closed". So does nothing readable within kPatience.
        // Otherwise, a recv of 0 bytes is an orderly close, and any data read is discarded.
        if (!buffered_.empty() || poll(&ready, 1, std::chrono::milliseconds(kPatience).count()) <= 0) return false;
        Bytes chunk(16);
        return recv(fd_, chunk.data(), chunk.size(), 0) == 0;
    }
    // The next message; none when the server closed the connection or sent nothing in time.
    std::optional<ip::Message> receive() {
        for (;;) {
            if (auto whole = nextBuffered()) return whole;
            pollfd ready{fd_, POLLIN, 0};
            if (poll(&ready, 1, std::chrono::milliseconds(kPatience).count()) <= 0) return std::nullopt;
            // The buffer is larger than the largest possible UDP datagram, so one recv takes a
            // whole datagram, which holds exactly one message. Over TCP, bytes pile up until
            // nextBuffered finds a complete message.
            Bytes chunk(70000);
            const ssize_t n = recv(fd_, chunk.data(), chunk.size(), 0);
            if (n <= 0) return std::nullopt;
            chunk.resize(static_cast<std::size_t>(n));
            if (!tcp_) return ip::decodeMessage(chunk).value();
            buffered_.insert(buffered_.end(), chunk.begin(), chunk.end());
        }
    }

private:
    std::optional<ip::Message> nextBuffered() {
        // byteCount is taken as the length of the whole message including its header. Nothing is
        // returned until that many bytes are buffered, and the rest stay for the next call.
        const auto header = ip::peekHeader(buffered_);
        if (!header || buffered_.size() < header->byteCount) return std::nullopt;
        Bytes whole(buffered_.begin(), buffered_.begin() + header->byteCount);
        buffered_.erase(buffered_.begin(), buffered_.begin() + header->byteCount);
        return ip::decodeMessage(whole).value();
    }

    bool tcp_;
    int fd_ = -1;
    bool connected_ = false;
    Bytes buffered_;
};

// A server on a free loopback port, serving from its own thread.
struct Served {
    sim::IoSystem io;
    sim::Gateway gateway;
    ports::HartIpServer server;
    std::atomic<bool> stop{false};
    std::thread thread;

    // Members are built in declaration order, so the thread starts serving only after io, gateway
    // and server exist. Port 0 lets the system choose a free port, which server.port() reports.
    Served(sim::IoSystemOptions plant, sim::GatewayLimits limits, bool tcp)
        : io(std::move(plant)), gateway(io, limits, false), server(gateway, {"127.0.0.1", 0, tcp}),
          thread([this] { server.serve(stop); }) {}
    // stop is set before the join; serve was handed stop when the thread started. The members are
    // destroyed only after the thread has ended.
    ~Served() {
        stop = true;
        thread.join();
    }
};

// The parameter is true for TCP and false for UDP.
class HartIpSockets : public GatewayFixture, public testing::WithParamInterface<bool> {};

TEST_P(HartIpSockets, ServeSessionsAndFramesOnTheLoopback) {
    const bool tcp = GetParam();
    // One session only, so the second client is refused.
    Served served(plant(16), limits(1), tcp);
    RawClient client(served.server.port(), tcp);
    ASSERT_TRUE(client.connected());

    client.send(initiate(30000));
    auto opened = client.receive();
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->header.status, ip::kSuccess);

    client.send(pdu(request(numbered(16), 0), 2));
    auto reply = client.receive();
    ASSERT_TRUE(reply);
    EXPECT_EQ(hart::uniqueAddressOf(ip::decodeFramePdu(reply->body).value().data), numbered(16));

    // The one session is taken: another client is refused (and over TCP let go).
    RawClient other(served.server.port(), tcp);
    other.send(initiate(30000));
    EXPECT_EQ(other.receive()->header.status, ip::kAllSessionsInUse);
    if (tcp) {
        EXPECT_TRUE(other.closed()) << "the refused connection is closed";
    }

    // Garbage does not end the server: the session still answers.
    client.send(Bytes{0xDE, 0xAD, 0xBE, 0xEF});
    // Over UDP the garbage datagram is dropped on its own and the session answers the next
    // keep-alive with sequence 3.
    if (!tcp) {
        client.send(message(ip::MessageId::KeepAlive, 3));
        EXPECT_EQ(client.receive()->header.sequence, 3);
    } else {
        // In a stream a broken header leaves no next message to find: the connection ends.
        client.send(Bytes{0, 0, 0, 0});
        EXPECT_TRUE(client.closed());
    }
}

TEST_P(HartIpSockets, CloseAnIdleSession) {
    const bool tcp = GetParam();
    Served served(plant(1), limits(1), tcp);
    RawClient client(served.server.port(), tcp);
    // A 100 ms timer, expired by the server in real time, not by a test-driven clock.
    client.send(initiate(100));
    ASSERT_EQ(client.receive()->header.status, ip::kSuccess);
    // The session's place comes free once its timer has run out.
    const auto deadline = Clock::now() + kPatience;
    while (served.gateway.sessions() != 0 && Clock::now() < deadline) std::this_thread::sleep_for(50ms);
    EXPECT_EQ(served.gateway.sessions(), 0u);
    const auto notice = client.receive();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->header.id, ip::MessageId::SessionClose);
    if (tcp) {
        EXPECT_TRUE(client.closed()) << "its connection is closed with it";
    } else {
        // Over UDP the client stays able to send, and the gateway answers with kSessionClosed.
        client.send(message(ip::MessageId::KeepAlive, 2));
        EXPECT_EQ(client.receive()->header.status, ip::kSessionClosed);
    }
}

INSTANTIATE_TEST_SUITE_P(Transports, HartIpSockets, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& transport) { return transport.param ? "Tcp" : "Udp"; });

TEST(HartIpSimCommand, ServesUntilTerminatedAndSaysWhereItListens) {
    // Runs ddhost as a child process listening on a system-chosen UDP port. Its first output line
    // names the address.
    testing_support::DdhostProcess server({"sim", "--hart-ip", "--listen", "127.0.0.1:0", "--devices", "20", "--pace", "0"});
    const std::string& where = server.firstLine();
    // rfind with position 0 checks that the line starts with the prefix. The port is the text
    // after the last colon.
    ASSERT_EQ(where.rfind("udp 127.0.0.1:", 0), 0u) << where;
    RawClient client(static_cast<std::uint16_t>(std::stoi(where.substr(where.rfind(':') + 1))), false);
    client.send(initiate(30000));
    ASSERT_EQ(client.receive()->header.status, ip::kSuccess);
    client.send(pdu(request(numbered(20), 0), 2));
    auto reply = client.receive();
    ASSERT_TRUE(reply);
    EXPECT_EQ(hart::uniqueAddressOf(ip::decodeFramePdu(reply->body).value().data), numbered(20));
    // SIGTERM must end the server with exit status 0.
    const int status = server.stop(SIGTERM);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // Only the second line carried a request.
    const std::string last = server.rest();
    EXPECT_EQ(last.rfind("busiest line: 2, ", 0), 0u) << last;
}

} // namespace
