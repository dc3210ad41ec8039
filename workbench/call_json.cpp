/*
 * Turns one recorded host call into a JSON array, the operation first and then each argument by
 * its variant type: a reference as its name and kind, another object as its class name in angle
 * brackets, any plain value as itself.
 */
#include "workbench/call_json.h"

namespace wb {

nlohmann::ordered_json callJson(const Call& call) {
    using Json = nlohmann::ordered_json;
    Json line = Json::array({call.operation});
    for (const auto& arg : call.args) {
        line.push_back(std::visit(
            [](const auto& v) -> Json {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, RefArg>) return Json::array({v.name, v.kind});
                else if constexpr (std::is_same_v<T, ObjectArg>) return "<" + v.className + ">";
                else return Json(v);
            },
            arg));
    }
    return line;
}

} // namespace wb
