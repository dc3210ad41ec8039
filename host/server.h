/*
 * Declares the contract between host and device server: KernelInformation answers identity, icon,
 * help-file and menu queries, and DDDataModel holds the device model. The Init operations share
 * one signature, so the same command and relation lists can be handed to all eight. Each Compute
 * operation receives the Kernel, for looking up other items, and the ComponentModel, for the item
 * list, built-ins and trace output, alongside the attribute object of the named item.
 */
#pragma once

#include <cstdint>
#include <string>

#include "host/class_library.h"
#include "host/kernel.h"
#include "host/picture.h"

namespace host {

// The two interfaces the host defines and the server implements.

// Who the server is.
class KernelInformation {
public:
    virtual ~KernelInformation() = default;
    virtual std::string DeviceDescription() const = 0;
    // Both icons come back as shared Picture objects, so a server with no icon can return null.
    virtual Ptr<Picture> DeviceIcon() const = 0;
    virtual std::string DeviceName() const = 0;
    virtual std::string ExternalHelpFile() const = 0;
    virtual std::int32_t ExtMenuEntry(std::int32_t Index) const = 0;
    // Takes an index like ExtMenuEntry, but returns its three values through the reference
    // parameters instead of a result.
    virtual void GetExtMenuDescription(std::int32_t Index, std::int32_t& ApplicationID,
                                       std::string& Name, std::string& Description) const = 0;
    virtual std::string GetLocalVersion() const = 0;
    virtual Ptr<Picture> ManufacturerIcon() const = 0;
    // Manufacturer name and icon mirror DeviceName and DeviceIcon above.
    virtual std::string ManufacturerName() const = 0;
    virtual std::string ServerName() const = 0;
    virtual std::string ServerPath() const = 0;
    // Looked up by a menu ID rather than by index, and the result is text.
    virtual std::string StdMenuEntry(std::int32_t MenuId) const = 0;
};

// The data model of the device: the Init operations declare its items, the
// Compute operations fill the attribute object of one item by name, and
// ExecuteMethodBody runs a method.
class DDDataModel {
public:
    virtual ~DDDataModel() = default;

    // Each Init operation gets the component model, whose Items() list holds the declared items,
    // and the command and relation lists by reference.
    virtual void InitVariables(host::ComponentModel& ComponentModel, host::ItemRefList& CommandList,
                               host::ItemRefList& RelationList) = 0;
    virtual void InitCommands(host::ComponentModel& ComponentModel, host::ItemRefList& CommandList,
                              host::ItemRefList& RelationList) = 0;
    virtual void InitMenus(host::ComponentModel& ComponentModel, host::ItemRefList& CommandList,
                           host::ItemRefList& RelationList) = 0;
    virtual void InitMethods(host::ComponentModel& ComponentModel, host::ItemRefList& CommandList,
                             host::ItemRefList& RelationList) = 0;
    virtual void InitArrays(host::ComponentModel& ComponentModel, host::ItemRefList& CommandList,
                            host::ItemRefList& RelationList) = 0;
    virtual void InitCollections(host::ComponentModel& ComponentModel,
                                 host::ItemRefList& CommandList,
                                 host::ItemRefList& RelationList) = 0;
    virtual void InitRelations(host::ComponentModel& ComponentModel, host::ItemRefList& CommandList,
                               host::ItemRefList& RelationList) = 0;
    virtual void InitEditDisplays(host::ComponentModel& ComponentModel,
                                  host::ItemRefList& CommandList,
                                  host::ItemRefList& RelationList) = 0;

    // The Compute operations take the host's attribute object for the named item and return it;
    // evaluateCommand shows the pattern for commands, filling the object it is given and returning
    // that same pointer.
    virtual Ptr<VariableAttrs> ComputeVarAttrs(host::Kernel& Kernel,
                                               host::ComponentModel& ComponentModel,
                                               const std::string& Name,
                                               Ptr<VariableAttrs> Obj) = 0;
    virtual Ptr<VariableAttrs> ComputeVarType(host::Kernel& Kernel,
                                              host::ComponentModel& ComponentModel,
                                              const std::string& Name, Ptr<VariableAttrs> Obj) = 0;
    // The two validity operations return a bool instead of the object, so the answer is the result
    // itself.
    virtual bool ComputeVarValidity(host::Kernel& Kernel, host::ComponentModel& ComponentModel,
                                    const std::string& Name, Ptr<VariableAttrs> Obj) = 0;
    virtual Ptr<CommandAttrs> ComputeCmdAttrs(host::Kernel& Kernel,
                                              host::ComponentModel& ComponentModel,
                                              const std::string& Name, Ptr<CommandAttrs> Obj) = 0;
    virtual Ptr<MenuAttrs> ComputeMenuAttrs(host::Kernel& Kernel,
                                            host::ComponentModel& ComponentModel,
                                            const std::string& Name, Ptr<MenuAttrs> Obj) = 0;
    virtual Ptr<MethodAttrs> ComputeMethodAttrs(host::Kernel& Kernel,
                                                host::ComponentModel& ComponentModel,
                                                const std::string& Name, Ptr<MethodAttrs> Obj) = 0;
    virtual bool ComputeMethodValidity(host::Kernel& Kernel, host::ComponentModel& ComponentModel,
                                       const std::string& Name, Ptr<MethodAttrs> Obj) = 0;
    virtual Ptr<RefreshRelation> ComputeRefreshSpecifier(host::Kernel& Kernel,
                                                         host::ComponentModel& ComponentModel,
                                                         const std::string& Name,
                                                         Ptr<RefreshRelation> Obj) = 0;
    virtual Ptr<UnitRelation> ComputeUnitSpecifier(host::Kernel& Kernel,
                                                   host::ComponentModel& ComponentModel,
                                                   const std::string& Name,
                                                   Ptr<UnitRelation> Obj) = 0;
    virtual Ptr<ArrayAttrs> ComputeArrayAttrs(host::Kernel& Kernel,
                                              host::ComponentModel& ComponentModel,
                                              const std::string& Name, Ptr<ArrayAttrs> Obj) = 0;
    virtual Ptr<CollectionAttrs> ComputeCollectionAttrs(host::Kernel& Kernel,
                                                        host::ComponentModel& ComponentModel,
                                                        const std::string& Name,
                                                        Ptr<CollectionAttrs> Obj) = 0;
    // Edit displays and write-as-one specifiers have no typed attribute class here and pass the
    // generic Attrs.
    virtual Ptr<Attrs> ComputeEditDisplayAttrs(host::Kernel& Kernel,
                                               host::ComponentModel& ComponentModel,
                                               const std::string& Name, Ptr<Attrs> Obj) = 0;
    virtual Ptr<Attrs> ComputeWriteAsOneSpecifier(host::Kernel& Kernel,
                                                  host::ComponentModel& ComponentModel,
                                                  const std::string& Name, Ptr<Attrs> Obj) = 0;

    // Returns nothing, unlike the Compute operations; InAbort is a flag the host passes with each
    // call.
    virtual void ExecuteMethodBody(host::Kernel& Kernel, host::ComponentModel& ComponentModel,
                                   const std::string& Name, Ptr<MethodAttrs> Obj,
                                   bool InAbort) = 0;

    // Takes no arguments: the compiler attributes come from the server alone, as a keyed
    // collection.
    virtual Ptr<KeyedCollection> GetCompilerAttrs() = 0;
};

} // namespace host
