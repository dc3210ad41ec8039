/*
 * Drives ports::HartIpClient against a ScriptedHartIpPeer over both UDP and TCP. The client's
 * blocking calls run on their own threads through onClientSide while the test thread plays the
 * server one message at a time: it takes a request with nextRequest or next, then answers, sends
 * or drops the connection. Building a client blocks until the session initiate is answered, so
 * openedOn constructs it on another thread and completes the handshake here. The tests cover
 * session setup and refusal, reopening sessions the server ended, retries under new sequence
 * numbers, burst publishes, concurrent callers and keep-alives. A last group runs the ddhost
 * executable to check how bad --device strings are reported.
 */
#include <gtest/gtest.h>

#include <future>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "hart/ip/message.h"
#include "hart_ip_peer.h"
#include "ports/hart_ip_client.h"
#include "support.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace ip = hart::ip;
using testing_support::ScriptedHartIpPeer;
using ports::IpTransport;

// Only pollingAddress is set; every other field keeps its default.
hart::Address pollingAddress(std::uint8_t address) {
    hart::Address a;
    a.pollingAddress = address;
    return a;
}

// The reply a device gives to the request carried in the message, with the data given.
Bytes replyPdu(const ip::Message& request, Bytes data) {
    // The reply keeps the request's address and command and changes only the type. Its data is two
    // zero bytes followed by the given data, which is why expected reply data starts with 0, 0.
    auto frame = ip::decodeFramePdu(request.body).value();
    frame.type = hart::FrameType::Reply;
    frame.data = {0, 0};
    frame.data.insert(frame.data.end(), data.begin(), data.end());
    return ip::encodeFramePdu(frame).value();
}

// Runs the client's side in its own thread while the test plays the server.
template <class Work>
auto onClientSide(Work work) {
    // std::launch::async forces a new thread. A future from std::async waits in its destructor for
    // the work to finish, so a test that stops early still waits for the client call to return.
    return std::async(std::launch::async, std::move(work));
}

// A client with its session open on the peer.
std::unique_ptr<ports::HartIpClient> openedOn(ScriptedHartIpPeer& peer) {
    // peer is captured by reference and used from both threads: the constructor's initiate is
    // answered by acceptSession on this thread. get() rethrows any exception the constructor
    // threw.
    auto client = onClientSide([&] { return std::make_unique<ports::HartIpClient>(peer.settings()); });
    peer.acceptSession();
    return client.get();
}

class HartIpClientOver : public testing::TestWithParam<IpTransport> {};

TEST_P(HartIpClientOver, ASessionCarriesFramesAndClosesAtTheEnd) {
    ScriptedHartIpPeer peer(GetParam());
    auto settings = peer.settings();
    // The client asks for 30000 ms, the peer grants 45000, and the client must adopt the server's
    // value.
    settings.inactivityCloseTime = std::chrono::milliseconds(30000);
    auto client = onClientSide([&] { return std::make_unique<ports::HartIpClient>(settings); });
    const auto asked = peer.acceptSession(45000);
    EXPECT_EQ(asked.masterType, ip::kPrimaryMaster);
    EXPECT_EQ(asked.inactivityCloseTime, 30000u);
    auto link = client.get();
    EXPECT_EQ(link->inactivityCloseTime(), std::chrono::milliseconds(45000));

    std::vector<std::string> traced;
    // traced is captured by reference and lives to the end of the test, after every traced call
    // has returned.
    link->setTrace([&](const hart::TraceEntry& e) { traced.push_back(e.sent ? "sent" : "received"); });
    auto outcome = onClientSide([&] { return link->transact(pollingAddress(0), 0, {}); });
    const auto request = peer.nextRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->header.id, ip::MessageId::TokenPassingPdu);
    EXPECT_EQ(request->body, (Bytes{0x02, 0x80, 0x00, 0x00, 0x82})) << "a short frame without preambles";
    peer.answer(*request, ip::kSuccess, replyPdu(*request, {254, 0x26}));
    const auto result = outcome.get();
    ASSERT_TRUE(result.reply);
    EXPECT_EQ(result.reply->data, (Bytes{0, 0, 254, 0x26}));
    // A single try means the first answer was accepted without a retry.
    EXPECT_EQ(result.tries, 1);
    EXPECT_EQ(traced, (std::vector<std::string>{"sent", "received"}));
    EXPECT_EQ(link->counts().requests, 1u);

    // Destroying the client sends SessionClose and waits for its answer, so the reset must run off
    // the thread that gives that answer.
    auto closing = onClientSide([&] { link.reset(); });
    const auto close = peer.nextRequest();
    ASSERT_TRUE(close);
    EXPECT_EQ(close->header.id, ip::MessageId::SessionClose);
    peer.answer(*close, ip::kSuccess);
    closing.get();
}

TEST_P(HartIpClientOver, AServerThatRefusesTheSessionIsNamedWithItsReason) {
    for (auto status : {ip::kAllSessionsInUse, ip::kVersionNotSupported}) {
        ScriptedHartIpPeer peer(GetParam());
        auto client = onClientSide([&] { return std::make_unique<ports::HartIpClient>(peer.settings()); });
        const auto initiate = peer.next();
        ASSERT_TRUE(initiate);
        peer.answer(*initiate, status);
        try {
            client.get();
            ADD_FAILURE() << "a session was opened";
        } catch (const hart::PortError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("127.0.0.1:" + std::to_string(peer.settings().port)), std::string::npos) << what;
            EXPECT_NE(what.find(ip::statusText(status)), std::string::npos) << what;
        }
    }
}

// The four ways the server side can end a session under a pending request.
enum class Ending { ClosedStatus, ClosedErrorCode, CloseRequest, Disconnect };

// The peer ends the session the client's request went on, as the ending says.
void endSession(ScriptedHartIpPeer& peer, const ip::Message& request, Ending ending) {
    // ClosedErrorCode uses a success header status with an Error message type and
    // kErrorSessionClosed in the body. CloseRequest is a server-initiated SessionClose, which the
    // client must confirm with a Response. A fatal assertion inside this void helper returns only
    // from the helper.
    switch (ending) {
    case Ending::ClosedStatus: peer.answer(request, ip::kSessionClosed); break;
    case Ending::ClosedErrorCode: {
        auto refused = ip::responseTo(request.header, ip::kSuccess, ip::MessageType::Error);
        refused.body = {ip::kErrorSessionClosed};
        peer.send(refused);
        break;
    }
    case Ending::CloseRequest: {
        ip::Message close;
        close.header.id = ip::MessageId::SessionClose;
        peer.send(close);
        const auto confirmed = peer.next();
        ASSERT_TRUE(confirmed);
        EXPECT_EQ(confirmed->header.type, ip::MessageType::Response);
        EXPECT_EQ(confirmed->header.id, ip::MessageId::SessionClose);
        break;
    }
    case Ending::Disconnect: peer.dropConnection(); break;
    }
}

TEST_P(HartIpClientOver, ASessionTheServerEndedIsOpenedAgainAndTheRequestSentOnIt) {
    for (auto ending : {Ending::ClosedStatus, Ending::ClosedErrorCode, Ending::CloseRequest, Ending::Disconnect}) {
        // There is no connection to drop over UDP, so that ending is tested only over TCP.
        if (ending == Ending::Disconnect && GetParam() == IpTransport::Udp) continue;
        ScriptedHartIpPeer peer(GetParam());
        auto link = openedOn(peer);
        auto outcome = onClientSide([&] { return link->transact(pollingAddress(0), 0, {}); });
        const auto request = peer.nextRequest();
        ASSERT_TRUE(request);
        endSession(peer, *request, ending);

        // After any ending, the client must open a new session and resend the same frame body on
        // it.
        peer.acceptSession();
        const auto again = peer.nextRequest();
        ASSERT_TRUE(again);
        EXPECT_EQ(again->header.id, ip::MessageId::TokenPassingPdu);
        EXPECT_EQ(again->body, request->body);
        peer.answer(*again, ip::kSuccess, replyPdu(*again, {254}));
        const auto result = outcome.get();
        ASSERT_TRUE(result.reply);
        EXPECT_EQ(result.reply->data, (Bytes{0, 0, 254}));
    }
}

TEST_P(HartIpClientOver, ASessionThatCannotBeOpenedAgainIsNamedWithBothReasons) {
    ScriptedHartIpPeer peer(GetParam());
    auto link = openedOn(peer);
    auto outcome = onClientSide([&] { return link->transact(pollingAddress(0), 0, {}); });
    const auto request = peer.nextRequest();
    ASSERT_TRUE(request);
    // The request is refused with session closed, and the reopening is then refused as well. The
    // error must carry both reasons.
    peer.answer(*request, ip::kSessionClosed);
    const auto initiate = peer.nextRequest();
    ASSERT_TRUE(initiate);
    ASSERT_EQ(initiate->header.id, ip::MessageId::SessionInitiate);
    peer.answer(*initiate, ip::kAllSessionsInUse);
    try {
        outcome.get();
        ADD_FAILURE() << "the request went through";
    } catch (const hart::PortError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("session closed"), std::string::npos) << what;
        EXPECT_NE(what.find("all sessions in use"), std::string::npos) << what;
    }
    // After a failed reopen the client gives up rather than sending the request a third time.
    EXPECT_FALSE(peer.next(std::chrono::milliseconds(300))) << "the request is not sent a third time";
}

TEST_P(HartIpClientOver, ThreadsSharingASessionTheServerEndedOpenOneNewSession) {
    ScriptedHartIpPeer peer(GetParam());
    auto link = openedOn(peer);
    constexpr std::uint8_t kThreads = 4;
    std::vector<std::future<hart::Outcome>> outcomes;
    for (std::uint8_t i = 1; i <= kThreads; ++i)
        outcomes.push_back(onClientSide([&link, i] { return link->transact(pollingAddress(i), 0, {}); }));
    // Every request is on the old session before any hears it is closed.
    std::vector<ip::Message> requests;
    for (int i = 0; i < kThreads; ++i) {
        auto request = peer.nextRequest();
        ASSERT_TRUE(request);
        ASSERT_EQ(request->header.id, ip::MessageId::TokenPassingPdu);
        requests.push_back(std::move(*request));
    }
    // Every request is refused only after all four have arrived, so all four threads see the
    // closed session.
    for (const auto& request : requests) peer.answer(request, ip::kSessionClosed);
    int initiates = 0;
    std::set<std::uint8_t> answered;
    // answered is a set of polling addresses, so a request sent twice for one address counts once.
    // The loop answers every SessionInitiate it sees, so a second one is granted too, and the
    // count below is what catches it.
    while (answered.size() < kThreads) {
        const auto message = peer.nextRequest();
        ASSERT_TRUE(message);
        if (message->header.id == ip::MessageId::SessionInitiate) {
            ++initiates;
            peer.answer(*message, ip::kSuccess, ip::encodeSessionInitiate({ip::kPrimaryMaster, 60000}));
            continue;
        }
        ASSERT_EQ(message->header.id, ip::MessageId::TokenPassingPdu);
        answered.insert(ip::decodeFramePdu(message->body).value().address.pollingAddress);
        peer.answer(*message, ip::kSuccess, replyPdu(*message, {}));
    }
    // The four threads must share one reopened session, not open one each.
    EXPECT_EQ(initiates, 1);
    for (auto& outcome : outcomes) EXPECT_TRUE(outcome.get().reply);
}

TEST_P(HartIpClientOver, PublishedBurstFramesAreHeardAndNeverTakenForAReply) {
    ScriptedHartIpPeer peer(GetParam());
    auto link = openedOn(peer);
    // The values 1 and 2 mark which publish is which when they are heard later.
    const auto burstOf = [](std::uint8_t value) {
        hart::Frame burst;
        burst.type = hart::FrameType::Burst;
        burst.address.unique = hart::LongAddress{26, 195, 0x0A1B2C};
        burst.command = 1;
        burst.data = {0, 0, 32, value};
        return burst;
    };
    const auto publish = [&](std::uint16_t sequence, std::uint8_t value) {
        ip::Message message;
        message.header.type = ip::MessageType::Publish;
        message.header.id = ip::MessageId::TokenPassingPdu;
        message.header.sequence = sequence;
        message.body = ip::encodeFramePdu(burstOf(value)).value();
        peer.send(message);
    };

    auto outcome = onClientSide([&] { return link->transact(pollingAddress(0), 0, {}); });
    const auto request = peer.nextRequest();
    ASSERT_TRUE(request);
    // A publish under the request's own sequence number comes first.
    publish(request->header.sequence, 1);
    // The second publish reuses the next sequence number, which a later request could carry.
    publish(request->header.sequence + 1, 2);
    peer.answer(*request, ip::kSuccess, replyPdu(*request, {254}));
    const auto result = outcome.get();
    ASSERT_TRUE(result.reply);
    EXPECT_EQ(result.reply->type, hart::FrameType::Reply);
    EXPECT_EQ(result.reply->data, (Bytes{0, 0, 254}));
    EXPECT_EQ(result.tries, 1);

    // The deadline is computed again on each call from the client's own clock.
    const auto deadline = [&] { return link->now() + std::chrono::seconds(20); };
    for (std::uint8_t value : {1, 2}) {
        const auto heard = link->listen(deadline());
        ASSERT_TRUE(heard);
        EXPECT_EQ(heard->type, hart::FrameType::Burst);
        EXPECT_EQ(heard->data, burstOf(value).data);
    }
    // After the two publishes, a 50 ms listen must come back empty.
    EXPECT_FALSE(link->listen(link->now() + std::chrono::milliseconds(50))) << "nothing beyond the two published";
}

TEST_P(HartIpClientOver, ALostReplyIsAskedForAgainAndALateOneIsNotTakenForIt) {
    ScriptedHartIpPeer peer(GetParam());
    auto link = openedOn(peer);
    auto outcome = onClientSide([&] { return link->transact(pollingAddress(0), 0, {}); });
    const auto first = peer.nextRequest();
    ASSERT_TRUE(first);
    // No answer: the client tries again under a new sequence number.
    const auto second = peer.nextRequest();
    ASSERT_TRUE(second);
    EXPECT_NE(second->header.sequence, first->header.sequence);
    EXPECT_EQ(second->body, first->body);
    // The answer to the first request arrives late and must be dropped; the reply taken is the one
    // with data 2.
    peer.answer(*first, ip::kSuccess, replyPdu(*first, {1}));
    peer.answer(*second, ip::kSuccess, replyPdu(*second, {2}));
    const auto result = outcome.get();
    ASSERT_TRUE(result.reply);
    EXPECT_EQ(result.reply->data, (Bytes{0, 0, 2}));
    EXPECT_EQ(result.tries, 2);
    // The timeout that forced the retry is still reported as the fault, even though a reply came.
    EXPECT_EQ(result.fault, hart::LinkFault::Timeout);
    EXPECT_EQ(link->counts().retries, 1u);

    // Nothing at all: no reply after the retries, and the link goes on.
    auto silence = onClientSide([&] { return link->transact(pollingAddress(0), 0, {}); });
    // With peer.settings() as given, a transaction makes two tries. Both are taken and left
    // unanswered, and the call returns with no reply instead of throwing.
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(peer.nextRequest());
    const auto none = silence.get();
    EXPECT_FALSE(none.reply);
    EXPECT_EQ(none.tries, 2);
}

TEST_P(HartIpClientOver, RequestsFromSeveralThreadsGetTheirOwnReplies) {
    ScriptedHartIpPeer peer(GetParam());
    auto settings = peer.settings();
    // A long reply timeout keeps every request alive while the test collects all four before
    // answering any.
    settings.replyTimeout = std::chrono::seconds(30);
    auto client = onClientSide([&] { return std::make_unique<ports::HartIpClient>(settings); });
    peer.acceptSession();
    auto link = client.get();
    constexpr int kThreads = 4;
    std::vector<std::future<hart::Outcome>> outcomes;
    for (int i = 1; i <= kThreads; ++i)
        outcomes.push_back(onClientSide([&link, i] {
            return link->transact(pollingAddress(static_cast<std::uint8_t>(i)), static_cast<std::uint8_t>(i), {});
        }));
    std::vector<ip::Message> requests;
    std::set<std::uint16_t> sequences;
    for (int i = 0; i < kThreads; ++i) {
        auto request = peer.nextRequest();
        ASSERT_TRUE(request);
        sequences.insert(request->header.sequence);
        requests.push_back(std::move(*request));
    }
    // Concurrent requests must carry distinct sequence numbers, or their replies could not be
    // matched.
    EXPECT_EQ(sequences.size(), std::size_t{kThreads});
    // Answered last first, each with its own command number as data.
    for (auto r = requests.rbegin(); r != requests.rend(); ++r) {
        const auto command = ip::decodeFramePdu(r->body).value().command;
        peer.answer(*r, ip::kSuccess, replyPdu(*r, {command}));
    }
    for (int i = 1; i <= kThreads; ++i) {
        const auto result = outcomes[static_cast<std::size_t>(i - 1)].get();
        ASSERT_TRUE(result.reply) << i;
        // Thread i sent command i to polling address i, and the reply echoes i as its data.
        EXPECT_EQ(result.reply->command, i);
        EXPECT_EQ(result.reply->address.pollingAddress, i);
        EXPECT_EQ(result.reply->data, (Bytes{0, 0, static_cast<std::uint8_t>(i)}));
    }
}

TEST_P(HartIpClientOver, AQuietSessionIsKeptAliveBeforeItsTimerRunsOut) {
    ScriptedHartIpPeer peer(GetParam());
    auto client = onClientSide([&] { return std::make_unique<ports::HartIpClient>(peer.settings()); });
    // Granting 600 ms makes the client send keep-alives on the server's timer, not on its own
    // request. Two in a row show it keeps doing so.
    peer.acceptSession(600); // the server's timer, shorter than the one asked for
    auto link = client.get();
    for (int i = 0; i < 2; ++i) {
        const auto message = peer.next();
        ASSERT_TRUE(message);
        EXPECT_EQ(message->header.id, ip::MessageId::KeepAlive);
        peer.answer(*message, ip::kSuccess);
    }
}

// The suffix names each instance "Udp" or "Tcp".
INSTANTIATE_TEST_SUITE_P(, HartIpClientOver, testing::Values(IpTransport::Udp, IpTransport::Tcp),
                         [](const auto& transport) { return transport.param == IpTransport::Udp ? "Udp" : "Tcp"; });

TEST(HartIpClient, NoServerIsNamedAsSuch) {
    ScriptedHartIpPeer peer(IpTransport::Udp);
    auto settings = peer.settings();
    // No retries and a short timeout make the constructor give up quickly. Over UDP the only sign
    // of a missing server is the unanswered initiate.
    settings.retries = 0;
    settings.replyTimeout = std::chrono::milliseconds(200);
    try {
        ports::HartIpClient client(settings);
        ADD_FAILURE() << "a session was opened";
    } catch (const hart::PortError& e) {
        EXPECT_NE(std::string(e.what()).find("no answer to session initiate"), std::string::npos) << e.what();
    }
}

} // namespace

namespace {

// Each malformed --device string must make ddhost exit with status 2. It must print an error
// containing the expected phrase and exactly one newline, that is, one line.
TEST(HartIpDeviceOption, AServerNamedWrongIsRefusedInOneLine) {
    const struct {
        const char* device;
        const char* says;
    } cases[] = {
        {"hartip:", "the host is missing"},
        {"hartip+tcp:plant-gw:70000", "the port is a number from 0 to 65535, not '70000'"},
        {"hartip:plant-gw:0", "the server's port cannot be 0"},
        {"hartip:fe80::1", "an IPv6 address goes in brackets"},
        {"hartip:[fe80::1]5094", "a port follows the address after a colon"},
    };
    for (const auto& c : cases) {
        const auto result = testing_support::ddhost({"connect", "--device", c.device});
        EXPECT_EQ(result.status, 2) << c.device;
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    }
}

} // namespace
