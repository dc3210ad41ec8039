#pragma once

#include <windows.h>
#include <ocidl.h>
#include <olectl.h>

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

#include "host/error.h"
#include "host/server.h"
#include "host_types.h"

// How each type of the contract table crosses between C++ and automation:
// its C++ and its automation form and the conversions between them.

namespace ddcom {

namespace dir {
struct In {};
struct ByRef {};
struct InOut {};
} // namespace dir

namespace tag {
struct Void {};
struct Text {};
struct Int32 {};
struct Int16 {};
struct Byte {};
struct Bool {};
struct Double {};
struct Var {};
struct Ids {};
struct Local {};
struct Picture {};
template <class Class> struct Obj {};
template <class Class> struct Ref {};
} // namespace tag

// The automation interface of each contract class.
template <class Class> struct InterfaceOf;
#define DDCOM_INTERFACE_OF(Class, Base, InterfaceId) \
    template <> struct InterfaceOf<host::Class> { using type = I##Class; };
DD_INTERFACES(DDCOM_INTERFACE_OF)
#undef DDCOM_INTERFACE_OF
template <class Class> using Interface = typename InterfaceOf<Class>::type;

// Cpp: the value in C++; In: how C++ takes it; Com: its automation form.
template <class Tag> struct Traits;
template <class CppType, class InType, class ComType> struct TraitsOf {
    using Cpp = CppType;
    using In = InType;
    using Com = ComType;
    static In view(Cpp& value) { return value; }
};
template <> struct Traits<tag::Text> : TraitsOf<std::string, const std::string&, BSTR> {};
template <> struct Traits<tag::Int32> : TraitsOf<std::int32_t, std::int32_t, LONG> {};
template <> struct Traits<tag::Int16> : TraitsOf<std::int16_t, std::int16_t, SHORT> {};
template <> struct Traits<tag::Byte> : TraitsOf<std::uint8_t, std::uint8_t, BYTE> {};
template <> struct Traits<tag::Bool> : TraitsOf<bool, bool, VARIANT_BOOL> {};
template <> struct Traits<tag::Double> : TraitsOf<double, double, DOUBLE> {};
template <> struct Traits<tag::Var> : TraitsOf<host::Variant, const host::Variant&, VARIANT> {};
template <>
struct Traits<tag::Ids> : TraitsOf<host::ItemIds, const host::ItemIds&, SAFEARRAY*> {};
template <>
struct Traits<tag::Local> : TraitsOf<host::LocalRef, const host::LocalRef&, VARIANT> {};
template <>
struct Traits<tag::Picture>
    : TraitsOf<host::Ptr<host::Picture>, host::Ptr<host::Picture>, IPictureDisp*> {};
template <class Class>
struct Traits<tag::Obj<Class>> : TraitsOf<host::Ptr<Class>, host::Ptr<Class>, Interface<Class>*> {};
// An object always given: C++ takes it by reference.
template <class Class>
struct Traits<tag::Ref<Class>> : TraitsOf<host::Ptr<Class>, Class&, Interface<Class>*> {
    static Class& view(host::Ptr<Class>& value);
};

template <class Tag> using Com = typename Traits<Tag>::Com;
template <class Tag> inline constexpr bool isVoid = std::is_same_v<Tag, tag::Void>;

// The C++ parameter and result of an operation.
template <class Direction, class Tag>
using CppParameter = std::conditional_t<std::is_same_v<Direction, dir::InOut>,
                                        typename Traits<Tag>::Cpp&, typename Traits<Tag>::In>;
template <class Tag> struct CppResultOf {
    using type = typename Traits<Tag>::Cpp;
};
template <> struct CppResultOf<tag::Void> {
    using type = void;
};
template <class Tag> using CppResult = typename CppResultOf<Tag>::type;

// The automation parameter and result pointer of an operation.
template <class Direction, class Tag>
using ComParameter = std::conditional_t<std::is_same_v<Direction, dir::In>, Com<Tag>, Com<Tag>*>;
template <class Tag> struct ComResultOf {
    using type = Com<Tag>*;
};
template <> struct ComResultOf<tag::Void> {
    using type = std::nullptr_t;
};
template <class Tag> using ComResult = typename ComResultOf<Tag>::type;

// Conversions. toCom makes a new automation value that the caller owns;
// fromCom reads one that stays its owner's.
BSTR toCom(tag::Text, const std::string& value);
std::string fromCom(tag::Text, BSTR value);
LONG toCom(tag::Int32, std::int32_t value);
std::int32_t fromCom(tag::Int32, LONG value);
SHORT toCom(tag::Int16, std::int16_t value);
std::int16_t fromCom(tag::Int16, SHORT value);
BYTE toCom(tag::Byte, std::uint8_t value);
std::uint8_t fromCom(tag::Byte, BYTE value);
VARIANT_BOOL toCom(tag::Bool, bool value);
bool fromCom(tag::Bool, VARIANT_BOOL value);
DOUBLE toCom(tag::Double, double value);
double fromCom(tag::Double, DOUBLE value);
VARIANT toCom(tag::Var, const host::Variant& value);
host::Variant fromCom(tag::Var, const VARIANT& value);
SAFEARRAY* toCom(tag::Ids, const host::ItemIds& value);
host::ItemIds fromCom(tag::Ids, SAFEARRAY* value);
VARIANT toCom(tag::Local, const host::LocalRef& value);
host::LocalRef fromCom(tag::Local, const VARIANT& value);
IPictureDisp* toCom(tag::Picture, const host::Ptr<host::Picture>& value);
host::Ptr<host::Picture> fromCom(tag::Picture, IPictureDisp* value);
// An object this side serves crosses as itself; any other object crosses
// as an adapter of the other side's.
template <class Class> Interface<Class>* toCom(tag::Obj<Class>, const host::Ptr<Class>& value);
template <class Class> host::Ptr<Class> fromCom(tag::Obj<Class>, Interface<Class>* value);
template <class Class> Interface<Class>* toCom(tag::Ref<Class>, Class& value);
template <class Class> host::Ptr<Class> fromCom(tag::Ref<Class>, Interface<Class>* value);

template <class Class> Class& Traits<tag::Ref<Class>>::view(host::Ptr<Class>& value) {
    if (!value) throw host::Error(E_POINTER, "", "object not given");
    return *value;
}

// Gives an automation value back: frees texts, arrays and variants, releases
// objects.
inline void release(BSTR& value) { SysFreeString(value), value = nullptr; }
inline void release(VARIANT& value) { VariantClear(&value); }
inline void release(SAFEARRAY*& value) {
    if (value) SafeArrayDestroy(value);
    value = nullptr;
}
template <class Object>
    requires std::is_base_of_v<IUnknown, Object>
void release(Object*& value) {
    if (value) value->Release();
    value = nullptr;
}
template <class Scalar>
    requires std::is_arithmetic_v<Scalar>
void release(Scalar&) {}

// An automation value this side owns until it goes.
template <class Tag> class Owned {
public:
    Owned() { init(value_); }
    explicit Owned(Com<Tag> value) : value_(value) {}
    ~Owned() { release(value_); }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;

    Com<Tag> get() const { return value_; }
    Com<Tag>* out() { return &value_; }

private:
    static void init(VARIANT& value) { VariantInit(&value); }
    template <class Other> static void init(Other& value) { value = Other{}; }

    Com<Tag> value_;
};

} // namespace ddcom
