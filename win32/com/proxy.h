#pragma once

#include <utility>

#include "win32/com/errors.h"
#include "win32/com/types.h"

namespace ddcom {

// What every adapter of an automation object of the other side shares: it
// holds a reference to the object for as long as it lives.
class ProxyBase {
public:
    explicit ProxyBase(IDispatch* object) : object_(object) { object_->AddRef(); }
    virtual ~ProxyBase() { object_->Release(); }
    ProxyBase(const ProxyBase&) = delete;
    ProxyBase& operator=(const ProxyBase&) = delete;

    IDispatch* object() const { return object_; }

private:
    IDispatch* object_;
};

template <class ComInterface> class Proxy : public ProxyBase {
public:
    explicit Proxy(ComInterface* object) : ProxyBase(object), com_(object) {}

protected:
    ComInterface* com_;
};

// One argument of a call to the other side, in its automation form; an
// in/out argument is read back after the call.
template <class Direction, class Tag> class ProxyArgument;

template <class Tag> class ProxyArgument<dir::In, Tag> {
public:
    explicit ProxyArgument(typename Traits<Tag>::In value) : com_(toCom(Tag{}, value)) {}
    Com<Tag> com() { return com_.get(); }
    void commit() {}

private:
    Owned<Tag> com_;
};

template <class Tag> class ProxyArgument<dir::ByRef, Tag> {
public:
    explicit ProxyArgument(typename Traits<Tag>::In value) : com_(toCom(Tag{}, value)) {}
    Com<Tag>* com() { return com_.out(); }
    void commit() {}

private:
    Owned<Tag> com_;
};

template <class Tag> class ProxyArgument<dir::InOut, Tag> {
public:
    explicit ProxyArgument(typename Traits<Tag>::Cpp& value)
        : value_(value), com_(toCom(Tag{}, value)) {}
    Com<Tag>* com() { return com_.out(); }
    void commit() { value_ = fromCom(Tag{}, com_.get()); }

private:
    typename Traits<Tag>::Cpp& value_;
    Owned<Tag> com_;
};

// Calls the other side's object and hands back the result in C++ form; a
// failure comes back as the error the other side raised.
template <class Tag, class ComInterface, class Call, class... Arguments>
CppResult<Tag> callCom(ComInterface* object, const char* operation, Call call,
                       Arguments&&... arguments) {
    const auto check = [&](HRESULT result) {
        if (FAILED(result)) raise(result, object, __uuidof(ComInterface), operation);
    };
    if constexpr (isVoid<Tag>) {
        check(call(arguments.com()...));
        (arguments.commit(), ...);
    } else {
        Owned<Tag> result;
        check(call(arguments.com()..., result.out()));
        (arguments.commit(), ...);
        return fromCom(Tag{}, result.get());
    }
}

} // namespace ddcom
