#pragma once

#include <cstdint>
#include <string_view>

#include "common/context.h"
#include "host/variant.h"

namespace dd {

// Reads the current value of a declared variable, anew at every call.
host::Variant readVariable(const Context& ctx, std::string_view name);

// Value rules of conditions: numbers compare by value whatever their width,
// an empty value compares like 0, a boolean like -1 or 0, and a text like the
// number it spells (a text that is no number equals no constant).
bool valueEquals(const host::Variant& value, std::int64_t constant);

// A value is true when it is not 0.
inline bool isTrue(const host::Variant& value) { return !valueEquals(value, 0); }

} // namespace dd
