#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "hart/transaction_codec.h"
#include "sim/simulator.h"
#include "support.h"

namespace testing_support {

using namespace std::chrono_literals;

inline constexpr dd::AccessCodes kTestCodes{22, 4711};

inline sim::Options simOptions(std::string_view faults = "") {
    sim::Options options;
    options.accessCodes = kTestCodes;
    options.faults = sim::parseFaults(faults);
    return options;
}

// A host talking to a simulated transmitter at the level of commands: it
// builds each request from the description with the codec, as a host does,
// and decodes the reply with the same transaction's fields.
struct SimLink {
    CodecBench host;
    sim::Simulator device;
    sim::LinkTime now{};

    explicit SimLink(sim::Options options = simOptions()) : device(std::move(options)) {}

    struct Reply {
        sim::Answer answer;
        hart::Values values; // what the reply carries, decoded
    };

    // The request of the transaction: the values given, the others as the
    // device holds them.
    sim::Request request(const std::string& command, std::int32_t transaction = 0, const hart::Values& given = {}) {
        const auto fields = host.transaction(command, transaction);
        hart::Values values;
        for (const auto& field : fields.request) {
            if (field.kind != hart::FieldKind::Variable) continue;
            auto it = given.find(field.variable);
            values[field.variable] = it != given.end() ? it->second : device.value(field.variable);
        }
        auto data = hart::encodeData(fields.request, values);
        EXPECT_TRUE(data) << data.error().message;
        return {static_cast<std::uint8_t>(host.command(command).number.value_or(0)),
                data ? data.value() : std::vector<std::uint8_t>{}};
    }

    // Sends the transaction a little after the last one and decodes the reply.
    Reply send(const std::string& command, std::int32_t transaction = 0, const hart::Values& given = {},
               sim::LinkTime after = 100ms) {
        now += after;
        Reply reply{device.answer(request(command, transaction, given), now), {}};
        if (reply.answer.silent || reply.answer.data.empty()) return reply;
        std::vector<std::uint8_t> bytes = {reply.answer.responseCode, reply.answer.deviceStatus};
        bytes.insert(bytes.end(), reply.answer.data.begin(), reply.answer.data.end());
        auto values = hart::decodeData(host.transaction(command, transaction).reply, bytes);
        EXPECT_TRUE(values) << values.error().message;
        if (values) reply.values = std::move(values).value();
        return reply;
    }

    // Writes the access code through member 137.
    sim::Answer writeAccessCode(std::int32_t code) {
        return send("write_member_of_variable_array_1", 393, {{"manu_alarm_enable_code", code}}).answer;
    }
};

} // namespace testing_support
