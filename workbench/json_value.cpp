/*
 * Converts a parsed JSON value into a host variant.
 */
#include "workbench/json_value.h"

#include <cstdint>
#include <stdexcept>

namespace wb {

host::Variant variantOf(const nlohmann::json& value) {
    if (value.is_null()) return {};
    if (value.is_number_integer()) {
        const auto n = value.get<std::int64_t>();
        // An integer beyond 32 bits throws rather than becoming a double; booleans, arrays and
        // objects fall through to the last throw.
        if (n < INT32_MIN || n > INT32_MAX) throw std::invalid_argument("integer out of range");
        return static_cast<std::int32_t>(n);
    }
    if (value.is_number()) return value.get<double>();
    if (value.is_string()) return value.get<std::string>();
    throw std::invalid_argument("a value must be a number, a text or null");
}

} // namespace wb
