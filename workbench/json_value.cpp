#include "workbench/json_value.h"

#include <cstdint>
#include <stdexcept>

namespace wb {

host::Variant valueOfJson(const nlohmann::json& json) {
    if (json.is_null()) return {};
    if (json.is_number_integer()) {
        const auto n = json.get<std::int64_t>();
        if (n < INT32_MIN || n > INT32_MAX) throw std::invalid_argument("integer out of range");
        return static_cast<std::int32_t>(n);
    }
    if (json.is_number()) return json.get<double>();
    if (json.is_string()) return json.get<std::string>();
    throw std::invalid_argument("a value must be a number, a text or null");
}

} // namespace wb
