/*
 * Tests hart::Master against a scripted device and a scripted line. LinkFixture puts a master on
 * an in-process link to a FakeTransmitter whose answering function gets each request and a count
 * of earlier tries, and it records the trace text before " |". TimedLine replaces that trace to
 * note when each frame ended on the link clock. PlaybackPort skips the device and hands the master
 * fixed bytes in small chunks on a clock it moves itself. The checks cover address learning,
 * retries and faults, link time charged in characters, and how requests share the line with burst
 * frames.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "fake_transmitter.h"
#include "hart/frame_text.h"
#include "hart/master.h"
#include "sim/in_process_link.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using testing_support::FakeTransmitter;
using Lines = std::vector<std::string>;

// A master on an in-process link to a fake transmitter, tracing what crosses.
struct LinkFixture {
    // Taken from the unique_ptr before link takes ownership, which works because this field is
    // declared, and so initialised, before link; it points into the object link then holds.
    FakeTransmitter* fake;
    sim::InProcessLink link;
    // Declared after link, so the link it is built on exists first.
    hart::Master master;
    Lines trace;

    explicit LinkFixture(FakeTransmitter::Answering answering = {}, hart::LinkSettings settings = {})
        : LinkFixture(std::make_unique<FakeTransmitter>(std::move(answering)), settings) {}

    LinkFixture(std::unique_ptr<FakeTransmitter> transmitter, hart::LinkSettings settings)
        : fake(transmitter.get()), link(std::move(transmitter), settings), master(link, settings) {
        master.setTrace([this](const hart::TraceEntry& e) {
            const std::string line = hart::traceLine(e);
            // Keeping only the text before " |" lets tests compare frame summaries; when a line
            // has no " |", find gives npos and the whole line is kept.
            trace.push_back(line.substr(0, line.find(" |")));
        });
    }
};

// Within a microsecond of that many characters at 1200 bit/s.
void expectCharacters(hart::LinkTime time, double characters) {
    using Micros = std::chrono::duration<double, std::micro>;
    const hart::LinkSettings settings;
    // Default settings turn the character count into link time; the one-microsecond tolerance
    // covers rounding.
    const double expected = Micros(settings.characters(characters)).count();
    EXPECT_NEAR(Micros(time).count(), expected, 1.0) << characters << " characters";
}

TEST(HartMaster, Command0InAShortFrameTeachesTheLongAddress) {
    LinkFixture t([](const sim::Request& r, std::size_t) {
        if (r.command == 0) {
            sim::Answer identity = FakeTransmitter().identityAnswer();
            identity.data[3] = 8; // the device asks for 8 preambles
            return identity;
        }
        sim::Answer a;
        // Data for every other command; the reply the master returns starts with two more bytes,
        // response code and status, giving the seven bytes expected below.
        a.data = {12, 0x3E, 0xC5, 0x20, 0xA4};
        return a;
    });
    // Command 1 needs the long address, which the master does not know yet, so it first sends
    // command 0 in a short frame, as the trace below shows.
    const auto outcome = t.master.transact(1, {});
    ASSERT_TRUE(outcome.reply);
    EXPECT_EQ(outcome.reply->data, (Bytes{0, 0, 12, 0x3E, 0xC5, 0x20, 0xA4}));
    EXPECT_EQ(t.trace, (Lines{"> STX short 0 cmd 0 bc 0", "< ACK short 0 cmd 0 bc 14 rc 0 status 00",
                              "> STX long 1A-C3-0A0B0C cmd 1 bc 0", "< ACK long 1A-C3-0A0B0C cmd 1 bc 7 rc 0 status 00"}));
    EXPECT_EQ(t.master.uniqueAddress(), (hart::LongAddress{90, 195, 0x0A0B0C}));
    // 10 is five preambles plus the short frame's delimiter, address, command, byte count and
    // checksum; 8 + 9 is eight preambles plus a long frame with five address bytes.
    EXPECT_EQ(t.master.counts().bytesSent, 10u + 8 + 9); // 5 preambles before it knew, 8 after

    // Another polling address finds nobody; the address learned is forgotten.
    t.master.setPollingAddress(3);
    EXPECT_FALSE(t.master.uniqueAddress());
    EXPECT_FALSE(t.master.transact(0, {}).reply);
    // 64 is refused with std::out_of_range.
    EXPECT_THROW(t.master.setPollingAddress(64), std::out_of_range);

    // A device that never lets itself be identified gets no other command.
    LinkFixture busy([](const sim::Request&, std::size_t) { return testing_support::refusal(32, 0); });
    // Every try is refused with response code 32, so the master never learns the long address.
    EXPECT_FALSE(busy.master.transact(1, {}).reply);
    // The four tries end with command 0; command 1 never follows.
    EXPECT_EQ(busy.fake->requests.size(), 4u);
    EXPECT_EQ(busy.fake->requests.back().command, 0);
}

TEST(HartMaster, RetriesBrokenAndMissingRepliesThenGivesUp) {
    enum Plan { Silent, BadChecksum, LongCount, ShortCount, Late, Busy, CommError };
    struct Case {
        const char* what;
        Plan plan;
        std::size_t times; // how many tries meet the fault
        bool answered;
        // Requests sent in all, counting retries.
        int tries;
        // The fault the outcome reports, which can be set even when a reply came, as in "silent
        // once".
        hart::LinkFault first;
        int responseCode;
    };
    const Case cases[] = {
        {"silent once", Silent, 1, true, 2, hart::LinkFault::Timeout, 0},
        {"silent always", Silent, 99, false, 4, hart::LinkFault::Timeout, 0},
        {"bad checksum three times", BadChecksum, 3, true, 4, hart::LinkFault::Checksum, 0},
        {"bad checksum always", BadChecksum, 99, false, 4, hart::LinkFault::Checksum, 0},
        {"byte count one too many", LongCount, 1, true, 2, hart::LinkFault::Length, 0},
        {"byte count one too few", ShortCount, 1, true, 2, hart::LinkFault::Checksum, 0},
        {"late beyond RT1", Late, 99, false, 4, hart::LinkFault::Timeout, 0},
        {"busy twice", Busy, 2, true, 3, hart::LinkFault::None, 0},
        {"busy always", Busy, 99, true, 4, hart::LinkFault::None, 32},
        {"the device heard a broken request", CommError, 1, true, 2, hart::LinkFault::None, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LinkFixture t([&c](const sim::Request& r, std::size_t asked) {
            sim::Answer a = FakeTransmitter().identityAnswer();
            // asked counts the earlier tries, so the fault applies only while it is below times:
            // with times 1 the first try fails and the second gets the plain identity answer,
            // giving tries 2.
            if (r.command != 0 || asked >= c.times) return a;
            switch (c.plan) {
            case Silent: a.silent = true; break;
            case BadChecksum: a.faults.badChecksum = true; break;
            case LongCount: a.faults.byteCountError = 1; break;
            case ShortCount: a.faults.byteCountError = -1; break;
            // 400 ms is past RT1 and counts as no answer, unlike the 250 ms delay accepted in the
            // next test.
            case Late: a.faults.delay = std::chrono::milliseconds(400); break;
            // Busy answers with code 32 and no data; with times 99 the fourth try's busy reply is
            // still returned as the reply.
            case Busy: a.responseCode = 32; a.data.clear(); break;
            case CommError: a.responseCode = hart::kCommErrorFlag | hart::kParityError; a.data.clear(); break;
            }
            return a;
        });
        const auto outcome = t.master.transact(0, {});
        EXPECT_EQ(outcome.reply.has_value(), c.answered);
        EXPECT_EQ(outcome.tries, c.tries);
        EXPECT_EQ(outcome.fault, c.first);
        // The fake hears at most four requests, while the master's own request count must equal
        // tries.
        EXPECT_EQ(t.fake->requests.size(), std::min<std::size_t>(4, static_cast<std::size_t>(c.tries)));
        EXPECT_EQ(t.master.counts().requests, static_cast<std::size_t>(c.tries));
        if (outcome.reply) {
            EXPECT_EQ(hart::replyStatus(*outcome.reply)->responseCode, c.responseCode);
        }
    }
}

TEST(HartMaster, AnswersWithinRt1AreTakenAndTheClockCountsTheLine) {
    // A reply that starts late but within RT1 is a reply.
    LinkFixture late([](const sim::Request&, std::size_t) {
        sim::Answer a = FakeTransmitter().identityAnswer();
        a.faults.delay = std::chrono::milliseconds(250);
        return a;
    });
    const auto lateOutcome = late.master.transact(0, {});
    EXPECT_TRUE(lateOutcome.reply);
    EXPECT_EQ(lateOutcome.tries, 1);

    // Request 10 characters, 2 of turnaround, reply 24; then no answer to
    // four tries of 10 characters and RT1 each, RT2 of quiet before every one.
    LinkFixture t;
    ASSERT_TRUE(t.master.transact(0, {}).reply);
    expectCharacters(t.master.counts().busy, 36);
    EXPECT_EQ(t.master.counts().bytesSent, 10u);
    EXPECT_EQ(t.master.counts().bytesReceived, 24u);

    LinkFixture silent([](const sim::Request&, std::size_t) { return testing_support::silence(); });
    EXPECT_FALSE(silent.master.transact(0, {}).reply);
    // Four tries of 10 characters plus 33 of waiting each, with 8 characters of RT2 before each of
    // the three retries: 4 × 43 + 24 = 196 characters.
    expectCharacters(silent.master.counts().busy, 4 * (10 + 33) + 3 * 8);
    EXPECT_EQ(silent.trace, (Lines{"> STX short 0 cmd 0 bc 0", "< no answer in time", "> STX short 0 cmd 0 bc 0",
                                   "< no answer in time", "> STX short 0 cmd 0 bc 0", "< no answer in time",
                                   "> STX short 0 cmd 0 bc 0", "< no answer in time"}));

    // A secondary master waits longer for a reply.
    hart::LinkSettings secondary;
    secondary.primaryMaster = false;
    // No retries, so one try: 10 characters of request and 41 of waiting, 8 more than the primary
    // master's 33 above.
    secondary.retries = 0;
    LinkFixture quiet([](const sim::Request&, std::size_t) { return testing_support::silence(); }, secondary);
    EXPECT_FALSE(quiet.master.transact(0, {}).reply);
    expectCharacters(quiet.master.counts().busy, 10 + 41);
}

// A port that plays back given bytes in chunks once something was written.
class PlaybackPort final : public hart::Transport {
public:
    PlaybackPort(Bytes reply, std::size_t chunk) : reply_(std::move(reply)), chunk_(chunk) {}
    void open() override {}
    void close() override {}
    // Each write reloads the whole reply, so a retry would hear the same bytes again.
    void write(std::span<const std::uint8_t> bytes) override {
        written.insert(written.end(), bytes.begin(), bytes.end());
        pending_.assign(reply_.begin(), reply_.end());
    }
    std::size_t read(std::span<std::uint8_t> into, hart::LinkTime deadline) override {
        // With nothing left the clock jumps to the deadline, so a wait for a reply ends at once
        // instead of sleeping; max keeps the clock from going back.
        if (pending_.empty()) {
            now_ = std::max(now_, deadline);
            return 0;
        }
        // Each read with data takes one millisecond and hands over at most chunk bytes, so frames
        // arrive split across reads.
        now_ += std::chrono::milliseconds(1);
        std::size_t n = 0;
        while (n < into.size() && n < chunk_ && !pending_.empty()) {
            into[n++] = pending_.front();
            pending_.pop_front();
        }
        return n;
    }
    void flush() override {}
    hart::LinkTime now() const override { return now_; }

    Bytes written;

private:
    Bytes reply_;
    std::size_t chunk_;
    std::deque<std::uint8_t> pending_;
    hart::LinkTime now_{0};
};

Bytes encoded(hart::FrameType type, std::uint8_t pollingAddress, std::uint8_t command, Bytes data) {
    hart::Frame frame;
    frame.type = type;
    frame.address.pollingAddress = pollingAddress;
    frame.command = command;
    frame.data = std::move(data);
    // value() throws if the frame cannot be encoded, which fails the test.
    return hart::encodeFrame(frame).value();
}

TEST(HartMaster, TakesItsReplyFromSplitReadsAmongOtherFrames) {
    // Our own request echoed, another device's reply, then ours, in chunks of three.
    Bytes line = encoded(hart::FrameType::Request, 0, 0, {});
    for (const auto& frame : {encoded(hart::FrameType::Reply, 1, 0, {0, 0}), encoded(hart::FrameType::Reply, 0, 0, {0, 0x40})})
        line.insert(line.end(), frame.begin(), frame.end());
    PlaybackPort port(line, 3);
    hart::Master master(port);
    const auto outcome = master.transact(0, {});
    ASSERT_TRUE(outcome.reply);
    EXPECT_EQ(outcome.reply->data, (Bytes{0, 0x40}));
    // The reply is taken on the first try, yet the fault notes the other device's reply heard
    // before it.
    EXPECT_EQ(outcome.fault, hart::LinkFault::WrongReply);
    EXPECT_EQ(outcome.tries, 1);
    // Only one request was written, so no retry was sent.
    EXPECT_EQ(port.written, encoded(hart::FrameType::Request, 0, 0, {}));
}

// A burst frame of the fake transmitter's long address.
Bytes encodedBurst(bool toPrimary, std::uint8_t command, Bytes data) {
    hart::Frame frame;
    frame.type = hart::FrameType::Burst;
    frame.address.unique = hart::LongAddress{90, 195, 0x0A0B0C};
    frame.address.primaryMaster = toPrimary;
    frame.address.burst = true;
    frame.command = command;
    frame.data = std::move(data);
    return hart::encodeFrame(frame).value();
}

TEST(HartMasterWithBursts, ABurstFrameBeforeTheReplyIsKeptForListeningNotTakenForTheReply) {
    // Between request and reply the device publishes the same command's data.
    const Bytes published = {0, 0, 12, 0x41, 0x20, 0, 0};
    Bytes line = encodedBurst(true, 1, published);
    hart::Frame reply;
    reply.type = hart::FrameType::Reply;
    reply.address.unique = hart::LongAddress{90, 195, 0x0A0B0C};
    reply.command = 1;
    reply.data = {0, 0, 12, 0x3E, 0xC5, 0x20, 0xA4};
    const Bytes replyBytes = hart::encodeFrame(reply).value();
    line.insert(line.end(), replyBytes.begin(), replyBytes.end());
    PlaybackPort port(line, 5);
    hart::Master master(port);
    // Addressed by the long address, so the master must tell the burst frame from the reply though
    // both carry command 1.
    const auto outcome = master.transact(reply.address, 1, {});
    ASSERT_TRUE(outcome.reply);
    EXPECT_EQ(outcome.reply->data, reply.data);
    EXPECT_EQ(outcome.fault, hart::LinkFault::None);
    // The burst frame heard during the transaction is handed out here rather than lost.
    const auto heard = master.listen(port.now());
    ASSERT_TRUE(heard);
    EXPECT_EQ(heard->type, hart::FrameType::Burst);
    EXPECT_EQ(heard->data, published);
    // It was handed out once; with nothing left, PlaybackPort jumps to the deadline and listen
    // comes back empty.
    EXPECT_FALSE(master.listen(port.now() + std::chrono::seconds(1)));
}

// Each frame on the line with the link's time when the master saw its end
// (a request: when it was written whole).
struct TimedLine {
    struct Entry {
        std::string text;
        hart::LinkTime at;
        std::size_t bytes;
    };
    std::vector<Entry> entries;

    void attach(LinkFixture& t) {
        // Replaces the fixture's own trace callback, so t.trace stops growing once this is
        // attached.
        t.master.setTrace([this, &t](const hart::TraceEntry& e) {
            const std::string line = hart::traceLine(e);
            // at is the link clock at the moment of tracing, and bytes lets a request's start be
            // found by subtracting its length in characters.
            entries.push_back({line.substr(0, line.find(" |")), t.link.now(), e.bytes.size()});
        });
    }
};

// Link times add up characters each rounded to the nanosecond.
constexpr std::chrono::microseconds kRounding{1};

TEST(HartMasterWithBursts, RequestsGoInTheMastersTurnBetweenBurstFrames) {
    const hart::LinkSettings settings;
    auto fake = std::make_unique<FakeTransmitter>([](const sim::Request& r, std::size_t) {
        if (r.command == 0) return FakeTransmitter().identityAnswer();
        sim::Answer a;
        a.data = {12, 0x3E, 0xC5, 0x20, 0xA4};
        return a;
    });
    // While publishes is set the fake also puts burst frames on the line, which the checks below
    // look for.
    fake->publishes = [] {
        sim::Answer a;
        a.data = {12, 0x41, 0x20, 0, 0};
        return a;
    };
    LinkFixture t(std::move(fake), settings);
    TimedLine line;
    line.attach(t);
    for (int i = 0; i < 4; ++i) {
        const auto outcome = t.master.transact(1, {});
        ASSERT_TRUE(outcome.reply);
        EXPECT_EQ(outcome.reply->data, (Bytes{0, 0, 12, 0x3E, 0xC5, 0x20, 0xA4}));
        EXPECT_EQ(outcome.tries, 1);
    }
    const auto& entries = line.entries;
    std::size_t turns = 0;
    // Starts at 1 because each request is compared with the frame before it.
    for (std::size_t i = 1; i < entries.size(); ++i) {
        SCOPED_TRACE(entries[i].text);
        // Nothing broken: no request ever cut into a burst frame.
        EXPECT_TRUE(entries[i].text.find("STX") != std::string::npos || entries[i].text.find("ACK") != std::string::npos)
            << "a frame was broken";
        // rfind at position 0 tests for a prefix; only long-frame requests are checked, which
        // leaves out the first command 0 sent in a short frame.
        if (entries[i].text.rfind("> STX long", 0) != 0) continue;
        // Every request after command 0 starts within RT2 of a burst frame naming this master.
        const auto& before = entries[i - 1];
        EXPECT_EQ(before.text.rfind("< BACK burst long 1A-C3-0A0B0C cmd 1", 0), 0u) << before.text;
        // A request is traced once written whole, so its start is that time less its own length in
        // characters.
        const auto start = entries[i].at - settings.characters(static_cast<double>(entries[i].bytes));
        // kRounding allows for link times being sums of rounded characters.
        EXPECT_GE(start + kRounding, before.at);
        EXPECT_LE(start - before.at, settings.characters(settings.rt2));
        ++turns;
    }
    EXPECT_EQ(turns, 4u);
    // Both masters get their turns.
    EXPECT_TRUE(std::any_of(entries.begin(), entries.end(),
                            [](const auto& e) { return e.text.rfind("< BACK secondary burst", 0) == 0; }));

    // The bursts stop: the master waits RT1 of quiet once, then only RT2.
    t.fake->publishes = nullptr;
    // Measuring from the last traced frame lets the first gap include the quiet after the final
    // burst.
    hart::LinkTime lastEnd = entries.back().at;
    line.entries.clear();
    ASSERT_TRUE(t.master.transact(1, {}).reply);
    ASSERT_TRUE(t.master.transact(1, {}).reply);
    std::vector<hart::LinkTime> gaps;
    for (const auto& e : line.entries) {
        if (e.text.rfind("> STX", 0) == 0)
            gaps.push_back(e.at - settings.characters(static_cast<double>(e.bytes)) - lastEnd);
        lastEnd = e.at;
    }
    ASSERT_EQ(gaps.size(), 2u);
    // The first request after the bursts waits at least RT1; the next waits less than RT1 but at
    // least RT2.
    EXPECT_GE(gaps[0] + kRounding, settings.rt1());
    EXPECT_LT(gaps[1], settings.rt1());
    EXPECT_GE(gaps[1] + kRounding, settings.characters(settings.rt2));
}

} // namespace
