/*
 * Binds the host's data-model callbacks to the device's item tables and routines. The Init methods
 * pass the class library and component model to the declare routine of each item kind. Each
 * Compute method builds a fresh Context from the kernel, the component model and the class
 * library. It looks the name up in that kind's table and lets the kind's evaluate routine fill or
 * replace the host's attribute object. A name missing from a table returns the object as passed,
 * so the host's defaults stand. Edit displays and write-as-one specifiers return their object
 * untouched, and method bodies run through executeMethod without a table look-up here.
 */
#include "server/dd_data_model.h"

#include "common/references.h"
#include "items/commands/commands.h"
#include "items/declaration/declaration.h"
#include "items/menus/arrays.h"
#include "items/menus/collections.h"
#include "items/menus/menus.h"
#include "items/methods/method_run.h"
#include "items/methods/methods.h"
#include "items/relations/relations.h"
#include "items/variables/variables.h"

namespace dd {

namespace {

// The one dispatch rule: the routine of the item of exactly that name, or
// nothing at all; the object the routine returns becomes Obj.
template <class Def, class Obj, class Routine>
host::Ptr<Obj> dispatch(const ItemTable<Def>& table, const std::string& name, host::Ptr<Obj> obj,
                        Routine routine) {
    // The routine takes ownership of obj, and whatever it returns goes back to the host in its
    // place. A routine may therefore return a different object from the one it was given.
    if (const Def* def = table.find(name)) return routine(*def, std::move(obj));
    // With no definition of that name the host's own object comes back, not null. Unknown items
    // keep the attributes the host gave them, and no error is raised.
    return obj;
}

} // namespace

// Variables are declared into the component model only; both lists stay as the host passed them.
void DDDataModel::InitVariables(host::ComponentModel& ComponentModel, host::ItemRefList&,
                                host::ItemRefList&) {
    declareVariables(classes_, ComponentModel);
}

// Only commands and relations hand a host list to their declare routine; every other Init method
// leaves both lists untouched.
void DDDataModel::InitCommands(host::ComponentModel& ComponentModel,
                               host::ItemRefList& CommandList, host::ItemRefList&) {
    declareCommands(classes_, ComponentModel, CommandList);
}

void DDDataModel::InitMenus(host::ComponentModel& ComponentModel, host::ItemRefList&,
                            host::ItemRefList&) {
    declareMenus(classes_, ComponentModel);
}

void DDDataModel::InitMethods(host::ComponentModel& ComponentModel, host::ItemRefList&,
                              host::ItemRefList&) {
    declareMethods(classes_, ComponentModel);
}

void DDDataModel::InitArrays(host::ComponentModel& ComponentModel, host::ItemRefList&,
                             host::ItemRefList&) {
    declareArrays(classes_, ComponentModel);
}

void DDDataModel::InitCollections(host::ComponentModel& ComponentModel, host::ItemRefList&,
                                  host::ItemRefList&) {
    declareCollections(classes_, ComponentModel);
}

// The relation list is the third parameter here, whereas InitCommands uses the second. Swapping
// them would put items into the wrong host list.
void DDDataModel::InitRelations(host::ComponentModel& ComponentModel, host::ItemRefList&,
                                host::ItemRefList& RelationList) {
    declareRelations(classes_, ComponentModel, RelationList);
}

// Declares nothing, which matches ComputeEditDisplayAttrs returning its object unchanged.
void DDDataModel::InitEditDisplays(host::ComponentModel&, host::ItemRefList&,
                                   host::ItemRefList&) {}

host::Ptr<host::VariableAttrs> DDDataModel::ComputeVarAttrs(host::Kernel& Kernel,
                                                            host::ComponentModel& ComponentModel,
                                                            const std::string& Name,
                                                            host::Ptr<host::VariableAttrs> Obj) {
    // The context holds only references and is rebuilt on every call, so nothing from one
    // evaluation reaches the next. Each Compute method below follows the same pattern.
    const Context ctx{Kernel, ComponentModel, classes_};
    return dispatch(variableTable(), Name, std::move(Obj), [&](const VariableDef& def, auto obj) {
        return evaluateVariable(def, ctx, std::move(obj));
    });
}

host::Ptr<host::VariableAttrs> DDDataModel::ComputeVarType(host::Kernel& Kernel,
                                                           host::ComponentModel& ComponentModel,
                                                           const std::string& Name,
                                                           host::Ptr<host::VariableAttrs> Obj) {
    // A variable's type comes from the same full evaluation as its other attributes. Changing
    // evaluateVariable therefore changes both answers.
    return ComputeVarAttrs(Kernel, ComponentModel, Name, std::move(Obj));
}

bool DDDataModel::ComputeVarValidity(host::Kernel& Kernel, host::ComponentModel& ComponentModel,
                                     const std::string& Name, host::Ptr<host::VariableAttrs> Obj) {
    const Context ctx{Kernel, ComponentModel, classes_};
    // The validity routine writes into the object in place, and the lambda returns that same
    // pointer. After dispatch, Obj is still the object the host passed.
    Obj = dispatch(variableTable(), Name, std::move(Obj), [&](const VariableDef& def, auto obj) {
        evaluateVariableValidity(def, ctx, *require(obj, "VariableAttrs.Validity"));
        return obj;
    });
    // Reading after dispatch means that a name without a definition still answers with the
    // validity the host's object already carried.
    return require(Obj, "VariableAttrs.Validity")->Validity();
}

host::Ptr<host::CommandAttrs> DDDataModel::ComputeCmdAttrs(host::Kernel& Kernel,
                                                           host::ComponentModel& ComponentModel,
                                                           const std::string& Name,
                                                           host::Ptr<host::CommandAttrs> Obj) {
    const Context ctx{Kernel, ComponentModel, classes_};
    return dispatch(commandTable(), Name, std::move(Obj), [&](const CommandDef& def, auto obj) {
        return evaluateCommand(def, ctx, std::move(obj));
    });
}

host::Ptr<host::MenuAttrs> DDDataModel::ComputeMenuAttrs(host::Kernel& Kernel,
                                                         host::ComponentModel& ComponentModel,
                                                         const std::string& Name,
                                                         host::Ptr<host::MenuAttrs> Obj) {
    const Context ctx{Kernel, ComponentModel, classes_};
    return dispatch(menuTable(), Name, std::move(Obj), [&](const MenuDef& def, auto obj) {
        return evaluateMenu(def, ctx, std::move(obj));
    });
}

host::Ptr<host::MethodAttrs> DDDataModel::ComputeMethodAttrs(host::Kernel& Kernel,
                                                             host::ComponentModel& ComponentModel,
                                                             const std::string& Name,
                                                             host::Ptr<host::MethodAttrs> Obj) {
    const Context ctx{Kernel, ComponentModel, classes_};
    return dispatch(methodTable(), Name, std::move(Obj), [&](const MethodDef& def, auto obj) {
        return evaluateMethod(def, ctx, std::move(obj));
    });
}

// No method has a validity rule: every name returns what Obj holds.
bool DDDataModel::ComputeMethodValidity(host::Kernel&, host::ComponentModel&, const std::string&,
                                        host::Ptr<host::MethodAttrs> Obj) {
    return require(Obj, "MethodAttrs.Validity")->Validity();
}

host::Ptr<host::RefreshRelation> DDDataModel::ComputeRefreshSpecifier(
    host::Kernel& Kernel, host::ComponentModel& ComponentModel, const std::string& Name,
    host::Ptr<host::RefreshRelation> Obj) {
    const Context ctx{Kernel, ComponentModel, classes_};
    // Refresh and unit relations use separate tables although both hold RelationDef. A name found
    // in one table is never looked up in the other.
    return dispatch(refreshRelationTable(), Name, std::move(Obj),
                    [&](const RelationDef& def, auto obj) {
                        return evaluateRefreshRelation(def, ctx, std::move(obj));
                    });
}

host::Ptr<host::UnitRelation> DDDataModel::ComputeUnitSpecifier(
    host::Kernel& Kernel, host::ComponentModel& ComponentModel, const std::string& Name,
    host::Ptr<host::UnitRelation> Obj) {
    const Context ctx{Kernel, ComponentModel, classes_};
    return dispatch(unitRelationTable(), Name, std::move(Obj),
                    [&](const RelationDef& def, auto obj) {
                        return evaluateUnitRelation(def, ctx, std::move(obj));
                    });
}

host::Ptr<host::ArrayAttrs> DDDataModel::ComputeArrayAttrs(host::Kernel& Kernel,
                                                           host::ComponentModel& ComponentModel,
                                                           const std::string& Name,
                                                           host::Ptr<host::ArrayAttrs> Obj) {
    const Context ctx{Kernel, ComponentModel, classes_};
    return dispatch(arrayTable(), Name, std::move(Obj), [&](const ArrayDef& def, auto obj) {
        return evaluateArray(def, ctx, std::move(obj));
    });
}

host::Ptr<host::CollectionAttrs> DDDataModel::ComputeCollectionAttrs(
    host::Kernel& Kernel, host::ComponentModel& ComponentModel, const std::string& Name,
    host::Ptr<host::CollectionAttrs> Obj) {
    const Context ctx{Kernel, ComponentModel, classes_};
    return dispatch(collectionTable(), Name, std::move(Obj),
                    [&](const CollectionDef& def, auto obj) {
                        return evaluateCollection(def, ctx, std::move(obj));
                    });
}

host::Ptr<host::Attrs> DDDataModel::ComputeEditDisplayAttrs(host::Kernel&, host::ComponentModel&,
                                                            const std::string&,
                                                            host::Ptr<host::Attrs> Obj) {
    return Obj;
}

host::Ptr<host::Attrs> DDDataModel::ComputeWriteAsOneSpecifier(host::Kernel&,
                                                               host::ComponentModel&,
                                                               const std::string&,
                                                               host::Ptr<host::Attrs> Obj) {
    return Obj;
}

void DDDataModel::ExecuteMethodBody(host::Kernel& Kernel, host::ComponentModel& ComponentModel,
                                    const std::string& Name, host::Ptr<host::MethodAttrs> Obj,
                                    bool InAbort) {
    // There is no dispatch here: the name and InAbort go to executeMethod unchanged, so finding
    // the method and handling an unknown name happen there.
    executeMethod({Kernel, ComponentModel, classes_}, Name, std::move(Obj), InAbort);
}

host::Ptr<host::KeyedCollection> DDDataModel::GetCompilerAttrs() {
    // Each call returns a new collection from the class library, and nothing is added to it here.
    return classes_.NewKeyedCollection();
}

} // namespace dd
