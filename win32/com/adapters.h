/*
 * Generates, for each entry of DD_INTERFACES, a ProxyOf and a ServantOf specialization whose
 * members come from the DD_OPERATIONS_ rows of the class and of its base. A proxy operation takes
 * C++ parameters, converts them with ProxyArgument and makes the call on com_ through callCom. A
 * servant operation takes COM parameters, unwraps them with ServedArgument and calls object_
 * through serve. The tag macros map each type name of the table to a marshaling tag. Kind picks
 * the member's name and constness, and Base picks the base interface and the base C++ object.
 */
#pragma once

#include "host/contract_table.h"
#include "win32/com/proxy.h"
#include "win32/com/servant.h"
#include "win32/com/table_expansion.h"

// The adapters of every class of the contract table, in both directions:
// Proxy<Class> is the C++ object of the contract that calls an automation
// object of the other side; Servant<Class> is the automation object that
// serves a C++ object of this side.

#define DDCOM_TAG(Type) DD_CAT(DDCOM_TAG_, Type)
// DD_CAT pastes the type name on, so Text gives tag::Text and Obj(Attrs) gives
// tag::Obj<::host::Attrs>.
#define DDCOM_TAG_Void ::ddcom::tag::Void
#define DDCOM_TAG_Text ::ddcom::tag::Text
#define DDCOM_TAG_Int32 ::ddcom::tag::Int32
#define DDCOM_TAG_Int16 ::ddcom::tag::Int16
#define DDCOM_TAG_Byte ::ddcom::tag::Byte
#define DDCOM_TAG_Bool ::ddcom::tag::Bool
#define DDCOM_TAG_Double ::ddcom::tag::Double
#define DDCOM_TAG_Var ::ddcom::tag::Var
#define DDCOM_TAG_Ids ::ddcom::tag::Ids
#define DDCOM_TAG_Local ::ddcom::tag::Local
#define DDCOM_TAG_Picture ::ddcom::tag::Picture
#define DDCOM_TAG_Obj(Class) ::ddcom::tag::Obj<::host::Class>
#define DDCOM_TAG_Ref(Class) ::ddcom::tag::Ref<::host::Class>

// The member names the interface compiler gives each kind of operation.
#define DDCOM_MEMBER(Kind, Operation) DDCOM_MEMBER_##Kind(Operation)
#define DDCOM_MEMBER_METHOD(Operation) Operation
#define DDCOM_MEMBER_CMETHOD(Operation) Operation
// A GET of Value calls get_Value, and a PUT calls put_Value.
#define DDCOM_MEMBER_GET(Operation) get_##Operation
#define DDCOM_MEMBER_CGET(Operation) get_##Operation
#define DDCOM_MEMBER_PUT(Operation) put_##Operation
#define DDCOM_MEMBER_PUTREF(Operation) putref_##Operation

#define DDCOM_CONST_METHOD
// CMETHOD and CGET are const, so the proxy's override matches a const virtual of host::Class.
#define DDCOM_CONST_CMETHOD const
#define DDCOM_CONST_GET
#define DDCOM_CONST_CGET const
#define DDCOM_CONST_PUT
#define DDCOM_CONST_PUTREF

// A class with base None derives from IDispatch with no base object; one with base Attrs from
// IAttrs and host::Attrs.
#define DDCOM_BASE_INTERFACE_None IDispatch
#define DDCOM_BASE_INTERFACE_Attrs IAttrs
#define DDCOM_BASE_OBJECT_None void
#define DDCOM_BASE_OBJECT_Attrs ::host::Attrs

#define DDCOM_CPP_PARAMETER(Direction, Type, Name) \
    ::ddcom::CppParameter<::ddcom::dir::Direction, DDCOM_TAG(Type)> Name
#define DDCOM_PROXY_ARGUMENT(Direction, Type, Name) \
    ::ddcom::ProxyArgument<::ddcom::dir::Direction, DDCOM_TAG(Type)>(Name)
// __VA_OPT__ drops the comma for an operation without parameters. The "Class.Operation" text goes
// to callCom along with com_.
#define DDCOM_PROXY_OPERATION(Class, Operation, DispId, Kind, Result, ...) \
    ::ddcom::CppResult<DDCOM_TAG(Result)> Operation(DD_MAP_LIST(DDCOM_CPP_PARAMETER, __VA_ARGS__)) \
        DDCOM_CONST_##Kind override { \
        return ::ddcom::callCom<DDCOM_TAG(Result)>( \
            com_, #Class "." #Operation, \
            [this](auto... com) { return com_->DDCOM_MEMBER(Kind, Operation)(com...); } \
                __VA_OPT__(, DD_MAP_LIST(DDCOM_PROXY_ARGUMENT, __VA_ARGS__))); \
    }

#define DDCOM_COM_PARAMETER(Direction, Type, Name) \
    ::ddcom::ComParameter<::ddcom::dir::Direction, DDCOM_TAG(Type)> Name
// DD_IS_VOID gives 1 for a void result, which adds no out parameter.
#define DDCOM_COM_RESULT_1(Type, ...)
// For a non-void result a ComResult parameter named result is appended, with a comma before it
// only when other parameters come first.
#define DDCOM_COM_RESULT_0(Type, ...) __VA_OPT__(, )::ddcom::ComResult<DDCOM_TAG(Type)> result
// serve gets nullptr where no result parameter exists, and the result pointer otherwise.
#define DDCOM_RESULT_NAME_1 nullptr
#define DDCOM_RESULT_NAME_0 result
#define DDCOM_SERVED_ARGUMENT(Direction, Type, Name) \
    ::ddcom::ServedArgument<::ddcom::dir::Direction, DDCOM_TAG(Type)>(Name)
// Each ServedArgument is unwrapped with get() in the lambda. decltype(auto) returns exactly what
// the C++ operation returns.
#define DDCOM_SERVANT_OPERATION(Class, Operation, DispId, Kind, Result, ...) \
    HRESULT STDMETHODCALLTYPE DDCOM_MEMBER(Kind, Operation)( \
        DD_MAP_LIST(DDCOM_COM_PARAMETER, __VA_ARGS__) \
            DD_CAT(DDCOM_COM_RESULT_, DD_IS_VOID(Result))(Result, __VA_ARGS__)) override { \
        return ::ddcom::serve<DDCOM_TAG(Result)>( \
            DD_CAT(DDCOM_RESULT_NAME_, DD_IS_VOID(Result)), \
            [this](auto&... argument) -> decltype(auto) { \
                return object_->Operation(argument.get()...); \
            } __VA_OPT__(, DD_MAP_LIST(DDCOM_SERVED_ARGUMENT, __VA_ARGS__))); \
    }

namespace ddcom {

// Declared only, so a class outside the table has no adapter.
template <class Class> class ProxyOf;
template <class Class> class ServantOf;

// Both the base's rows and the class's rows are expanded, so a class based on Attrs implements the
// Attrs operations too.
#define DDCOM_ADAPTERS(Class, Base, InterfaceId) \
    template <> \
    class ProxyOf<host::Class> : public host::Class, public Proxy<I##Class> { \
    public: \
        using Proxy::Proxy; \
        DD_OPERATIONS_##Base(DDCOM_PROXY_OPERATION) DD_OPERATIONS_##Class(DDCOM_PROXY_OPERATION) \
    }; \
    template <> \
    class ServantOf<host::Class> \
        : public Servant<I##Class, host::Class, DDCOM_BASE_INTERFACE_##Base, \
                         DDCOM_BASE_OBJECT_##Base> { \
    public: \
        using Servant::Servant; \
        DD_OPERATIONS_##Base(DDCOM_SERVANT_OPERATION) \
            DD_OPERATIONS_##Class(DDCOM_SERVANT_OPERATION) \
    };
DD_INTERFACES(DDCOM_ADAPTERS)
#undef DDCOM_ADAPTERS

} // namespace ddcom
