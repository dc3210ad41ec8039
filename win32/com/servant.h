#pragma once

#include <memory>
#include <typeinfo>
#include <utility>
#include <vector>

#include "win32/com/errors.h"
#include "win32/com/module.h"
#include "win32/com/types.h"

namespace ddcom {

// Reached through QueryInterface by this module only: the C++ object behind
// an automation object this module serves.
struct IServed : IUnknown {
    // The module whose code serves the object: only that module may look inside.
    virtual HMODULE STDMETHODCALLTYPE servingModule() = 0;
    // The object as the class asked for, or null when it is none of that class.
    virtual std::shared_ptr<void> STDMETHODCALLTYPE objectAs(const std::type_info& type) = 0;
};

} // namespace ddcom

__CRT_UUID_DECL(ddcom::IServed, 0x0648d34a, 0x98f6, 0x49ad, 0xae, 0x31, 0x5a, 0x7b, 0x11, 0x65,
                0x38, 0x0f)

namespace ddcom {

// An automation object that serves a C++ object of the contract: reference
// counting, the interfaces it answers, dispatch through its type information
// and error information for failed calls.
template <class ComInterface, class Object, class BaseInterface, class BaseObject>
class Servant : public ComInterface, public ISupportErrorInfo, public IServed {
public:
    explicit Servant(host::Ptr<Object> object) : object_(std::move(object)) { objectCreated(); }
    virtual ~Servant() { objectDestroyed(); }
    Servant(const Servant&) = delete;
    Servant& operator=(const Servant&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == __uuidof(ComInterface) ||
            iid == __uuidof(BaseInterface))
            *out = static_cast<ComInterface*>(this);
        else if (iid == IID_ISupportErrorInfo)
            *out = static_cast<ISupportErrorInfo*>(this);
        else if (iid == __uuidof(IServed))
            *out = static_cast<IServed*>(this);
        else if ((*out = otherInterface(iid)))
            return S_OK;
        if (!*out) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&references_); }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = InterlockedDecrement(&references_);
        if (left == 0) delete this;
        return left;
    }

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (!count) return E_POINTER;
        *count = info() ? 1 : 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID, ITypeInfo** result) override {
        if (!result) return E_POINTER;
        *result = nullptr;
        if (index != 0) return DISP_E_BADINDEX;
        ITypeInfo* found = info();
        if (!found) return TYPE_E_ELEMENTNOTFOUND;
        found->AddRef();
        *result = found;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID,
                                            DISPID* ids) override {
        if (iid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
        ITypeInfo* found = info();
        return found ? found->GetIDsOfNames(names, count, ids) : TYPE_E_ELEMENTNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* exception,
                                     UINT* argumentError) override {
        if (iid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
        ITypeInfo* found = info();
        if (!found) return TYPE_E_ELEMENTNOTFOUND;
        if (!params) return E_INVALIDARG;
        // Scripts pass their variables by reference as references to
        // variants; the type information expects references to values, so
        // each goes on as a reference into its variant's value.
        std::vector<VARIANTARG> arguments(params->rgvarg, params->rgvarg + params->cArgs);
        for (auto& argument : arguments) {
            if (V_VT(&argument) != (VT_VARIANT | VT_BYREF)) continue;
            VARIANT* variable = V_VARIANTREF(&argument);
            const VARTYPE type = V_VT(variable);
            if (type == VT_EMPTY || type == VT_NULL || type == VT_DECIMAL || type == VT_VARIANT ||
                (type & VT_BYREF))
                continue;
            V_VT(&argument) = type | VT_BYREF;
            V_BYREF(&argument) = &V_I4(variable);
        }
        DISPPARAMS passed = *params;
        passed.rgvarg = arguments.data();
        return found->Invoke(static_cast<ComInterface*>(this), id, flags, &passed, result,
                             exception, argumentError);
    }

    HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID) override { return S_OK; }

    HMODULE STDMETHODCALLTYPE servingModule() override { return thisModule(); }
    std::shared_ptr<void> STDMETHODCALLTYPE objectAs(const std::type_info& type) override {
        if (type == typeid(Object)) return object_;
        if constexpr (!std::is_void_v<BaseObject>)
            if (type == typeid(BaseObject)) return std::static_pointer_cast<BaseObject>(object_);
        return nullptr;
    }

protected:
    // An interface beyond the object's own and its base's, as a new
    // reference; null where it has none of that identifier.
    virtual void* otherInterface(REFIID) { return nullptr; }
    // The interface whose type information serves late-bound calls.
    virtual REFIID dispatchInterface() const { return __uuidof(ComInterface); }

    host::Ptr<Object> object_;

private:
    ITypeInfo* info() const { return typeInfo(dispatchInterface()); }

    LONG references_ = 1;
};

// One argument of a call from the other side, read into its C++ form when
// the call starts; an in/out argument is written back when it ends.
template <class Direction, class Tag> class ServedArgument;

template <class Tag> class ServedArgument<dir::In, Tag> {
public:
    explicit ServedArgument(const Com<Tag>& com) : com_(com) {}
    void load() { value_ = fromCom(Tag{}, com_); }
    typename Traits<Tag>::In get() { return Traits<Tag>::view(value_); }
    void commit() {}

private:
    Com<Tag> com_;
    typename Traits<Tag>::Cpp value_{};
};

template <class Tag> class ServedArgument<dir::ByRef, Tag> {
public:
    explicit ServedArgument(Com<Tag>* com) : com_(com) {}
    void load() {
        if (!com_) throw host::Error(E_POINTER, "", "argument missing");
        value_ = fromCom(Tag{}, *com_);
    }
    typename Traits<Tag>::In get() { return Traits<Tag>::view(value_); }
    void commit() {}

protected:
    Com<Tag>* com_;
    typename Traits<Tag>::Cpp value_{};
};

template <class Tag> class ServedArgument<dir::InOut, Tag> : public ServedArgument<dir::ByRef, Tag> {
public:
    using ServedArgument<dir::ByRef, Tag>::ServedArgument;
    typename Traits<Tag>::Cpp& get() { return this->value_; }
    void commit() {
        Com<Tag> fresh = toCom(Tag{}, this->value_);
        release(*this->com_);
        *this->com_ = fresh;
    }
};

// Serves one call from the other side: reads the arguments, calls the C++
// object, writes back the in/out arguments and the result; every failure
// becomes its result with error information.
template <class Tag, class Call, class... Arguments>
HRESULT serve(ComResult<Tag> result, Call call, Arguments... arguments) noexcept {
    try {
        if constexpr (isVoid<Tag>) {
            (arguments.load(), ...);
            call(arguments...);
            (arguments.commit(), ...);
        } else {
            if (!result) return E_POINTER;
            (arguments.load(), ...);
            auto value = call(arguments...);
            (arguments.commit(), ...);
            *result = toCom(Tag{}, value);
        }
        return S_OK;
    } catch (...) {
        return currentExceptionResult();
    }
}

} // namespace ddcom
