#include "workbench/operations.h"

#include <array>

#include "common/item_kind.h"
#include "workbench/array_objects.h"
#include "workbench/command_objects.h"
#include "workbench/input_text.h"
#include "workbench/menu_objects.h"
#include "workbench/variable_objects.h"

namespace wb {

namespace {

using enum Operation;

constexpr std::array<OperationInfo, 23> kOperations = {{
    {"InitVariables", InitVariables, std::nullopt},
    {"InitCommands", InitCommands, std::nullopt},
    {"InitMenus", InitMenus, std::nullopt},
    {"InitMethods", InitMethods, std::nullopt},
    {"InitArrays", InitArrays, std::nullopt},
    {"InitCollections", InitCollections, std::nullopt},
    {"InitRelations", InitRelations, std::nullopt},
    {"InitEditDisplays", InitEditDisplays, std::nullopt},
    {"ComputeVarAttrs", ComputeVarAttrs, dd::kVariable},
    {"ComputeVarType", ComputeVarType, dd::kVariable},
    {"ComputeVarValidity", ComputeVarValidity, dd::kVariable},
    {"ComputeCmdAttrs", ComputeCmdAttrs, dd::kCommand},
    {"ComputeMenuAttrs", ComputeMenuAttrs, dd::kMenu},
    {"ComputeMethodAttrs", ComputeMethodAttrs, dd::kMethod},
    {"ComputeMethodValidity", ComputeMethodValidity, dd::kMethod},
    {"ComputeRefreshSpecifier", ComputeRefreshSpecifier, dd::kRefreshRelation},
    {"ComputeUnitSpecifier", ComputeUnitSpecifier, dd::kUnitRelation},
    {"ComputeArrayAttrs", ComputeArrayAttrs, dd::kValueArray},
    {"ComputeCollectionAttrs", ComputeCollectionAttrs, dd::kCollection},
    {"ComputeEditDisplayAttrs", ComputeEditDisplayAttrs, dd::kEditDisplay},
    {"ComputeWriteAsOneSpecifier", ComputeWriteAsOneSpecifier, std::int32_t{7}},
    {"ExecuteMethodBody", ExecuteMethodBody, dd::kMethod},
    {"GetCompilerAttrs", GetCompilerAttrs, std::nullopt},
}};

template <class View>
host::Ptr<View> viewOf(const std::shared_ptr<StoredItem>& item) {
    return std::dynamic_pointer_cast<View>(item);
}

} // namespace

std::span<const OperationInfo> operations() { return kOperations; }

const OperationInfo* findOperation(std::string_view name) {
    for (const auto& info : kOperations)
        if (info.name == name) return &info;
    return nullptr;
}

void runInit(Workbench& bench, Operation operation) {
    auto& server = bench.server();
    auto& model = bench.model();
    auto& commands = bench.commandList();
    auto& relations = bench.relationList();
    switch (operation) {
    case InitVariables: return server.InitVariables(model, commands, relations);
    case InitCommands: return server.InitCommands(model, commands, relations);
    case InitMenus: return server.InitMenus(model, commands, relations);
    case InitMethods: return server.InitMethods(model, commands, relations);
    case InitArrays: return server.InitArrays(model, commands, relations);
    case InitCollections: return server.InitCollections(model, commands, relations);
    case InitRelations: return server.InitRelations(model, commands, relations);
    case InitEditDisplays: return server.InitEditDisplays(model, commands, relations);
    case GetCompilerAttrs: server.GetCompilerAttrs(); return;
    default: throw UsageError("operation takes an item name");
    }
}

void runOnItem(Workbench& bench, const OperationInfo& info, const std::string& name) {
    if (!info.itemKind) throw UsageError(std::string(info.name) + " takes no item name");
    auto item = bench.items().find(name, *info.itemKind);
    if (!item) throw UsageError("no item " + inQuotes(name) + " for " + std::string(info.name));
    item->evaluated = true;

    auto& server = bench.server();
    auto& kernel = bench.kernel();
    auto& model = bench.model();
    switch (info.operation) {
    case ComputeVarAttrs: server.ComputeVarAttrs(kernel, model, name, viewOf<host::VariableAttrs>(item)); break;
    case ComputeVarType: server.ComputeVarType(kernel, model, name, viewOf<host::VariableAttrs>(item)); break;
    case ComputeVarValidity: server.ComputeVarValidity(kernel, model, name, viewOf<host::VariableAttrs>(item)); break;
    case ComputeCmdAttrs: server.ComputeCmdAttrs(kernel, model, name, viewOf<host::CommandAttrs>(item)); break;
    case ComputeMenuAttrs: server.ComputeMenuAttrs(kernel, model, name, viewOf<host::MenuAttrs>(item)); break;
    case ComputeMethodAttrs: server.ComputeMethodAttrs(kernel, model, name, viewOf<host::MethodAttrs>(item)); break;
    case ComputeMethodValidity: server.ComputeMethodValidity(kernel, model, name, viewOf<host::MethodAttrs>(item)); break;
    case ComputeRefreshSpecifier: server.ComputeRefreshSpecifier(kernel, model, name, viewOf<host::RefreshRelation>(item)); break;
    case ComputeUnitSpecifier: server.ComputeUnitSpecifier(kernel, model, name, viewOf<host::UnitRelation>(item)); break;
    case ComputeArrayAttrs: server.ComputeArrayAttrs(kernel, model, name, viewOf<host::ArrayAttrs>(item)); break;
    case ComputeCollectionAttrs: server.ComputeCollectionAttrs(kernel, model, name, viewOf<host::CollectionAttrs>(item)); break;
    case ExecuteMethodBody: server.ExecuteMethodBody(kernel, model, name, viewOf<host::MethodAttrs>(item), false); break;
    default: throw UsageError(std::string(info.name) + " has no items on this device");
    }
}

} // namespace wb
