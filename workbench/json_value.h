#pragma once

#include <nlohmann/json.hpp>

#include "host/variant.h"

namespace wb {

// A JSON number, text or null as a current value: an integer of 32 bits, a
// floating-point number, a text, the empty value. Throws std::invalid_argument
// for anything else.
host::Variant variantOf(const nlohmann::json& value);

} // namespace wb
