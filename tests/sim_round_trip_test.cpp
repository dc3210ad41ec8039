#include <gtest/gtest.h>

#include "common/item_kind.h"
#include "sim_support.h"
#include "workbench/command_objects.h"
#include "workbench/variable_objects.h"

namespace {

using testing_support::SimLink;
using namespace std::chrono_literals;

const wb::ResponseCodeObject* listed(const wb::CommandObject& command, std::int32_t code) {
    auto list = std::dynamic_pointer_cast<wb::ResponseCodeListObject>(command.responseCodes.value_or(nullptr));
    if (!list) return nullptr;
    for (const auto& entry : list->entries)
        if (auto object = std::dynamic_pointer_cast<wb::ResponseCodeObject>(entry); object && object->value == code)
            return object.get();
    return nullptr;
}

std::size_t lengthOf(const std::vector<hart::Field>& fields) { return hart::dataLength(fields).value(); }

// What the description says of a variable on the host's side, given the values the device holds.
struct Described {
    bool valid = true, writable = true;
};

Described describe(SimLink& link, const std::string& variable) {
    for (const auto& item : link.host.bench.items().items())
        if (item->kind() == dd::kVariable) link.host.bench.setValue(item->name(), link.device.value(item->name()));
    for (const char* operation : {"ComputeVarAttrs", "ComputeVarValidity"})
        wb::runOnItem(link.host.bench, *wb::findOperation(operation), variable);
    const auto& object = *link.host.bench.find<wb::VariableObject>(variable, dd::kVariable);
    const auto write = object.handling.find(0);
    return {object.isValid(), write == object.handling.end() || write->second};
}

// The last item of a member transaction: the member's value.
const hart::Field& memberValue(const wb::TransactionFields& fields) { return fields.reply.back(); }

// Every transaction of every command item goes out as a host builds it from
// the description, and its reply is decoded as a host decodes it.
// - A member request is answered by a transaction of its index, which may
//   stand for different variables in different tables (the device's
//   configuration decides); every other request by the transaction asked for.
// - The reply carries what the device holds in the transaction it answered
//   with, and decodes by the one asked for wherever the two share a layout.
// - Where the description holds the member asked for valid, the host gets
//   the device's values of it, whichever table answered.
// - Only member writes are refused: of another table, or of a member the
//   description does not let the host write now; they change nothing.
TEST(SimulatorRoundTrip, EveryTransactionOfEveryCommand) {
    SimLink link;
    std::size_t transactions = 0, comparedAsAsked = 0;
    for (const auto& item : link.host.bench.items().items()) {
        if (item->kind() != dd::kCommand) continue;
        const std::string name = item->name();
        const auto& command = link.host.command(name);
        const bool member = command.number >= 144;
        for (const auto& fields : link.host.transactions(name)) {
            SCOPED_TRACE(name + " " + std::to_string(fields.number));
            ++transactions;
            // A reset locks the device again.
            if (command.number == 145) link.writeAccessCode(testing_support::kTestCodes.unlock);
            const auto request = link.request(name, fields.number);
            const auto exchange = link.device.exchangeFor(request);
            ASSERT_TRUE(exchange);
            const auto answered = link.host.transaction(exchange->command, exchange->transaction);
            const bool asAsked = exchange->command == name && exchange->transaction == fields.number;
            if (member) EXPECT_EQ(answered.request.front().value, fields.request.front().value);
            else EXPECT_TRUE(asAsked) << "answered by " << exchange->command << " " << exchange->transaction;
            const auto before = link.device.state().values;

            link.now += 10s; // past the silence of any reset
            const auto answer = link.device.answer(request, link.now);
            ASSERT_FALSE(answer.silent);
            ASSERT_NE(listed(command, answer.responseCode), nullptr) << "response code " << int(answer.responseCode);
            if (answer.responseCode != 0) {
                EXPECT_EQ(command.number, 145);
                EXPECT_EQ(answer.responseCode, 2);
                EXPECT_EQ(link.device.state().values, before);
                const auto asked = describe(link, memberValue(fields).variable);
                EXPECT_TRUE(!asAsked || !asked.valid || !asked.writable) << memberValue(fields).variable;
            }

            std::vector<std::uint8_t> bytes = {answer.responseCode, answer.deviceStatus};
            bytes.insert(bytes.end(), answer.data.begin(), answer.data.end());
            const bool sameLayout = lengthOf(fields.reply) == lengthOf(answered.reply);
            const auto& decodedBy = sameLayout ? fields : answered;
            auto values = hart::decodeData(decodedBy.reply, bytes);
            ASSERT_TRUE(values) << values.error().message;
            for (std::size_t i = 2; i < decodedBy.reply.size(); ++i) {
                const auto& asked = decodedBy.reply[i];
                const auto& sent = answered.reply[i];
                if (asked.kind != hart::FieldKind::Variable) continue;
                const host::Variant held = sent.kind == hart::FieldKind::Constant ? host::Variant(sent.value)
                                                                                  : link.device.value(sent.variable);
                EXPECT_EQ(values.value().at(asked.variable), held) << asked.variable << " as " << sent.variable;
            }
            if (member && !asAsked && sameLayout && memberValue(fields).kind == hart::FieldKind::Variable &&
                describe(link, memberValue(fields).variable).valid) {
                ++comparedAsAsked;
                const auto& variable = memberValue(fields).variable;
                EXPECT_EQ(values.value().at(variable), link.device.value(variable)) << variable;
            }
        }
    }
    EXPECT_EQ(transactions, 24u + 57u + 27u + 29u + 59u + 27u + 29u);
    EXPECT_GT(comparedAsAsked, 0u);
}

} // namespace
