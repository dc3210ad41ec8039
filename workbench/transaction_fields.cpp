/*
 * Turns a command's transactions, as the server declared them into host objects, into the field
 * lists the hart transaction codec reads, typing each variable field from the store's variable. It
 * also moves current values between the store and the codec's value map. Host pointers are cast to
 * this workbench's own object classes; an object that does not cast is skipped or becomes a
 * default field.
 */
#include "workbench/transaction_fields.h"

#include "common/item_kind.h"
#include "workbench/variable_objects.h"

namespace wb {

namespace {

hart::Field fieldOf(const Workbench& bench, const DataItemObject& item) {
    hart::Field field;
    // An item of type 0 becomes a constant field holding its value, or 0 when no value was set.
    if (item.type == 0) {
        field.kind = hart::FieldKind::Constant;
        field.value = item.value.value_or(0);
        return field;
    }
    const auto ref = item.ref.value_or(nullptr);
    // A type other than 0 or 1, or a type 1 item without a reference, returns the
    // default-constructed field.
    if (item.type != 1 || !ref) return field; // unresolved
    auto [name, kind] = refOf(ref);
    field.variable = name;
    field.mask = static_cast<std::uint32_t>(item.mask.value_or(0));
    // A reference to an item that is not a variable keeps its name and mask but is marked
    // unresolved.
    if (kind != dd::kVariable) {
        field.kind = hart::FieldKind::Unresolved;
        return field;
    }
    field.kind = hart::FieldKind::Variable;
    // A variable name the store does not find keeps the default field type.
    if (auto variable = bench.find<VariableObject>(name, dd::kVariable)) field.type = fieldTypeOf(*variable);
    return field;
}

TransactionFields fieldsOfTransaction(const Workbench& bench, const TransactionObject& transaction) {
    return {transaction.number.value_or(0), fieldsOf(bench, transaction.request.value_or(nullptr)),
            fieldsOf(bench, transaction.reply.value_or(nullptr))};
}

} // namespace

hart::FieldType fieldTypeOf(const VariableObject& variable) {
    hart::FieldType field;
    if (auto type = std::dynamic_pointer_cast<VariableTypeObject>(variable.type)) {
        // The size falls back to 0 on its own, whether or not the code is set.
        field.code = type->code.value_or(-1);
        field.size = type->size.value_or(0);
    }
    return field;
}

std::vector<hart::Field> fieldsOf(const Workbench& bench, const host::Ptr<host::DataItemList>& items) {
    std::vector<hart::Field> fields;
    auto list = std::dynamic_pointer_cast<DataItemListObject>(items);
    if (!list) return fields;
    for (const auto& entry : list->entries) {
        if (auto item = std::dynamic_pointer_cast<DataItemObject>(entry)) fields.push_back(fieldOf(bench, *item));
        else fields.emplace_back(); // an item of another host cannot be read: unresolved
    }
    return fields;
}

std::vector<TransactionFields> transactionFields(const Workbench& bench, const CommandObject& command) {
    std::vector<TransactionFields> all;
    // Transactions not of this workbench's class are skipped, so the result can be shorter than
    // the command's list.
    for (const auto& entry : command.transactions->entries)
        if (auto transaction = std::dynamic_pointer_cast<TransactionObject>(entry))
            all.push_back(fieldsOfTransaction(bench, *transaction));
    return all;
}

std::optional<TransactionFields> transactionFields(const Workbench& bench, const CommandObject& command,
                                                   std::int32_t number) {
    for (const auto& entry : command.transactions->entries)
        if (auto transaction = std::dynamic_pointer_cast<TransactionObject>(entry))
            if (transaction->number == number) return fieldsOfTransaction(bench, *transaction);
    return std::nullopt;
}

hart::Values currentValues(const Workbench& bench, std::span<const hart::Field> fields) {
    hart::Values values;
    for (const auto& field : fields) {
        if (field.kind != hart::FieldKind::Variable) continue;
        // Variables with an empty current value are left out; a variable named by several fields
        // keeps a single entry.
        if (auto variable = bench.find<VariableObject>(field.variable, dd::kVariable))
            if (!variable->currentValue.isEmpty()) values[field.variable] = variable->currentValue;
    }
    return values;
}

void storeValues(Workbench& bench, const hart::Values& values) {
    // Each received value is set by its variable's name through setValue.
    for (const auto& [name, value] : values) bench.setValue(name, value);
}

} // namespace wb
