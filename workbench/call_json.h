#pragma once

#include <nlohmann/json.hpp>

#include "workbench/recorder.h"

namespace wb {

// One host call as a JSON array: the operation, then its arguments; a
// reference as [name, kind], another object as "<Class>".
nlohmann::ordered_json callJson(const Call& call);

} // namespace wb
