#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "hart/transaction_codec.h"
#include "host/command.h"
#include "workbench/command_objects.h"
#include "workbench/workbench.h"

namespace wb {

class VariableObject;

// The type the store holds for a variable, as the codec reads it; code -1
// where the server has set none (yet).
hart::FieldType fieldTypeOf(const VariableObject& variable);

// The fields of one list of data items, each variable typed as the store
// holds it; a variable the host has not evaluated yet has no type, which the
// codec reports.
std::vector<hart::Field> fieldsOf(const Workbench& bench, const host::Ptr<host::DataItemList>& items);

struct TransactionFields {
    std::int32_t number = 0;
    std::vector<hart::Field> request, reply;
};

// Every transaction an evaluated command holds, in its order.
std::vector<TransactionFields> transactionFields(const Workbench& bench, const CommandObject& command);

// The first transaction of that number, if the command holds one.
std::optional<TransactionFields> transactionFields(const Workbench& bench, const CommandObject& command,
                                                   std::int32_t number);

// The current values of the fields' variables, as the store holds them.
hart::Values currentValues(const Workbench& bench, std::span<const hart::Field> fields);

// Takes received values into the store as current values.
void storeValues(Workbench& bench, const hart::Values& values);

} // namespace wb
