/*
 * Defines every New function of the class library through one template. Each call first records
 * the host class name of the object being made, then builds a fresh workbench object on the same
 * recorder and hands it back as the host interface. A host class name is mapped to the workbench
 * type that implements it.
 */
#include "workbench/class_library.h"

#include "workbench/array_objects.h"
#include "workbench/command_objects.h"
#include "workbench/local_objects.h"
#include "workbench/menu_objects.h"
#include "workbench/variable_objects.h"

namespace wb {

// Object must be constructible from a Recorder& and derive from Interface; the creation is
// recorded before the object is constructed.
template <class Object, class Interface>
host::Ptr<Interface> ClassLibraryObject::make() {
    recorder_.recordNew(className<Interface>());
    return std::make_shared<Object>(recorder_);
}

// Expands to one New<Class> override per line below; each class that the header declares through
// DD_HOST_CLASSES needs its line here, or that override has no definition.
#define WB_NEW(Class, Object) \
    host::Ptr<host::Class> ClassLibraryObject::New##Class() { return make<Object, host::Class>(); }
// Attrs interfaces map to the workbench's own objects, so VariableAttrs is made as a
// VariableObject and CommandAttrs as a CommandObject.
WB_NEW(ItemRef, ItemRefObject)
WB_NEW(ItemRefList, ItemRefListObject)
WB_NEW(VariableAttrs, VariableObject)
WB_NEW(VariableType, VariableTypeObject)
WB_NEW(EnumEntry, EnumEntryObject)
WB_NEW(BitEnumEntry, BitEnumEntryObject)
WB_NEW(StatusClassSet, StatusClassSetObject)
WB_NEW(OutputClassList, OutputClassListObject)
WB_NEW(OutputClass, OutputClassObject)
WB_NEW(ValueList, ValueListObject)
WB_NEW(CommandAttrs, CommandObject)
WB_NEW(Transaction, TransactionObject)
WB_NEW(DataItemList, DataItemListObject)
WB_NEW(DataItem, DataItemObject)
WB_NEW(ResponseCodeList, ResponseCodeListObject)
WB_NEW(ResponseCode, ResponseCodeObject)
WB_NEW(MenuAttrs, MenuObject)
WB_NEW(MenuItemList, MenuItemListObject)
WB_NEW(MenuItem, MenuItemObject)
WB_NEW(MethodAttrs, MethodObject)
WB_NEW(ArrayAttrs, ArrayObject)
WB_NEW(ArrayElementList, ArrayElementListObject)
WB_NEW(ArrayElement, ArrayElementObject)
WB_NEW(CollectionAttrs, CollectionObject)
WB_NEW(CollectionMemberList, CollectionMemberListObject)
WB_NEW(CollectionMember, CollectionMemberObject)
WB_NEW(RefreshRelation, RefreshRelationObject)
WB_NEW(UnitRelation, UnitRelationObject)
WB_NEW(RelationItemList, RelationItemListObject)
WB_NEW(CharArray, CharArrayObject)
WB_NEW(KeyedCollection, KeyedCollectionObject)
#undef WB_NEW

} // namespace wb
