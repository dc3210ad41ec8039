#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/class_library.h"
#include "host/error.h"

namespace dd {

// A new reference for every use; references are never shared between uses.
inline host::Ptr<host::ItemRef> makeRef(host::ClassLibrary& classes, std::string_view name,
                                        std::int32_t kind) {
    auto ref = classes.NewItemRef();
    ref->Set(std::string(name), kind);
    return ref;
}

inline constexpr std::int32_t kObjectNotSet = -2146828197; // 0x800A005B

// A null object where a routine relies on one ends the call with the
// platform's "object not set" error instead of a crash.
template <class T>
const host::Ptr<T>& require(const host::Ptr<T>& object, const char* operation) {
    if (!object) throw host::Error(kObjectNotSet, operation, "Object variable not set");
    return object;
}

} // namespace dd
