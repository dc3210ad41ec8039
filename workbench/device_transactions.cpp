/*
 * Resolves the command and transaction numbers of a send to the field layout of a described
 * transaction, then encodes request data and decodes reply data with the hart codec. Lookup tries
 * the exact transaction number first; a group number is turned into a member number through the
 * group's index variable, read from the run's assigned values before the store. Variables of the
 * found transaction are evaluated on demand so the codec knows their types. Request encoding lays
 * the run's unsaved values over the store's, and reply decoding accepts a short reply of the two
 * status bytes alone.
 */
#include "workbench/device_transactions.h"

#include <string>
#include <string_view>

#include "common/item_kind.h"
#include "workbench/command_objects.h"
#include "workbench/variable_objects.h"

namespace wb {

namespace {

// Member tables number their transactions 256 x group + member index.
constexpr std::int32_t kGroupSpan = 256;

// Pairs a group number with the variable that holds the member index a send of that group selects.
struct MemberGroup {
    std::int32_t group;
    std::string_view indexVariable;
};

// Only these numbers are read as groups; 10 to 15 and any number above 18 are not. Example: group
// 4 with variable_array_index_2_lin holding 3 names transaction 4 × 256 + 3 = 1027.
constexpr MemberGroup kMemberGroups[] = {
    {1, "variable_array_main_index"},
    {2, "variable_array_index_manu_mode"},
    {3, "variable_array_index_manu_mode_1"},
    {4, "variable_array_index_2_lin"},
    {5, "variable_array_index_2_sim"},
    {6, "variable_array_index_2_tab"},
    {7, "variable_array_index_4_pvtemp"},
    {8, "variable_array_index_4_PID"},
    {9, "variable_array_index_4_timer"},
    {16, "variable_array_index_4_clean"},
    {17, "variable_array_index_2_lin_c2_meas_val"},
    {18, "variable_array_index_2_tab_c2_meas_val"},
};

std::string named(std::int32_t command, std::int32_t transaction) {
    return "command " + std::to_string(command) + ", transaction " + std::to_string(transaction);
}

// Points into either the assigned values or the variable object in the store, so the caller reads
// it at once; null when the name is neither assigned nor a variable.
const host::Variant* valueOf(const Workbench& bench, const std::string& variable, const hart::Values& assigned) {
    if (auto it = assigned.find(variable); it != assigned.end()) return &it->second;
    auto object = bench.find<VariableObject>(variable, dd::kVariable);
    return object ? &object->currentValue : nullptr;
}

// The value of a variable that can hold no other: an enumeration of one
// entry, as the unit holders of the member commands are.
std::optional<host::Variant> onlyValue(const Workbench& bench, const std::string& variable) {
    // No value when the name is no variable, its type is no VariableTypeObject, or the enumeration
    // has other than exactly one entry; otherwise that entry's value.
    auto object = bench.find<VariableObject>(variable, dd::kVariable);
    auto type = object ? std::dynamic_pointer_cast<VariableTypeObject>(object->type) : nullptr;
    if (!type || type->enums.entries.size() != 1) return std::nullopt;
    return host::Variant(type->enums.entries.front().first);
}

// The command items of that number, evaluated, in declaration order.
std::vector<std::shared_ptr<CommandObject>> commandsNumbered(Workbench& bench, std::int32_t number) {
    // Every command item is evaluated on the way, matching or not, because its number is known
    // only once it has been evaluated.
    std::vector<std::shared_ptr<CommandObject>> found;
    for (const auto& item : bench.items().items()) {
        if (item->kind() != dd::kCommand) continue;
        auto command = std::static_pointer_cast<CommandObject>(item);
        bench.ensureEvaluated(*command);
        if (command->number == number) found.push_back(std::move(command));
    }
    return found;
}

// The first command item of that number that holds the transaction wins; later items sharing the
// number are not consulted.
std::optional<TransactionFields> findTransaction(Workbench& bench, std::int32_t command, std::int32_t number) {
    for (const auto& item : commandsNumbered(bench, command)) {
        auto fields = transactionFields(bench, *item, number);
        if (!fields) continue;
        bool evaluatedNow = false;
        for (const auto* list : {&fields->request, &fields->reply})
            for (const auto& field : *list)
                if (auto variable = bench.find<VariableObject>(field.variable, dd::kVariable);
                    variable && !variable->evaluated) {
                    bench.ensureEvaluated(*variable);
                    evaluatedNow = true;
                }
        // The layout was built while some field variables were still unevaluated, so their types
        // were unknown; after evaluating them it is built again.
        return evaluatedNow ? transactionFields(bench, *item, number) : fields;
    }
    return std::nullopt;
}

} // namespace

hart::Result<TransactionFields> deviceTransaction(Workbench& bench, std::int32_t command, std::int32_t transaction,
                                                  const hart::Values& assigned) {
    // An exact match comes first, so a described transaction numbered 1 to 18 is never taken as a
    // group.
    if (auto found = findTransaction(bench, command, transaction)) return *found;
    for (const auto& group : kMemberGroups) {
        if (group.group != transaction) continue;
        const std::string indexVariable(group.indexVariable);
        const host::Variant* index = valueOf(bench, indexVariable, assigned);
        // A missing index variable becomes an error result so the check below rejects it the same
        // way as a value that is no integer.
        const auto member = index ? hart::integerValue(*index) : hart::Result<std::int64_t>(hart::Error{"", {}});
        // The index must lie in 0 to 255 so the member stays inside its group; 256 would name
        // member 0 of the next group.
        if (!member || member.value() < 0 || member.value() >= kGroupSpan)
            return hart::Error{named(command, transaction) + ": " + indexVariable + " holds no member index", {}};
        // Example: group 8 with an index of 2 gives 256 × 8 + 2 = 2050.
        const auto number = static_cast<std::int32_t>(kGroupSpan * group.group + member.value());
        if (auto found = findTransaction(bench, command, number)) return *found;
        return hart::Error{named(command, transaction) + ": group " + std::to_string(group.group) +
                               " has no member " + std::to_string(member.value()),
                           {}};
    }
    return hart::Error{"the description has no " + named(command, transaction), {}};
}

hart::Result<std::vector<std::uint8_t>> requestData(const Workbench& bench, const TransactionFields& transaction,
                                                    const hart::Values& assigned) {
    // Starts from the store's values of the request's variables.
    hart::Values values = currentValues(bench, transaction.request);
    for (const auto& field : transaction.request) {
        if (field.kind != hart::FieldKind::Variable) continue;
        // An assigned value always replaces the store's; the one-entry enumeration fills in only
        // where neither gives a value.
        if (auto it = assigned.find(field.variable); it != assigned.end()) values[field.variable] = it->second;
        else if (!values.contains(field.variable))
            if (auto only = onlyValue(bench, field.variable)) values[field.variable] = *only;
    }
    // The codec reports any field still without a value.
    return hart::encodeData(transaction.request, values);
}

hart::Result<hart::Values> replyValues(const TransactionFields& transaction, std::span<const std::uint8_t> data) {
    const std::span<const hart::Field> fields(transaction.reply);
    // When the full reply length is unknown, or the data is at least that long, everything is
    // decoded as described.
    const auto whole = hart::dataLength(fields);
    if (!whole || data.size() >= whole.value()) return hart::decodeData(fields, data);
    // Otherwise look for the leading fields that take exactly two bytes, matching a two-byte
    // reply. Example: fields of 1, 1 and 4 bytes with 2 bytes of data: one field gives 1, two give
    // 2, so those two are decoded. The search stops once the leading fields exceed two bytes or
    // their length is unknown.
    for (std::size_t count = 1; count <= fields.size(); ++count) {
        const auto length = hart::dataLength(fields.first(count));
        if (length && length.value() == 2 && data.size() == 2) return hart::decodeData(fields.first(count), data);
        if (!length || length.value() > 2) break;
    }
    return hart::decodeData(fields, data); // the codec says what is missing
}

} // namespace wb
