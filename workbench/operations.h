#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "host/contract_table.h"
#include "workbench/workbench.h"

namespace wb {

// The data-model operations a host calls, by their names.
enum class Operation {
#define WB_OPERATION(Class, Name, ...) Name,
    DD_OPERATIONS_DDDataModel(WB_OPERATION)
#undef WB_OPERATION
};

struct OperationInfo {
    std::string_view name;
    Operation operation;
    std::optional<std::int32_t> itemKind; // the kind of item it takes by name; none for Init
};

std::span<const OperationInfo> operations();
const OperationInfo* findOperation(std::string_view name);

// Runs one Init operation on the workbench's store and lists.
void runInit(Workbench& bench, Operation operation);

// Runs one item operation with the declared object of that name, as a host
// does; throws UsageError when no item of the operation's kind has the name.
void runOnItem(Workbench& bench, const OperationInfo& operation, const std::string& name);

} // namespace wb
