#pragma once

#include <nlohmann/json.hpp>

#include "host/variant.h"

namespace wb {

// The value a JSON value gives: null empty, an integer a 32-bit integer, any
// other number a double, a text a text. Throws std::invalid_argument for an
// integer out of range or anything else.
host::Variant valueOfJson(const nlohmann::json& json);

} // namespace wb
