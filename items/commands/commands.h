#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>

#include "common/context.h"
#include "common/reference_checks.h"
#include "host/command.h"
#include "items/item_table.h"

namespace dd {

// Operation codes of commands.
enum class Operation : std::int32_t {
    Read = 0,
    Write = 1,
    Command = 2,
};

// One field of a request or reply, in frame order.
struct DataItemDef {
    enum class Source : std::uint8_t {
        Constant,        // one byte of fixed value
        Variable,        // a named variable, under its mask (0: the whole field)
        DynamicVariable, // member `name` of element `element` of dynamic_variables
    };
    Source source = Source::Constant;
    std::int16_t value = 0;
    std::string_view name = {};
    std::int32_t mask = 0;
    std::int32_t element = 0;
    SourcePosition at = {}; // where a failed navigation is reported
    bool info = false;
};

constexpr DataItemDef constant(std::int16_t value) {
    return {.source = DataItemDef::Source::Constant, .value = value};
}

constexpr DataItemDef variable(std::string_view name, std::int32_t mask = 0) {
    return {.source = DataItemDef::Source::Variable, .name = name, .mask = mask};
}

// A member of the primary (element 1) or secondary (element 2) dynamic variable.
constexpr DataItemDef pv(std::string_view member, SourcePosition at) {
    return {.source = DataItemDef::Source::DynamicVariable, .name = member, .element = 1, .at = at};
}

constexpr DataItemDef sv(std::string_view member, SourcePosition at) {
    return {.source = DataItemDef::Source::DynamicVariable, .name = member, .element = 2, .at = at};
}

constexpr DataItemDef withInfo(DataItemDef item) {
    item.info = true;
    return item;
}

// One exchange of a command. Every reply starts with response_code and
// device_status; `reply` lists what follows them.
struct TransactionDef {
    std::int32_t number = 0;
    std::span<const DataItemDef> request = {};
    std::span<const DataItemDef> reply = {};
};

// What a response code means for the exchange.
enum class ResponseType : std::int32_t {
    Success = 0,
    DataEntryWarning = 1,
    MiscellaneousWarning = 2,
    DataEntryError = 3,
    ModeError = 4,
    MiscellaneousError = 6,
};

// One response code; its help is always the empty text.
struct ResponseCodeDef {
    std::int32_t value;
    ResponseType type;
    std::string_view description;
};

// One HART command of the device: everything its routine sets.
struct CommandDef {
    std::string_view name;
    std::int32_t number = 0;
    Operation operation = Operation::Read;
    // A command with a single exchange gives its lists here; it is numbered 0.
    std::span<const DataItemDef> request = {};
    std::span<const DataItemDef> reply = {};
    // The others give their exchanges, in ascending order of number.
    std::span<const TransactionDef> transactions = {};
    // In ascending order of value, code 0 first.
    std::span<const ResponseCodeDef> responseCodes = {};
};

// What the host relies on: exchanges ascending and unique, response codes
// ascending and unique beginning with 0.
constexpr bool wellFormed(const CommandDef& def) {
    const auto& codes = def.responseCodes;
    if (codes.empty() || codes.front().value != 0) return false;
    const auto byValue = [](const ResponseCodeDef& a, const ResponseCodeDef& b) { return a.value >= b.value; };
    if (std::ranges::adjacent_find(codes, byValue) != codes.end()) return false;
    const auto byNumber = [](const TransactionDef& a, const TransactionDef& b) { return a.number >= b.number; };
    return std::ranges::adjacent_find(def.transactions, byNumber) == def.transactions.end();
}

// The command routine: number, operation, exchanges and response codes of one
// entry. Exchanges are appended to the list the object holds; the response
// codes replace any earlier list.
host::Ptr<host::CommandAttrs> evaluateCommand(const CommandDef& def, const Context& ctx,
                                              host::Ptr<host::CommandAttrs> obj);

const ItemTable<CommandDef>& commandTable();

// Segments, in declaration order.
std::span<const CommandDef> universalCommands();
std::span<const CommandDef> memberCommands();

} // namespace dd
