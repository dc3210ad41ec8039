/*
 * Lets the workbench run any data-model operation by its text name, the way a host calls it.
 * kOperations is generated from the same operation-list macro as the Operation enum, and in the
 * same order, which is why runInit can index the table by the enum's value. run switches on the
 * operation and passes the member pointer of the same name to call. Overload resolution on that
 * pointer's signature picks the call form: the store's lists for the Init operations, a plain call
 * for the collection operation, and the kernel, model, item name and a view of the stored item for
 * the rest. runOnItem first finds the item by name and kind and marks it evaluated.
 */
#include "workbench/operations.h"

#include "common/item_kind.h"
#include "workbench/array_objects.h"
#include "workbench/command_objects.h"
#include "workbench/input_text.h"
#include "workbench/menu_objects.h"
#include "workbench/variable_objects.h"

namespace wb {

namespace {

using enum Operation;
using Model = host::DDDataModel;

// The kind of item an operation takes by name; none for the Init operations
// and GetCompilerAttrs.
constexpr std::optional<std::int32_t> itemKindOf(Operation operation) {
    switch (operation) {
    case ComputeVarAttrs:
    case ComputeVarType:
    case ComputeVarValidity: return dd::kVariable;
    case ComputeCmdAttrs: return dd::kCommand;
    case ComputeMenuAttrs: return dd::kMenu;
    case ComputeMethodAttrs:
    case ComputeMethodValidity:
    case ExecuteMethodBody: return dd::kMethod;
    case ComputeRefreshSpecifier: return dd::kRefreshRelation;
    case ComputeUnitSpecifier: return dd::kUnitRelation;
    case ComputeArrayAttrs: return dd::kValueArray;
    case ComputeCollectionAttrs: return dd::kCollection;
    case ComputeEditDisplayAttrs: return dd::kEditDisplay;
    case ComputeWriteAsOneSpecifier: return std::int32_t{7}; // the write-as-one relations
    default: return std::nullopt;
    }
}

// Each name is the stringized operation identifier, and findOperation compares text against it
// exactly.
constexpr OperationInfo kOperations[] = {
#define WB_OPERATION_INFO(Class, Name, ...) {#Name, Name, itemKindOf(Name)},
    DD_OPERATIONS_DDDataModel(WB_OPERATION_INFO)
#undef WB_OPERATION_INFO
};

template <class View>
host::Ptr<View> viewOf(StoredItem* item) {
    // The cast gives a null pointer when the stored item does not implement the requested
    // interface; shared_from_this keeps ownership shared with the store.
    return std::dynamic_pointer_cast<View>(item->shared_from_this());
}

// One call of each form of operation, as a host makes it: the Init
// operations on the store's lists, the others on the declared object of the
// item (given where the operation takes an item).
void call(Workbench& bench, void (Model::*operation)(host::ComponentModel&, host::ItemRefList&,
                                                     host::ItemRefList&),
          StoredItem*) {
    (bench.server().*operation)(bench.model(), bench.commandList(), bench.relationList());
}

template <class Result, class Obj>
void call(Workbench& bench,
          Result (Model::*operation)(host::Kernel&, host::ComponentModel&, const std::string&,
                                     host::Ptr<Obj>),
          StoredItem* item) {
    (bench.server().*operation)(bench.kernel(), bench.model(), item->name(), viewOf<Obj>(item));
}

// This form is chosen over the template because its signature ends in an extra bool, and it always
// passes false for that bool.
void call(Workbench& bench,
          void (Model::*operation)(host::Kernel&, host::ComponentModel&, const std::string&,
                                   host::Ptr<host::MethodAttrs>, bool),
          StoredItem* item) {
    (bench.server().*operation)(bench.kernel(), bench.model(), item->name(),
                                viewOf<host::MethodAttrs>(item), false);
}

void call(Workbench& bench, host::Ptr<host::KeyedCollection> (Model::*operation)(), StoredItem*) {
    (bench.server().*operation)();
}

void run(Workbench& bench, Operation operation, StoredItem* item) {
    switch (operation) {
#define WB_RUN(Class, Name, ...) \
    case Name: return call(bench, &Model::Name, item);
        DD_OPERATIONS_DDDataModel(WB_RUN)
#undef WB_RUN
    }
}

} // namespace

std::span<const OperationInfo> operations() { return kOperations; }

const OperationInfo* findOperation(std::string_view name) {
    for (const auto& info : kOperations)
        if (info.name == name) return &info;
    return nullptr;
}

void runInit(Workbench& bench, Operation operation) {
    // The lookup works only because kOperations follows enum order. An operation that has an item
    // kind needs an item name, so it is refused here rather than run with a null item.
    if (kOperations[static_cast<std::size_t>(operation)].itemKind)
        throw UsageError("operation takes an item name");
    run(bench, operation, nullptr);
}

void runOnItem(Workbench& bench, const OperationInfo& info, const std::string& name) {
    if (!info.itemKind) throw UsageError(std::string(info.name) + " takes no item name");
    // The lookup takes the operation's item kind as well as the name.
    auto item = bench.items().find(name, *info.itemKind);
    if (!item) throw UsageError("no item " + inQuotes(name) + " for " + std::string(info.name));
    // The flag is set before the operation runs, so the item stays marked as evaluated even if the
    // operation throws.
    item->evaluated = true;
    run(bench, info.operation, item.get());
}

} // namespace wb
