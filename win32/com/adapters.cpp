/*
 * Checks at compile time that each interface of the contract table gives every member its own
 * dispatch identifier, then defines the conversions between host::Ptr objects and automation
 * interface pointers for each class. toCom hands back the automation object a proxy wraps and
 * otherwise wraps the C++ object in a new servant. fromCom gets the C++ object back out of a
 * servant of this module through IServed and otherwise makes a proxy. Builtins gets its own
 * adapters so that its extension crosses through QueryInterface, and the Ref conversions go
 * through the Obj ones with a non-owning pointer.
 */
#include "win32/com/adapters.h"

#include <array>
#include <string_view>

namespace ddcom {

namespace {

// Dispatch identifiers are unique in an interface and its base; a property's
// read and write share one.
struct Member {
    std::string_view name;
    int id;
};

// Each pair is compared both ways, so equal ids with different names fail, as do equal names with
// different ids. A property's read and write, with one name and one id, pass.
template <std::size_t size> constexpr bool distinct(const std::array<Member, size>& members) {
    for (const auto& a : members)
        for (const auto& b : members)
            if ((a.id == b.id) != (a.name == b.name)) return false;
    return true;
}

#define DDCOM_MEMBER_ROW(Class, Operation, DispId, ...) Member{#Operation, DispId},
// The leading {"", -1} keeps the array from being empty when neither the class nor its base has
// operations, since std::to_array cannot make a zero-length array.
#define DDCOM_CHECK_IDS(Class, Base, InterfaceId) \
    static_assert(distinct(std::to_array<Member>({Member{"", -1}, DD_OPERATIONS_##Base( \
                      DDCOM_MEMBER_ROW) DD_OPERATIONS_##Class(DDCOM_MEMBER_ROW)})), \
                  #Class ": one dispatch identifier a member");
// One static_assert per interface, naming the class when it fails.
DD_INTERFACES(DDCOM_CHECK_IDS)
#undef DDCOM_CHECK_IDS
#undef DDCOM_MEMBER_ROW

// The service answers the query for its second interface, which has no
// operations, with the extension the C++ service hands out.
class BuiltinsProxy final : public ProxyOf<host::Builtins> {
public:
    using ProxyOf::ProxyOf;

    // E_NOINTERFACE means the other side has no extension and gives null; any other failure is
    // raised with the call's name. Owned holds the returned reference until fromCom has used it.
    host::Ptr<host::BuiltinsExtension> QueryBuiltinsExtension() override {
        Owned<tag::Obj<host::BuiltinsExtension>> extension;
        const HRESULT result = com_->QueryInterface(__uuidof(IBuiltinsExtension),
                                                    reinterpret_cast<void**>(extension.out()));
        if (result == E_NOINTERFACE) return nullptr;
        if (FAILED(result))
            raise(result, com_, __uuidof(IBuiltins), "Builtins.QueryBuiltinsExtension");
        return fromCom(tag::Obj<host::BuiltinsExtension>{}, extension.get());
    }
};

class BuiltinsServant final : public ServantOf<host::Builtins> {
public:
    using ServantOf::ServantOf;

protected:
    // Only the extension's IID is answered. An exception from the C++ object is turned into null
    // here because it cannot cross the COM boundary.
    void* otherInterface(REFIID iid) override {
        if (iid != __uuidof(IBuiltinsExtension)) return nullptr;
        try {
            return toCom(tag::Obj<host::BuiltinsExtension>{}, object_->QueryBuiltinsExtension());
        } catch (...) {
            return nullptr;
        }
    }
};

// Builtins gets the subclasses above; every other class uses the generic adapters from the table.
template <class Class>
using ProxyFor =
    std::conditional_t<std::is_same_v<Class, host::Builtins>, BuiltinsProxy, ProxyOf<Class>>;
template <class Class>
using ServantFor =
    std::conditional_t<std::is_same_v<Class, host::Builtins>, BuiltinsServant, ServantOf<Class>>;

} // namespace

// A proxy is not wrapped again: the object it calls is asked for the interface, which returns a
// new reference, so a round trip adds no layers.
template <class Class> Interface<Class>* toCom(tag::Obj<Class>, const host::Ptr<Class>& value) {
    if (!value) return nullptr;
    if (const auto* proxy = dynamic_cast<const ProxyBase*>(value.get())) {
        Interface<Class>* object = nullptr;
        const HRESULT result = proxy->object()->QueryInterface(__uuidof(Interface<Class>),
                                                               reinterpret_cast<void**>(&object));
        if (FAILED(result))
            raise(result, proxy->object(), IID_IUnknown, "QueryInterface");
        return object;
    }
    return new ServantFor<Class>(value);
}

template <class Class> host::Ptr<Class> fromCom(tag::Obj<Class>, Interface<Class>* value) {
    if (!value) return nullptr;
    IServed* served = nullptr;
    // IServed is what a servant answers to. Only a servant of this module hands over its C++
    // object, found by the class's typeid; otherwise a proxy is made.
    if (SUCCEEDED(value->QueryInterface(__uuidof(IServed), reinterpret_cast<void**>(&served)))) {
        std::shared_ptr<void> object;
        if (served->servingModule() == thisModule()) object = served->objectAs(typeid(Class));
        served->Release();
        if (object) return std::static_pointer_cast<Class>(object);
    }
    return std::make_shared<ProxyFor<Class>>(value);
}

// A reference crosses as an object the caller keeps alive for the call.
template <class Class> Interface<Class>* toCom(tag::Ref<Class>, Class& value) {
    // The aliasing constructor with an empty owner gives a Ptr that owns nothing, so value is not
    // deleted when the last copy goes.
    return toCom(tag::Obj<Class>{}, host::Ptr<Class>(host::Ptr<Class>{}, &value));
}

template <class Class> host::Ptr<Class> fromCom(tag::Ref<Class>, Interface<Class>* value) {
    return fromCom(tag::Obj<Class>{}, value);
}

#define DDCOM_CONVERSIONS(Class, Base, InterfaceId) \
    template I##Class* toCom(tag::Obj<host::Class>, const host::Ptr<host::Class>&); \
    template host::Ptr<host::Class> fromCom(tag::Obj<host::Class>, I##Class*); \
    template I##Class* toCom(tag::Ref<host::Class>, host::Class&); \
    template host::Ptr<host::Class> fromCom(tag::Ref<host::Class>, I##Class*);
// Four explicit instantiations per class of the table: Obj and Ref, in each direction.
DD_INTERFACES(DDCOM_CONVERSIONS)
#undef DDCOM_CONVERSIONS

} // namespace ddcom
