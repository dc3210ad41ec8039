#pragma once

#include <string_view>

#include "host/contract_table.h"
#include "host/server.h"

namespace wb {

// The host's name of each contract class, as calls and arguments show it.
template <class T> constexpr std::string_view className();

#define WB_CLASS_NAME(Class, Base, InterfaceId) \
    template <> constexpr std::string_view className<host::Class>() { return #Class; }
DD_INTERFACES(WB_CLASS_NAME)
#undef WB_CLASS_NAME

} // namespace wb
