#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "hart/field_codec.h"
#include "host/variant.h"

namespace wb {

// [+-]digits, nothing else.
bool isDecimalInteger(std::string_view text);

// The type a declared variable holds once the server has evaluated it (code
// -1 for a name that is no variable or declares none). Asked of a store of its
// own, so that asking leaves the user's store, its calls and its trace alone.
hart::FieldType declaredType(const std::string& variable);

// A value as a user writes it for a variable of the type: nothing is the empty
// value; for a text or a date type, the text as written; otherwise a decimal
// integer is an integer (a double beyond 32 bits), another decimal number a
// double and anything else a text. Throws UsageError for text that is not
// UTF-8, for numbers beyond the range of a double and, for a type of whole
// numbers, for a number that is not exactly whole (1e-400, 2.5).
host::Variant parseValue(std::string_view text, hart::FieldType type);

// Why the type cannot hold the value as a device holds it ("takes a whole
// number from 0 to 255"), or nothing where it can: the empty value fits any
// type, and a type without a wire form is not checked.
std::optional<std::string> misfit(hart::FieldType type, const host::Variant& value);

} // namespace wb
