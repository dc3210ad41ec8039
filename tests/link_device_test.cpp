/*
 * Checks wb::LinkDevice sending commands over an in-process link to a FakeTransmitter. It covers
 * how group sends encode their member and index values, how refusals and silence come back, and
 * which requests fail before anything is sent. DeviceFixture keeps a raw pointer to the fake, so
 * tests can inspect the requests it received after the link took ownership. Values that a reply
 * writes are read back from the bench's variables through DeviceFixture::value.
 */
#include <gtest/gtest.h>

#include "common/item_kind.h"
#include "fake_transmitter.h"
#include "host/error.h"
#include "sim/in_process_link.h"
#include "support.h"
#include "workbench/link_device.h"
#include "workbench/variable_objects.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using testing_support::FakeTransmitter;

// A declared store and a device on an in-process link to a fake transmitter.
struct DeviceFixture {
    testing_support::DeclaredBench t;
    // Non-owning. The pointer is taken before the transmitter moves into the link, which owns it
    // from then on.
    FakeTransmitter* fake;
    wb::LinkDevice device;

    explicit DeviceFixture(FakeTransmitter::Answering answering)
        : DeviceFixture(std::make_unique<FakeTransmitter>(std::move(answering))) {}
    // fake is declared before device, so get() runs before the unique_ptr is moved into the link.
    explicit DeviceFixture(std::unique_ptr<FakeTransmitter> transmitter)
        : fake(transmitter.get()), device(std::make_unique<sim::InProcessLink>(std::move(transmitter))) {}

    host::Variant value(const std::string& variable) {
        // The lookup is dereferenced without a check, so the variable must be declared.
        return t.bench.find<wb::VariableObject>(variable, dd::kVariable)->currentValue;
    }
};

// Command 0 with the identity; everything else echoed after the status bytes,
// as the member writes reply.
sim::Answer echo(const sim::Request& r, std::size_t) {
    if (r.command == 0) return FakeTransmitter().identityAnswer();
    sim::Answer a;
    a.data = r.data;
    return a;
}

TEST(LinkDevice, AGroupSendWritesTheMemberTheIndexVariableNames) {
    DeviceFixture d(echo);
    // As a method leaves them before its send: assigned, not saved.
    const hart::Values assigned = {{"manu_alarm_enable_code", std::int32_t{37}},
                                   {"variable_array_main_index", std::int32_t{137}},
                                   {"unit_none", std::int32_t{251}}};
    // The values are passed in rather than set on the bench, so the request is built from them as
    // a method would leave them.
    const auto reply = d.device.send(d.t.bench, 145, 1, assigned);
    ASSERT_TRUE(reply.answered);
    EXPECT_EQ(reply.responseCode, 0);
    ASSERT_EQ(d.fake->requests.size(), 2u); // command 0 first: the long address was not known
    EXPECT_EQ(d.fake->requests[1].command, 145);
    // The data is the index 137, the unit 251, then 0x00 and 37. The reset send below carries 148,
    // 251, 2, one byte shorter.
    EXPECT_EQ(d.fake->requests[1].data, (Bytes{137, 251, 0x00, 37}));
    EXPECT_EQ(reply.values.at("manu_alarm_enable_code"), host::Variant(std::int32_t{37}));
    EXPECT_EQ(d.value("manu_alarm_enable_code"), host::Variant(std::int32_t{37}));

    // Index 148 of the same group is the reset variable, 404.
    const auto reset = d.device.send(d.t.bench, 145, 1,
                                     {{"manu_reset_device", std::int32_t{2}},
                                      {"variable_array_main_index", std::int32_t{148}},
                                      {"unit_none", std::int32_t{251}}});
    EXPECT_TRUE(reset.answered);
    EXPECT_EQ(d.fake->requests.back().data, (Bytes{148, 251, 2}));

    const auto figures = d.device.figures();
    // Three transactions: command 0 and the two sends. Command 0 is not repeated once the address
    // is known.
    EXPECT_EQ(figures.transactions, 3u);
    EXPECT_GT(figures.bytesSent, 30u);
    // Bytes sent and link time are only bounded from below.
    EXPECT_GT(figures.linkTime, std::chrono::milliseconds(300));
}

TEST(LinkDevice, ARefusalOfTwoBytesAndSilenceAreAnswersTheMethodCanRead) {
    DeviceFixture d([](const sim::Request& r, std::size_t) {
        if (r.command == 0) return FakeTransmitter().identityAnswer();
        // Command 38 gets no answer at all. Every other command after 0 is refused with response
        // code 7 and device status 0x40.
        if (r.command == 38) return testing_support::silence();
        return testing_support::refusal(7, 0x40);
    });
    d.t.bench.setValue("manu_alarm_enable_code", std::int32_t{11});
    d.t.bench.setValue("unit_none", std::int32_t{251});
    // Transaction 4864 needs the access code, set to 11 above. The refused reply carries only the
    // two status values and leaves the code variable at 11.
    const auto refused = d.device.send(d.t.bench, 145, 4864);
    ASSERT_TRUE(refused.answered);
    EXPECT_EQ(refused.responseCode, 7);
    EXPECT_EQ(refused.deviceStatus, 0x40);
    EXPECT_EQ(refused.values, (hart::Values{{"response_code", std::int32_t{7}}, {"device_status", std::int32_t{0x40}}}));
    EXPECT_EQ(d.value("manu_alarm_enable_code"), host::Variant(std::int32_t{11}));

    const auto silent = d.device.send(d.t.bench, 38, 0);
    EXPECT_FALSE(silent.answered);
    // The count is command 0, the refused send, and four transactions for the silent command 38.
    EXPECT_EQ(d.device.figures().transactions, 1u + 1u + 4u);
}

TEST(LinkDevice, RequestsThatCannotBeBuiltAreHostErrors) {
    DeviceFixture d(echo);
    struct Case { std::int32_t command, transaction; const char* message; };
    // Each message is matched as a prefix of the error text through rfind(message, 0). The first
    // case ends after its colon, so it accepts any reason.
    const Case cases[] = {
        {145, 4864, "cannot send command 145, transaction 4864: "}, // the access code has no value
        {99, 0, "cannot send command 99, transaction 0: the description has no command 99, transaction 0"},
        {145, 1, "cannot send command 145, transaction 1: command 145, transaction 1: variable_array_main_index "
                 "holds no member index"},
        {145, 10, "cannot send command 145, transaction 10: the description has no command 145, transaction 10"},
        {300, 0, "cannot send command 300, transaction 0: a command number is one byte"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            d.device.send(d.t.bench, c.command, c.transaction);
            ADD_FAILURE() << "sent";
        } catch (const host::Error& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
    }
    // Not even command 0 reached the fake, so every error arose before any request went out.
    EXPECT_TRUE(d.fake->requests.empty());
}

} // namespace
