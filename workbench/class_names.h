#pragma once

#include <string_view>

#include "host/class_library.h"
#include "host/kernel.h"

namespace wb {

// The host's name of each contract class, as calls and arguments show it.
template <class T> constexpr std::string_view className();

#define WB_CLASS_NAME(Class) \
    template <> constexpr std::string_view className<host::Class>() { return #Class; }
WB_CLASS_NAME(ItemRef)
WB_CLASS_NAME(ItemRefList)
WB_CLASS_NAME(ItemAttrs)
WB_CLASS_NAME(Attrs)
WB_CLASS_NAME(ItemList)
WB_CLASS_NAME(VariableAttrs)
WB_CLASS_NAME(VariableType)
WB_CLASS_NAME(EnumEntry)
WB_CLASS_NAME(BitEnumEntry)
WB_CLASS_NAME(StatusClassSet)
WB_CLASS_NAME(OutputClassList)
WB_CLASS_NAME(OutputClass)
WB_CLASS_NAME(ClassFlags)
WB_CLASS_NAME(ValueList)
WB_CLASS_NAME(CommandAttrs)
WB_CLASS_NAME(TransactionList)
WB_CLASS_NAME(Transaction)
WB_CLASS_NAME(DataItemList)
WB_CLASS_NAME(DataItem)
WB_CLASS_NAME(ResponseCodeList)
WB_CLASS_NAME(ResponseCode)
WB_CLASS_NAME(MenuAttrs)
WB_CLASS_NAME(MenuItemList)
WB_CLASS_NAME(MenuItem)
WB_CLASS_NAME(MethodAttrs)
WB_CLASS_NAME(MethodClassFlags)
WB_CLASS_NAME(ArrayAttrs)
WB_CLASS_NAME(ArrayElementList)
WB_CLASS_NAME(ArrayElement)
WB_CLASS_NAME(CollectionAttrs)
WB_CLASS_NAME(CollectionMemberList)
WB_CLASS_NAME(CollectionMember)
WB_CLASS_NAME(RefreshRelation)
WB_CLASS_NAME(UnitRelation)
WB_CLASS_NAME(RelationItemList)
WB_CLASS_NAME(CharArray)
WB_CLASS_NAME(KeyedCollection)
WB_CLASS_NAME(Builtins)
WB_CLASS_NAME(BuiltinsExtension)
WB_CLASS_NAME(Kernel)
WB_CLASS_NAME(ComponentModel)
WB_CLASS_NAME(TraceSink)
#undef WB_CLASS_NAME

} // namespace wb
