/*
 * Declares the overrides the host calls on the device's data model. The Init methods declare the
 * items of one kind into a component model. The Compute methods take an item name and an attribute
 * object, and return that object, or its replacement, to the host. ExecuteMethodBody runs a method
 * by name. Each Compute call receives the kernel and component model afresh, so its answer depends
 * only on those, the name and the object.
 */
#pragma once

#include <string>

#include "host/server.h"

namespace dd {

// The data model of the device: declares its items, fills the attribute
// object of one item by name, runs a method body. Each call is complete in
// itself; the model keeps nothing but the host's class library it creates
// objects from.
class DDDataModel final : public host::DDDataModel {
public:
    // The library is held by reference, so it must outlive the model. Every Context and every
    // keyed collection the model produces is built from it.
    explicit DDDataModel(host::ClassLibrary& classes) : classes_(classes) {}

    // Every Init method has both list parameters, but only InitCommands uses the command list and
    // only InitRelations the relation list.
    void InitVariables(host::ComponentModel& ComponentModel, host::ItemRefList& CommandList,
                       host::ItemRefList& RelationList) override;
    void InitCommands(host::ComponentModel& ComponentModel, host::ItemRefList& CommandList,
                      host::ItemRefList& RelationList) override;
    void InitMenus(host::ComponentModel& ComponentModel, host::ItemRefList& CommandList,
                   host::ItemRefList& RelationList) override;
    void InitMethods(host::ComponentModel& ComponentModel, host::ItemRefList& CommandList,
                     host::ItemRefList& RelationList) override;
    void InitArrays(host::ComponentModel& ComponentModel, host::ItemRefList& CommandList,
                    host::ItemRefList& RelationList) override;
    void InitCollections(host::ComponentModel& ComponentModel, host::ItemRefList& CommandList,
                         host::ItemRefList& RelationList) override;
    void InitRelations(host::ComponentModel& ComponentModel, host::ItemRefList& CommandList,
                       host::ItemRefList& RelationList) override;
    // Declares nothing, because the device has no edit displays.
    void InitEditDisplays(host::ComponentModel& ComponentModel, host::ItemRefList& CommandList,
                          host::ItemRefList& RelationList) override;

    // Returns what the variable's definition made of Obj, or Obj unchanged when no variable of
    // that name exists.
    host::Ptr<host::VariableAttrs> ComputeVarAttrs(host::Kernel& Kernel,
                                                   host::ComponentModel& ComponentModel,
                                                   const std::string& Name,
                                                   host::Ptr<host::VariableAttrs> Obj) override;
    // Gives the same result as ComputeVarAttrs for the same arguments.
    host::Ptr<host::VariableAttrs> ComputeVarType(host::Kernel& Kernel,
                                                  host::ComponentModel& ComponentModel,
                                                  const std::string& Name,
                                                  host::Ptr<host::VariableAttrs> Obj) override;
    // Fills the validity into Obj and returns it. For an unknown name it returns the validity Obj
    // already held.
    bool ComputeVarValidity(host::Kernel& Kernel, host::ComponentModel& ComponentModel,
                            const std::string& Name, host::Ptr<host::VariableAttrs> Obj) override;
    host::Ptr<host::CommandAttrs> ComputeCmdAttrs(host::Kernel& Kernel,
                                                  host::ComponentModel& ComponentModel,
                                                  const std::string& Name,
                                                  host::Ptr<host::CommandAttrs> Obj) override;
    // Menus, methods, arrays and collections each match the name only against their own kind's
    // table.
    host::Ptr<host::MenuAttrs> ComputeMenuAttrs(host::Kernel& Kernel,
                                                host::ComponentModel& ComponentModel,
                                                const std::string& Name,
                                                host::Ptr<host::MenuAttrs> Obj) override;
    host::Ptr<host::MethodAttrs> ComputeMethodAttrs(host::Kernel& Kernel,
                                                    host::ComponentModel& ComponentModel,
                                                    const std::string& Name,
                                                    host::Ptr<host::MethodAttrs> Obj) override;
    // Reads Obj's validity without evaluating anything, so the name plays no part.
    bool ComputeMethodValidity(host::Kernel& Kernel, host::ComponentModel& ComponentModel,
                               const std::string& Name, host::Ptr<host::MethodAttrs> Obj) override;
    // Refresh and unit specifiers are looked up in two separate tables.
    host::Ptr<host::RefreshRelation> ComputeRefreshSpecifier(host::Kernel& Kernel,
                                                             host::ComponentModel& ComponentModel,
                                                             const std::string& Name,
                                                             host::Ptr<host::RefreshRelation> Obj) override;
    host::Ptr<host::UnitRelation> ComputeUnitSpecifier(host::Kernel& Kernel,
                                                       host::ComponentModel& ComponentModel,
                                                       const std::string& Name,
                                                       host::Ptr<host::UnitRelation> Obj) override;
    host::Ptr<host::ArrayAttrs> ComputeArrayAttrs(host::Kernel& Kernel,
                                                  host::ComponentModel& ComponentModel,
                                                  const std::string& Name,
                                                  host::Ptr<host::ArrayAttrs> Obj) override;
    host::Ptr<host::CollectionAttrs> ComputeCollectionAttrs(host::Kernel& Kernel,
                                                            host::ComponentModel& ComponentModel,
                                                            const std::string& Name,
                                                            host::Ptr<host::CollectionAttrs> Obj) override;
    // The device has no edit displays and no write-as-one relations.
    host::Ptr<host::Attrs> ComputeEditDisplayAttrs(host::Kernel& Kernel,
                                                   host::ComponentModel& ComponentModel,
                                                   const std::string& Name,
                                                   host::Ptr<host::Attrs> Obj) override;
    host::Ptr<host::Attrs> ComputeWriteAsOneSpecifier(host::Kernel& Kernel,
                                                      host::ComponentModel& ComponentModel,
                                                      const std::string& Name,
                                                      host::Ptr<host::Attrs> Obj) override;

    // InAbort is passed unchanged to the routine that runs the body. The name is not checked
    // against a table here.
    void ExecuteMethodBody(host::Kernel& Kernel, host::ComponentModel& ComponentModel,
                           const std::string& Name, host::Ptr<host::MethodAttrs> Obj,
                           bool InAbort) override;

    // Returns a new keyed collection on each call.
    host::Ptr<host::KeyedCollection> GetCompilerAttrs() override;

private:
    // A reference, not an owned object: the model never creates or frees the library.
    host::ClassLibrary& classes_;
};

} // namespace dd
