/*
 * The contract is kept as X-macro lists. A consumer defines a macro with the documented
 * parameters, hands it to a list, and gets one expansion per entry. class_library.h does this with
 * DD_NEW_OBJECT over DD_HOST_CLASSES, so the entry C(ItemRef, ...) becomes virtual Ptr<ItemRef>
 * NewItemRef() = 0. The operation table of an interface is named DD_OPERATIONS_ followed by its
 * Class, and its arguments are parenthesized triples that each consumer unpacks itself. The two
 * argument macros near the end give every Init operation of DDDataModel one shape and every
 * Compute operation another.
 */
#pragma once

// Every class and operation of the contract between the server and its host,
// written once. The abstract classes of host/ declare the same operations for
// C++; from this table come the interface definitions of the Windows build,
// its adapters in both directions, the host's class library and the names the
// reference host shows. Nothing but preprocessor lists: it is read by C++ and
// by the interface compiler alike.
//
// DD_INTERFACES(I): I(Class, Base, InterfaceId), bases ahead of the classes
//   built on them; Base is None or another class of the list.
// DD_HOST_CLASSES(C): C(Class, ClassId), the classes the server creates, in
//   the order of the host's class library.
// DD_OPERATIONS_<Class>(OP): OP(Class, Operation, DispId, Kind, Result, Arguments...)
//   Kind: METHOD, GET (a property read), PUT (a property write of a value),
//   PUTREF (a property write of an object); CMETHOD and CGET where C++
//   declares the operation const.
//   Result and argument types: Text, Int32, Int16, Byte, Bool, Double, Var
//   (a variant), Obj(Class) (an object or null), Ref(Class) (an object that
//   is always given), Ids (item identifiers), Local (a method local handed
//   over by reference), Picture; Result also Void.
//   Argument: (Direction, Type, Name); Direction In, ByRef (by reference
//   though never changed) or InOut.
// Dispatch identifiers are unique in an interface and its base; a property's
// read and write share one.

#define DD_INTERFACES(I) \
    I(ItemRef, None, "10A916B9-146E-4F7B-A2A8-2C40A8E6E79D") \
    I(ItemRefList, None, "E1BB0CAF-B4BD-40B8-80EE-6BFE8B07A626") \
    I(ItemAttrs, None, "DC020BAC-37C4-4D5B-98FC-25AA897CF24E") \
    I(Attrs, None, "82C6676B-ABD5-4D50-9B14-2A7B6EBECC4B") \
    I(ItemList, None, "2DA98BA2-2874-4CD7-971A-0BB3A02A7550") \
    I(Kernel, None, "A253CABA-7EAF-4996-8F98-FB944F8347D2") \
    I(TraceSink, None, "E77D7503-06A8-4610-A64B-18478E84B7CB") \
    I(ComponentModel, None, "E0EA420E-DB5B-45DC-A06B-656E415C3BD7") \
    I(ClassFlags, None, "0D17C957-87CA-4896-857C-51D2008DC0C4") \
    I(EnumEntry, None, "F5454115-BCD1-4ACF-AD76-5D00A8A06A6F") \
    I(OutputClass, None, "2E6AFA62-9596-456B-B1C7-4CC4ABBC7B5C") \
    I(OutputClassList, None, "3DFF247B-0DE4-4CF8-97E4-9C1D1DFD50B0") \
    I(StatusClassSet, None, "BF51E97C-CD88-4942-B7C1-346368639F89") \
    I(BitEnumEntry, None, "2AD38AF8-ACF4-4CCF-8456-C358A37CCA38") \
    I(ValueList, None, "50A652B0-F4F8-4C32-B150-537404348938") \
    I(VariableType, None, "55A106A5-572E-459C-8243-E3039642CC31") \
    I(VariableAttrs, Attrs, "0DDF9544-B2A7-4135-A7E3-9A14F6738C9C") \
    I(DataItem, None, "D4673AB9-AADC-45D7-9A75-7CCE4E95BF28") \
    I(DataItemList, None, "7F48540F-0B0F-47C2-AD79-FB9F5C85D224") \
    I(Transaction, None, "35AD5801-BABF-4594-AF33-CED56B28B3A0") \
    I(TransactionList, None, "0E31FB4D-8055-45DE-A5BC-A226689417EC") \
    I(ResponseCode, None, "56F23EA4-02C8-4779-A05F-78D705FFD4E5") \
    I(ResponseCodeList, None, "98FB3DAB-0F71-4D6B-A5F6-F77C223979A2") \
    I(CommandAttrs, Attrs, "986A16BF-7E34-4120-8D2E-93224BCF83BF") \
    I(MenuItem, None, "4CB8BC81-61D8-48B8-ADA9-B8EB7E3F97FF") \
    I(MenuItemList, None, "9235F3FB-D73B-436C-AD15-3571F9FF9134") \
    I(MenuAttrs, Attrs, "3CEDAB88-982F-47AF-8DBA-BA25C6384A1E") \
    I(MethodClassFlags, None, "9BE1E0B9-1653-4919-986A-A45829825013") \
    I(MethodAttrs, Attrs, "735F2763-3FC1-486E-9240-B67D8A261E19") \
    I(ArrayElement, None, "979F4A1C-214B-4D24-9E85-7E6B15813FDA") \
    I(ArrayElementList, None, "51462F55-5CE6-4272-A4B6-0460C19DF340") \
    I(ArrayAttrs, Attrs, "2EEAE79E-74D1-438D-A712-BBAB5B5C8768") \
    I(CollectionMember, None, "B553282B-C449-4B64-9086-D681401A1CCA") \
    I(CollectionMemberList, None, "EF15DA40-D235-45B7-AF2D-3D640FAE00A5") \
    I(CollectionAttrs, Attrs, "DCF5AC7C-D00D-4D40-AFCC-260FCC156074") \
    I(RelationItemList, None, "49060056-5A60-4873-89DB-3A490D258332") \
    I(RefreshRelation, Attrs, "463C3257-343F-4A35-8595-52478D6F21D7") \
    I(UnitRelation, Attrs, "8F179374-682A-4B0C-8A1C-B943AF8D8225") \
    I(CharArray, None, "4352F448-7B78-459D-B984-26D1237CF08B") \
    I(KeyedCollection, None, "5F86CDDB-DDFE-4537-8044-3ABACBD46345") \
    I(BuiltinsExtension, None, "54429B9D-CDE0-4767-A69E-13A75AD67B2A") \
    I(Builtins, None, "3404DFC9-FF0E-442E-9ADD-572DD63B1F73") \
    I(KernelInformation, None, "1ADE4047-9400-463D-8D4D-E1DA2A1A8406") \
    I(DDDataModel, None, "2B056ABC-2B51-4629-8155-57D44A749552")

// The list holds thirty-one classes, fewer than DD_INTERFACES. TransactionList and
// MethodClassFlags, for instance, appear in the operations only as the result of a GET on
// CommandAttrs or MethodAttrs. They are therefore reached through the object that owns them, not
// created here.
#define DD_HOST_CLASSES(C) \
    C(ItemRef, "870B1BE3-48E6-41AE-A5AC-49DA49040B5F") \
    C(ItemRefList, "128A20B2-17B5-4FDE-B2E3-2B65FFEE9B0E") \
    C(VariableAttrs, "700CFAC4-2AEC-4B7F-9AA5-258DA719A10A") \
    C(VariableType, "00884206-9C73-446D-86AC-002F8A60CBFF") \
    C(EnumEntry, "E4858FA4-C633-4454-A552-45D29D19B92B") \
    C(BitEnumEntry, "A7E80037-1E67-4B62-95B7-DE0FA5FD890B") \
    C(StatusClassSet, "CD22EEE9-EA3F-4C2F-B96A-307093E33AB4") \
    C(OutputClassList, "E54045F8-2BA5-4BD2-9A90-0F4FEC9501BD") \
    C(OutputClass, "2CB6A2B0-3DAB-4DA5-A1A3-E5AF035D0148") \
    C(ValueList, "8E27C20D-2F4B-4BFD-BE9D-A0B793C150A8") \
    C(CommandAttrs, "EC4FA048-710E-4065-98DB-A79C6E0B224D") \
    C(Transaction, "E01140FA-C948-47B4-8E83-B30DEFC2A66F") \
    C(DataItemList, "0220C088-F950-4DEB-9A68-5E5877079699") \
    C(DataItem, "DFDBDD1A-F9C0-46C2-97E4-EB522CE7DBB8") \
    C(ResponseCodeList, "F72B41A3-5674-47F3-AE65-A6413C2598ED") \
    C(ResponseCode, "6F39AC7C-3A5B-4B4A-BC67-BAD2597641CA") \
    C(MenuAttrs, "72C3AA1B-1D03-4006-B0E5-6DCB81B8AE54") \
    C(MenuItemList, "D7CA225D-6B7D-4D46-89AF-5D355B016502") \
    C(MenuItem, "8D77EBF1-CC19-4160-86F8-5820C1DD7B9F") \
    C(MethodAttrs, "45CAC40A-CFD5-47F1-941A-BA30B3EDE038") \
    C(ArrayAttrs, "46296DF9-2F24-4F34-88D4-551754F01807") \
    C(ArrayElementList, "CC8406DB-BE26-4C3F-BD71-29C4F68F6AE9") \
    C(ArrayElement, "FB8EDFA6-57A0-43A6-B47D-8898AF371D33") \
    C(CollectionAttrs, "B1B67BA3-EE9A-4D84-A6E0-9B65F16F007E") \
    C(CollectionMemberList, "F7FA0B52-28B5-4E3D-A74A-02ABB243321F") \
    C(CollectionMember, "DE809550-1370-4720-9DB5-D6012E0564E2") \
    C(RefreshRelation, "1C2F065D-10CC-4E68-9EC6-CEB211D7BB05") \
    C(UnitRelation, "5B0308BF-5EA4-4862-801A-B561FDD0985E") \
    C(RelationItemList, "3994356A-95AD-4000-AA63-C08BF4D695B4") \
    C(CharArray, "456387E5-0CD7-4CD0-A3FE-5DC463B8D5D1") \
    C(KeyedCollection, "CE42AC44-3FD2-45A4-8238-EAEA62DAD2C0")

// The host's type library and its version.
#define DD_HOST_LIBRARY_ID "01E5BD67-BBCB-4032-8757-11A687ECB093"

// Expands to nothing, so an expansion that pastes DD_OPERATIONS_ onto the Base of a DD_INTERFACES
// entry yields no inherited operations when that Base is None.
#define DD_OPERATIONS_None(OP)

// A reference is written in one call that sets name and kind together. It is read back through two
// const properties, matching the const readers a C++ implementation must declare.
#define DD_OPERATIONS_ItemRef(OP) \
    OP(ItemRef, Set, 1, METHOD, Void, (In, Text, name), (In, Int32, kind)) \
    OP(ItemRef, Name, 2, CGET, Text) \
    OP(ItemRef, Kind, 3, CGET, Int32)

// Count and Item let a reader walk the list by index. Item returns Obj, so its result may be null.
// Add takes the same before and after positions as DataItemList's Add.
#define DD_OPERATIONS_ItemRefList(OP) \
    OP(ItemRefList, Add, 1, METHOD, Void, (In, Obj(ItemRef), ref), (In, Int32, before), \
       (In, Int32, after)) \
    OP(ItemRefList, Count, 2, CGET, Int32) \
    OP(ItemRefList, Item, 3, CMETHOD, Obj(ItemRef), (In, Int32, index))

// Each As operation returns Obj(...), an object or null, so a caller tests the result before using
// it as that kind of item.
#define DD_OPERATIONS_ItemAttrs(OP) \
    OP(ItemAttrs, Ref, 1, GET, Obj(ItemRef)) \
    OP(ItemAttrs, AsVariable, 2, GET, Obj(VariableAttrs)) \
    OP(ItemAttrs, AsArray, 3, GET, Obj(ArrayAttrs)) \
    OP(ItemAttrs, AsCollection, 4, GET, Obj(CollectionAttrs)) \
    OP(ItemAttrs, AsMethod, 5, GET, Obj(MethodAttrs))

// Base of VariableAttrs, CommandAttrs, MenuAttrs, MethodAttrs, ArrayAttrs, CollectionAttrs,
// RefreshRelation and UnitRelation. Each of these numbers its own operations from 10, so
// identifiers 1 and 2 here never clash with them.
#define DD_OPERATIONS_Attrs(OP) \
    OP(Attrs, SetRef, 1, METHOD, Void, (In, Obj(ItemRef), ref)) \
    OP(Attrs, AsItem, 2, GET, Obj(ItemAttrs))

// Find looks an item up by its reference and returns Obj, which is null when the list gives
// nothing back.
#define DD_OPERATIONS_ItemList(OP) \
    OP(ItemList, Add, 1, METHOD, Void, (In, Obj(ItemAttrs), item)) \
    OP(ItemList, Find, 2, METHOD, Obj(ItemAttrs), (In, Obj(ItemRef), ref))

// The Find operations resolve a reference to the matching kind of attributes. ElementOf selects by
// integer index and MemberOf by member name. Every result is Obj and may be null.
#define DD_OPERATIONS_Kernel(OP) \
    OP(Kernel, FindVariable, 1, METHOD, Obj(VariableAttrs), (In, Obj(ItemRef), ref)) \
    OP(Kernel, FindArray, 2, METHOD, Obj(ArrayAttrs), (In, Obj(ItemRef), ref)) \
    OP(Kernel, FindCollection, 3, METHOD, Obj(CollectionAttrs), (In, Obj(ItemRef), ref)) \
    OP(Kernel, FindMethod, 4, METHOD, Obj(MethodAttrs), (In, Obj(ItemRef), ref)) \
    OP(Kernel, ElementOf, 5, METHOD, Obj(ItemAttrs), (In, Obj(ArrayAttrs), array), \
       (In, Int32, index)) \
    OP(Kernel, MemberOf, 6, METHOD, Obj(ItemAttrs), (In, Obj(CollectionAttrs), collection), \
       (In, Text, member))

// A single write of text, reached through ComponentModel's Trace property.
#define DD_OPERATIONS_TraceSink(OP) \
    OP(TraceSink, Write, 1, METHOD, Void, (In, Text, text))

// Builtins is a method rather than a property: it takes the running method's attributes and its
// name, and returns the service for that run.
#define DD_OPERATIONS_ComponentModel(OP) \
    OP(ComponentModel, Items, 1, GET, Obj(ItemList)) \
    OP(ComponentModel, Builtins, 2, METHOD, Obj(Builtins), (In, Obj(MethodAttrs), run), \
       (In, Text, method)) \
    OP(ComponentModel, Trace, 3, GET, Obj(TraceSink))

// One bit is set or cleared per call.
#define DD_OPERATIONS_ClassFlags(OP) \
    OP(ClassFlags, Set, 1, METHOD, Void, (In, Int32, bit), (In, Bool, value))

// Description is both written and read, so its PUT and CGET share identifier 2. Value and Help can
// only be written.
#define DD_OPERATIONS_EnumEntry(OP) \
    OP(EnumEntry, Value, 1, PUT, Void, (In, Int32, value)) \
    OP(EnumEntry, Description, 2, PUT, Void, (In, Text, text)) \
    OP(EnumEntry, Description, 2, CGET, Text) \
    OP(EnumEntry, Help, 3, PUT, Void, (In, Text, text))

// Kind is a plain value written with PUT; Set changes one flag per call.
#define DD_OPERATIONS_OutputClass(OP) \
    OP(OutputClass, Kind, 1, PUT, Void, (In, Int32, kind)) \
    OP(OutputClass, Set, 2, METHOD, Void, (In, Int32, flag), (In, Bool, value))

// Entries are only added; the contract declares no count or indexed read for this list.
#define DD_OPERATIONS_OutputClassList(OP) \
    OP(OutputClassList, Add, 1, METHOD, Void, (In, Obj(OutputClass), outputClass))

// OutputClasses takes an object, so it is written with PUTREF and read back under the same
// identifier 2.
#define DD_OPERATIONS_StatusClassSet(OP) \
    OP(StatusClassSet, Set, 1, METHOD, Void, (In, Int32, index), (In, Bool, value)) \
    OP(StatusClassSet, OutputClasses, 2, PUTREF, Void, (In, Obj(OutputClassList), list)) \
    OP(StatusClassSet, OutputClasses, 2, GET, Obj(OutputClassList))

// Identifiers 1 to 3 write plain values. Identifiers 4 to 6 attach objects built separately (an
// action list, class flags and a status class set), so they are PUTREF.
#define DD_OPERATIONS_BitEnumEntry(OP) \
    OP(BitEnumEntry, Value, 1, PUT, Void, (In, Int32, bit)) \
    OP(BitEnumEntry, Description, 2, PUT, Void, (In, Text, text)) \
    OP(BitEnumEntry, Help, 3, PUT, Void, (In, Text, text)) \
    OP(BitEnumEntry, Actions, 4, PUTREF, Void, (In, Obj(ItemRefList), actions)) \
    OP(BitEnumEntry, Class, 5, PUTREF, Void, (In, Obj(ClassFlags), flags)) \
    OP(BitEnumEntry, StatusClasses, 6, PUTREF, Void, (In, Obj(StatusClassSet), set))

// Var lets one list hold values of differing types.
#define DD_OPERATIONS_ValueList(OP) \
    OP(ValueList, Add, 1, METHOD, Void, (In, Var, value))

// MinValue and MaxValue take a number beside the value, so they are methods, not property writes.
// Size and Option are 16-bit. Factor is a Var. EnumEntry looks up by value the entry that AddEnum
// stored under the same value.
#define DD_OPERATIONS_VariableType(OP) \
    OP(VariableType, Code, 1, PUT, Void, (In, Int32, code)) \
    OP(VariableType, Size, 2, PUT, Void, (In, Int16, size)) \
    OP(VariableType, Factor, 3, PUT, Void, (In, Var, factor)) \
    OP(VariableType, Option, 4, PUT, Void, (In, Int16, option)) \
    OP(VariableType, DisplayFormat, 5, PUT, Void, (In, Text, format)) \
    OP(VariableType, EditFormat, 6, PUT, Void, (In, Text, format)) \
    OP(VariableType, MinValue, 7, METHOD, Void, (In, Int32, number), (In, Var, value)) \
    OP(VariableType, MaxValue, 8, METHOD, Void, (In, Int32, number), (In, Var, value)) \
    OP(VariableType, HighestValue, 9, PUT, Void, (In, Int32, value)) \
    OP(VariableType, HighestBit, 10, PUT, Void, (In, Int32, bit)) \
    OP(VariableType, AddEnum, 11, METHOD, Void, (In, Int32, value), (In, Obj(EnumEntry), entry)) \
    OP(VariableType, AddBitEnum, 12, METHOD, Void, (In, Int32, bit), \
       (In, Obj(BitEnumEntry), entry)) \
    OP(VariableType, EnumEntry, 13, METHOD, Obj(EnumEntry), (In, Int32, value)) \
    OP(VariableType, IndexedArray, 14, PUTREF, Void, (In, Obj(ArrayAttrs), array)) \
    OP(VariableType, IndexValues, 15, PUTREF, Void, (In, Obj(ValueList), values))

// Numbering starts at 10 because the interface derives from Attrs. Validity shares 15 and Type
// shares 16 between write and read. The five action properties each attach a separate ItemRefList.
// CurrentValue can only be read.
#define DD_OPERATIONS_VariableAttrs(OP) \
    OP(VariableAttrs, Label, 10, PUT, Void, (In, Text, text)) \
    OP(VariableAttrs, Help, 11, PUT, Void, (In, Text, text)) \
    OP(VariableAttrs, ConstantUnit, 12, PUT, Void, (In, Text, text)) \
    OP(VariableAttrs, ClassFlags, 13, GET, Obj(ClassFlags)) \
    OP(VariableAttrs, Handling, 14, METHOD, Void, (In, Int32, flag), (In, Bool, value)) \
    OP(VariableAttrs, Validity, 15, PUT, Void, (In, Bool, valid)) \
    OP(VariableAttrs, Validity, 15, GET, Bool) \
    OP(VariableAttrs, Type, 16, PUTREF, Void, (In, Obj(VariableType), type)) \
    OP(VariableAttrs, Type, 16, GET, Obj(VariableType)) \
    OP(VariableAttrs, PreEditActions, 17, PUTREF, Void, (In, Obj(ItemRefList), actions)) \
    OP(VariableAttrs, PostEditActions, 18, PUTREF, Void, (In, Obj(ItemRefList), actions)) \
    OP(VariableAttrs, PostReadActions, 19, PUTREF, Void, (In, Obj(ItemRefList), actions)) \
    OP(VariableAttrs, PreWriteActions, 20, PUTREF, Void, (In, Obj(ItemRefList), actions)) \
    OP(VariableAttrs, PostWriteActions, 21, PUTREF, Void, (In, Obj(ItemRefList), actions)) \
    OP(VariableAttrs, CurrentValue, 22, GET, Var)

// Maps one to one onto DataItem in command.h. Int16 becomes std::int16_t for Value, and the PUTREF
// of Ref becomes Ref(Ptr<ItemRef>).
#define DD_OPERATIONS_DataItem(OP) \
    OP(DataItem, Type, 1, PUT, Void, (In, Int32, type)) \
    OP(DataItem, Ref, 2, PUTREF, Void, (In, Obj(ItemRef), ref)) \
    OP(DataItem, Mask, 3, PUT, Void, (In, Int32, mask)) \
    OP(DataItem, Info, 4, PUT, Void, (In, Bool, info)) \
    OP(DataItem, Value, 5, PUT, Void, (In, Int16, value))

// Only Add is declared, with no count or indexed read, unlike ItemRefList and ArrayElementList.
#define DD_OPERATIONS_DataItemList(OP) \
    OP(DataItemList, Add, 1, METHOD, Void, (In, Obj(DataItem), item), (In, Int32, before), \
       (In, Int32, after))

// Request and Reply are each a PUTREF and GET pair. In C++ they become two overloads of one name,
// as command.h declares.
#define DD_OPERATIONS_Transaction(OP) \
    OP(Transaction, Number, 1, PUT, Void, (In, Int32, number)) \
    OP(Transaction, Request, 2, PUTREF, Void, (In, Obj(DataItemList), items)) \
    OP(Transaction, Request, 2, GET, Obj(DataItemList)) \
    OP(Transaction, Reply, 3, PUTREF, Void, (In, Obj(DataItemList), items)) \
    OP(Transaction, Reply, 3, GET, Obj(DataItemList))

// The only entry point for transactions, since CommandAttrs exposes this list through a GET alone.
#define DD_OPERATIONS_TransactionList(OP) \
    OP(TransactionList, Add, 1, METHOD, Void, (In, Obj(Transaction), transaction))

// Every property is write only.
#define DD_OPERATIONS_ResponseCode(OP) \
    OP(ResponseCode, Value, 1, PUT, Void, (In, Int32, value)) \
    OP(ResponseCode, Type, 2, PUT, Void, (In, Int32, type)) \
    OP(ResponseCode, Description, 3, PUT, Void, (In, Text, text)) \
    OP(ResponseCode, Help, 4, PUT, Void, (In, Text, text))

// Codes are only added; the list is attached to CommandAttrs through its ResponseCodes property.
#define DD_OPERATIONS_ResponseCodeList(OP) \
    OP(ResponseCodeList, Add, 1, METHOD, Void, (In, Obj(ResponseCode), code))

// Transactions has no PUTREF, so the server fills the list it reads. ResponseCodes can be replaced
// with PUTREF and read back under identifier 13.
#define DD_OPERATIONS_CommandAttrs(OP) \
    OP(CommandAttrs, Number, 10, PUT, Void, (In, Int32, number)) \
    OP(CommandAttrs, Operation, 11, PUT, Void, (In, Int32, operation)) \
    OP(CommandAttrs, Transactions, 12, GET, Obj(TransactionList)) \
    OP(CommandAttrs, ResponseCodes, 13, PUTREF, Void, (In, Obj(ResponseCodeList), codes)) \
    OP(CommandAttrs, ResponseCodes, 13, GET, Obj(ResponseCodeList))

// SetQualifier sets or clears one bit per call.
#define DD_OPERATIONS_MenuItem(OP) \
    OP(MenuItem, Ref, 1, PUTREF, Void, (In, Obj(ItemRef), ref)) \
    OP(MenuItem, SetQualifier, 2, METHOD, Void, (In, Int32, bit), (In, Bool, value))

// Add takes the same before and after positions as the other positional lists.
#define DD_OPERATIONS_MenuItemList(OP) \
    OP(MenuItemList, Add, 1, METHOD, Void, (In, Obj(MenuItem), item), (In, Int32, before), \
       (In, Int32, after))

// Items is replaceable and readable under the shared identifier 11.
#define DD_OPERATIONS_MenuAttrs(OP) \
    OP(MenuAttrs, Label, 10, PUT, Void, (In, Text, text)) \
    OP(MenuAttrs, Items, 11, PUTREF, Void, (In, Obj(MenuItemList), items)) \
    OP(MenuAttrs, Items, 11, GET, Obj(MenuItemList))

// The same shape as ClassFlags but a separate interface, so method flags and variable flags cannot
// be swapped.
#define DD_OPERATIONS_MethodClassFlags(OP) \
    OP(MethodClassFlags, Set, 1, METHOD, Void, (In, Int32, bit), (In, Bool, value))

// Validity can only be read here, whereas VariableAttrs can also write it.
#define DD_OPERATIONS_MethodAttrs(OP) \
    OP(MethodAttrs, Label, 10, PUT, Void, (In, Text, text)) \
    OP(MethodAttrs, Help, 11, PUT, Void, (In, Text, text)) \
    OP(MethodAttrs, ClassFlags, 12, GET, Obj(MethodClassFlags)) \
    OP(MethodAttrs, Validity, 13, GET, Bool)

// Index is both written and const-read under identifier 1, so an element reports the index it was
// given.
#define DD_OPERATIONS_ArrayElement(OP) \
    OP(ArrayElement, Index, 1, PUT, Void, (In, Int32, index)) \
    OP(ArrayElement, Index, 1, CGET, Int32) \
    OP(ArrayElement, Ref, 2, PUTREF, Void, (In, Obj(ItemRef), ref)) \
    OP(ArrayElement, Description, 3, PUT, Void, (In, Text, text)) \
    OP(ArrayElement, Help, 4, PUT, Void, (In, Text, text))

// The same shape as ItemRefList: positional Add, then Count and Item for indexed reading.
#define DD_OPERATIONS_ArrayElementList(OP) \
    OP(ArrayElementList, Add, 1, METHOD, Void, (In, Obj(ArrayElement), element), \
       (In, Int32, before), (In, Int32, after)) \
    OP(ArrayElementList, Count, 2, CGET, Int32) \
    OP(ArrayElementList, Item, 3, CMETHOD, Obj(ArrayElement), (In, Int32, index))

// Elements is replaceable and readable under identifier 11; only Help is a plain value.
#define DD_OPERATIONS_ArrayAttrs(OP) \
    OP(ArrayAttrs, Help, 10, PUT, Void, (In, Text, text)) \
    OP(ArrayAttrs, Elements, 11, PUTREF, Void, (In, Obj(ArrayElementList), elements)) \
    OP(ArrayAttrs, Elements, 11, GET, Obj(ArrayElementList))

// Members are named by Text, which Kernel's MemberOf takes to select one.
#define DD_OPERATIONS_CollectionMember(OP) \
    OP(CollectionMember, Name, 1, PUT, Void, (In, Text, name)) \
    OP(CollectionMember, Ref, 2, PUTREF, Void, (In, Obj(ItemRef), ref)) \
    OP(CollectionMember, Description, 3, PUT, Void, (In, Text, text)) \
    OP(CollectionMember, Help, 4, PUT, Void, (In, Text, text))

// Add has no before and after arguments, unlike the element and item lists.
#define DD_OPERATIONS_CollectionMemberList(OP) \
    OP(CollectionMemberList, Add, 1, METHOD, Void, (In, Obj(CollectionMember), member))

// Members is replaceable and readable under identifier 11.
#define DD_OPERATIONS_CollectionAttrs(OP) \
    OP(CollectionAttrs, Label, 10, PUT, Void, (In, Text, text)) \
    OP(CollectionAttrs, Members, 11, PUTREF, Void, (In, Obj(CollectionMemberList), members)) \
    OP(CollectionAttrs, Members, 11, GET, Obj(CollectionMemberList))

// Holds references only; Add is its sole operation.
#define DD_OPERATIONS_RelationItemList(OP) \
    OP(RelationItemList, Add, 1, METHOD, Void, (In, Obj(ItemRef), ref))

// Two separate item lists, each with a PUTREF and GET pair under its own identifier.
#define DD_OPERATIONS_RefreshRelation(OP) \
    OP(RefreshRelation, RefreshItems, 10, PUTREF, Void, (In, Obj(RelationItemList), items)) \
    OP(RefreshRelation, RefreshItems, 10, GET, Obj(RelationItemList)) \
    OP(RefreshRelation, TriggerItems, 11, PUTREF, Void, (In, Obj(RelationItemList), items)) \
    OP(RefreshRelation, TriggerItems, 11, GET, Obj(RelationItemList))

// UnitVariable can only be attached; DependentItems can be replaced and read.
#define DD_OPERATIONS_UnitRelation(OP) \
    OP(UnitRelation, UnitVariable, 10, PUTREF, Void, (In, Obj(ItemRef), ref)) \
    OP(UnitRelation, DependentItems, 11, PUTREF, Void, (In, Obj(RelationItemList), items)) \
    OP(UnitRelation, DependentItems, 11, GET, Obj(RelationItemList))

// Text and Byte are const readers, matching the const declarations of CharArray in builtins.h.
// Size and text change only through the two Set methods.
#define DD_OPERATIONS_CharArray(OP) \
    OP(CharArray, SetSize, 1, METHOD, Void, (In, Int32, size)) \
    OP(CharArray, Text, 2, CGET, Text) \
    OP(CharArray, SetText, 3, METHOD, Void, (In, Text, text)) \
    OP(CharArray, Byte, 4, CMETHOD, Byte, (In, Int32, index))

// Local is the argument type that builtins.h carries as LocalRef, a pointer to an int32, a
// CharArray, or a pointer to a vector of int32.
#define DD_OPERATIONS_KeyedCollection(OP) \
    OP(KeyedCollection, Add, 1, METHOD, Void, (In, Text, key), (In, Local, value)) \
    OP(KeyedCollection, Count, 2, CGET, Int32)

// Reached from the service through the platform's query for an interface.
#define DD_OPERATIONS_BuiltinsExtension(OP)

// Identifiers run from 1 to 34 in the order builtins.h declares the methods. The two InOut
// arguments, local and requested, become std::int32_t& and bool& there, so the callee writes
// through them.
#define DD_OPERATIONS_Builtins(OP) \
    OP(Builtins, Acknowledge, 1, METHOD, Int32, (In, Text, text), (In, Ids, ids)) \
    OP(Builtins, DelayWithMessage, 2, METHOD, Int32, (In, Int32, seconds), (In, Text, text), \
       (In, Ids, ids)) \
    OP(Builtins, GetLocalVariableValue, 3, METHOD, Int32, (In, Text, text), (In, Ids, ids), \
       (InOut, Int32, local)) \
    OP(Builtins, GetDeviceVariableValue, 4, METHOD, Int32, (In, Text, text), (In, Ids, ids), \
       (In, Text, variable)) \
    OP(Builtins, SelectFromList, 5, METHOD, Int32, (In, Text, text), (In, Ids, ids), \
       (In, Text, options)) \
    OP(Builtins, DictionaryText, 6, METHOD, Text, (In, Text, text)) \
    OP(Builtins, SetLocals, 7, METHOD, Void, (In, Obj(KeyedCollection), locals)) \
    OP(Builtins, IntegerValue, 8, METHOD, Int32, (In, Text, variable)) \
    OP(Builtins, NumericValue, 9, METHOD, Double, (In, Text, variable)) \
    OP(Builtins, AssignInteger, 10, METHOD, Int32, (In, Text, variable), (In, Int32, value)) \
    OP(Builtins, AssignCode, 11, METHOD, Int32, (In, Text, variable), (In, Int32, value)) \
    OP(Builtins, PutInteger, 12, METHOD, Int32, (In, Text, variable), (In, Int32, value)) \
    OP(Builtins, AssignFloat, 13, METHOD, Int32, (In, Text, variable), (In, Double, value)) \
    OP(Builtins, AssignFromVariable, 14, METHOD, Int32, (In, Text, destination), \
       (In, Text, source)) \
    OP(Builtins, ItemIdOf, 15, METHOD, Int32, (In, Text, variable)) \
    OP(Builtins, SaveValues, 16, METHOD, Void) \
    OP(Builtins, SendCommand, 17, METHOD, Int32, (In, Int32, command), \
       (In, Obj(CharArray), status)) \
    OP(Builtins, SendTransaction, 18, METHOD, Int32, (In, Int32, command), \
       (In, Int32, transaction)) \
    OP(Builtins, SendTransactionWithStatus, 19, METHOD, Int32, (In, Int32, command), \
       (In, Int32, transaction), (In, Obj(CharArray), status)) \
    OP(Builtins, DisplayResponseStatus, 20, METHOD, Int32, (In, Int32, command), \
       (In, Int32, responseCode)) \
    OP(Builtins, LastCommandResult, 21, METHOD, Int32) \
    OP(Builtins, SetCommErrorMask, 22, METHOD, Void, (In, Int32, bits), (In, Int32, on)) \
    OP(Builtins, SetDeviceStatusMask, 23, METHOD, Void, (In, Int32, bits), (In, Int32, on)) \
    OP(Builtins, SetResponseCodeMask, 24, METHOD, Void, (In, Int32, on)) \
    OP(Builtins, SetNoDeviceMask, 25, METHOD, Void, (In, Int32, on)) \
    OP(Builtins, SetCommErrorMask2, 26, METHOD, Void, (In, Int32, bits), (In, Int32, on)) \
    OP(Builtins, SetDeviceStatusMask2, 27, METHOD, Void, (In, Int32, bits), (In, Int32, on)) \
    OP(Builtins, SetResponseCodeMask2, 28, METHOD, Void, (In, Int32, on)) \
    OP(Builtins, SetNoDeviceMask2, 29, METHOD, Void, (In, Int32, on)) \
    OP(Builtins, AddAbortMethod, 30, METHOD, Int32, (In, Text, method)) \
    OP(Builtins, RemoveAbortMethod, 31, METHOD, Int32, (In, Text, method)) \
    OP(Builtins, AbortMethods, 32, METHOD, Obj(ItemRefList)) \
    OP(Builtins, ProcessAbort, 33, METHOD, Void) \
    OP(Builtins, AbortRequested, 34, METHOD, Void, (InOut, Bool, requested))

// Implemented by the server.
#define DD_OPERATIONS_KernelInformation(OP) \
    OP(KernelInformation, DeviceDescription, 1, CGET, Text) \
    OP(KernelInformation, DeviceIcon, 2, CGET, Picture) \
    OP(KernelInformation, DeviceName, 3, CGET, Text) \
    OP(KernelInformation, ExternalHelpFile, 4, CGET, Text) \
    OP(KernelInformation, ExtMenuEntry, 5, CGET, Int32, (In, Int32, Index)) \
    OP(KernelInformation, GetExtMenuDescription, 6, CMETHOD, Void, (In, Int32, Index), \
       (InOut, Int32, ApplicationID), (InOut, Text, Name), (InOut, Text, Description)) \
    OP(KernelInformation, GetLocalVersion, 7, CGET, Text) \
    OP(KernelInformation, ManufacturerIcon, 8, CGET, Picture) \
    OP(KernelInformation, ManufacturerName, 9, CGET, Text) \
    OP(KernelInformation, ServerName, 10, CGET, Text) \
    OP(KernelInformation, ServerPath, 11, CGET, Text) \
    OP(KernelInformation, StdMenuEntry, 12, CGET, Text, (In, Int32, MenuId))

// The arguments every Init operation takes, and every Compute operation.
#define DD_INIT_ARGUMENTS \
    (In, Ref(ComponentModel), ComponentModel), (In, Ref(ItemRefList), CommandList), \
        (In, Ref(ItemRefList), RelationList)
// The class picks the type of the last argument. For example, DD_COMPUTE_ARGUMENTS(VariableAttrs)
// ends with (ByRef, Obj(VariableAttrs), Obj), and ExecuteMethodBody appends its own InAbort after
// these four.
#define DD_COMPUTE_ARGUMENTS(Class) \
    (In, Ref(Kernel), Kernel), (In, Ref(ComponentModel), ComponentModel), (ByRef, Text, Name), \
        (ByRef, Obj(Class), Obj)

// Implemented by the server.
#define DD_OPERATIONS_DDDataModel(OP) \
    OP(DDDataModel, InitVariables, 1, METHOD, Void, DD_INIT_ARGUMENTS) \
    OP(DDDataModel, InitCommands, 2, METHOD, Void, DD_INIT_ARGUMENTS) \
    OP(DDDataModel, InitMenus, 3, METHOD, Void, DD_INIT_ARGUMENTS) \
    OP(DDDataModel, InitMethods, 4, METHOD, Void, DD_INIT_ARGUMENTS) \
    OP(DDDataModel, InitArrays, 5, METHOD, Void, DD_INIT_ARGUMENTS) \
    OP(DDDataModel, InitCollections, 6, METHOD, Void, DD_INIT_ARGUMENTS) \
    OP(DDDataModel, InitRelations, 7, METHOD, Void, DD_INIT_ARGUMENTS) \
    OP(DDDataModel, InitEditDisplays, 8, METHOD, Void, DD_INIT_ARGUMENTS) \
    OP(DDDataModel, ComputeVarAttrs, 9, METHOD, Obj(VariableAttrs), \
       DD_COMPUTE_ARGUMENTS(VariableAttrs)) \
    OP(DDDataModel, ComputeVarType, 10, METHOD, Obj(VariableAttrs), \
       DD_COMPUTE_ARGUMENTS(VariableAttrs)) \
    OP(DDDataModel, ComputeVarValidity, 11, METHOD, Bool, DD_COMPUTE_ARGUMENTS(VariableAttrs)) \
    OP(DDDataModel, ComputeCmdAttrs, 12, METHOD, Obj(CommandAttrs), \
       DD_COMPUTE_ARGUMENTS(CommandAttrs)) \
    OP(DDDataModel, ComputeMenuAttrs, 13, METHOD, Obj(MenuAttrs), DD_COMPUTE_ARGUMENTS(MenuAttrs)) \
    OP(DDDataModel, ComputeMethodAttrs, 14, METHOD, Obj(MethodAttrs), \
       DD_COMPUTE_ARGUMENTS(MethodAttrs)) \
    OP(DDDataModel, ComputeMethodValidity, 15, METHOD, Bool, DD_COMPUTE_ARGUMENTS(MethodAttrs)) \
    OP(DDDataModel, ComputeRefreshSpecifier, 16, METHOD, Obj(RefreshRelation), \
       DD_COMPUTE_ARGUMENTS(RefreshRelation)) \
    OP(DDDataModel, ComputeUnitSpecifier, 17, METHOD, Obj(UnitRelation), \
       DD_COMPUTE_ARGUMENTS(UnitRelation)) \
    OP(DDDataModel, ComputeArrayAttrs, 18, METHOD, Obj(ArrayAttrs), \
       DD_COMPUTE_ARGUMENTS(ArrayAttrs)) \
    OP(DDDataModel, ComputeCollectionAttrs, 19, METHOD, Obj(CollectionAttrs), \
       DD_COMPUTE_ARGUMENTS(CollectionAttrs)) \
    OP(DDDataModel, ComputeEditDisplayAttrs, 20, METHOD, Obj(Attrs), DD_COMPUTE_ARGUMENTS(Attrs)) \
    OP(DDDataModel, ComputeWriteAsOneSpecifier, 21, METHOD, Obj(Attrs), \
       DD_COMPUTE_ARGUMENTS(Attrs)) \
    OP(DDDataModel, ExecuteMethodBody, 22, METHOD, Void, DD_COMPUTE_ARGUMENTS(MethodAttrs), \
       (ByRef, Bool, InAbort)) \
    OP(DDDataModel, GetCompilerAttrs, 23, METHOD, Obj(KeyedCollection))
