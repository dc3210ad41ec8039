#pragma once

#include <string>

#include "host/class_library.h"
#include "host/kernel.h"

namespace dd {

// The data model of the device: declares its items, fills the attribute
// object of one item by name, runs a method body. Each call is complete in
// itself; the model keeps nothing but the host's class library it creates
// objects from.
class DDDataModel {
public:
    explicit DDDataModel(host::ClassLibrary& classes) : classes_(classes) {}

    void InitVariables(host::ComponentModel& ComponentModel, host::ItemRefList& CommandList,
                       host::ItemRefList& RelationList);
    void InitCommands(host::ComponentModel& ComponentModel, host::ItemRefList& CommandList,
                      host::ItemRefList& RelationList);
    void InitMenus(host::ComponentModel& ComponentModel, host::ItemRefList& CommandList,
                   host::ItemRefList& RelationList);
    void InitMethods(host::ComponentModel& ComponentModel, host::ItemRefList& CommandList,
                     host::ItemRefList& RelationList);
    void InitArrays(host::ComponentModel& ComponentModel, host::ItemRefList& CommandList,
                    host::ItemRefList& RelationList);
    void InitCollections(host::ComponentModel& ComponentModel, host::ItemRefList& CommandList,
                         host::ItemRefList& RelationList);
    void InitRelations(host::ComponentModel& ComponentModel, host::ItemRefList& CommandList,
                       host::ItemRefList& RelationList);
    void InitEditDisplays(host::ComponentModel& ComponentModel, host::ItemRefList& CommandList,
                          host::ItemRefList& RelationList);

    host::Ptr<host::VariableAttrs> ComputeVarAttrs(host::Kernel& Kernel,
                                                   host::ComponentModel& ComponentModel,
                                                   const std::string& Name,
                                                   host::Ptr<host::VariableAttrs> Obj);
    host::Ptr<host::VariableAttrs> ComputeVarType(host::Kernel& Kernel,
                                                  host::ComponentModel& ComponentModel,
                                                  const std::string& Name,
                                                  host::Ptr<host::VariableAttrs> Obj);
    bool ComputeVarValidity(host::Kernel& Kernel, host::ComponentModel& ComponentModel,
                            const std::string& Name, host::Ptr<host::VariableAttrs> Obj);
    host::Ptr<host::CommandAttrs> ComputeCmdAttrs(host::Kernel& Kernel,
                                                  host::ComponentModel& ComponentModel,
                                                  const std::string& Name,
                                                  host::Ptr<host::CommandAttrs> Obj);
    host::Ptr<host::MenuAttrs> ComputeMenuAttrs(host::Kernel& Kernel,
                                                host::ComponentModel& ComponentModel,
                                                const std::string& Name,
                                                host::Ptr<host::MenuAttrs> Obj);
    host::Ptr<host::MethodAttrs> ComputeMethodAttrs(host::Kernel& Kernel,
                                                    host::ComponentModel& ComponentModel,
                                                    const std::string& Name,
                                                    host::Ptr<host::MethodAttrs> Obj);
    bool ComputeMethodValidity(host::Kernel& Kernel, host::ComponentModel& ComponentModel,
                               const std::string& Name, host::Ptr<host::MethodAttrs> Obj);
    host::Ptr<host::RefreshRelation> ComputeRefreshSpecifier(host::Kernel& Kernel,
                                                             host::ComponentModel& ComponentModel,
                                                             const std::string& Name,
                                                             host::Ptr<host::RefreshRelation> Obj);
    host::Ptr<host::UnitRelation> ComputeUnitSpecifier(host::Kernel& Kernel,
                                                       host::ComponentModel& ComponentModel,
                                                       const std::string& Name,
                                                       host::Ptr<host::UnitRelation> Obj);
    host::Ptr<host::ArrayAttrs> ComputeArrayAttrs(host::Kernel& Kernel,
                                                  host::ComponentModel& ComponentModel,
                                                  const std::string& Name,
                                                  host::Ptr<host::ArrayAttrs> Obj);
    host::Ptr<host::CollectionAttrs> ComputeCollectionAttrs(host::Kernel& Kernel,
                                                            host::ComponentModel& ComponentModel,
                                                            const std::string& Name,
                                                            host::Ptr<host::CollectionAttrs> Obj);
    // The device has no edit displays and no write-as-one relations.
    host::Ptr<host::Attrs> ComputeEditDisplayAttrs(host::Kernel& Kernel,
                                                   host::ComponentModel& ComponentModel,
                                                   const std::string& Name,
                                                   host::Ptr<host::Attrs> Obj);
    host::Ptr<host::Attrs> ComputeWriteAsOneSpecifier(host::Kernel& Kernel,
                                                      host::ComponentModel& ComponentModel,
                                                      const std::string& Name,
                                                      host::Ptr<host::Attrs> Obj);

    void ExecuteMethodBody(host::Kernel& Kernel, host::ComponentModel& ComponentModel,
                           const std::string& Name, host::Ptr<host::MethodAttrs> Obj,
                           bool InAbort);

    host::Ptr<host::KeyedCollection> GetCompilerAttrs();

private:
    host::ClassLibrary& classes_;
};

} // namespace dd
