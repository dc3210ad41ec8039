#pragma once

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "workbench/workbench.h"

namespace wb {

using Json = nlohmann::ordered_json;

inline constexpr const char* kExportFormat = "dd-export/1";

// The identity answers of the server.
Json serverJson();

// A current value as JSON: empty is null.
Json valueJson(const host::Variant& value);

// The attributes the server has set on one declared item; an attribute never
// set is absent.
Json itemJson(const StoredItem& item);

// What the host holds after the Init operations.
Json declaredJson(Workbench& bench);

// Evaluates one declared item with the operations of its kind.
void evaluateItem(Workbench& bench, const StoredItem& item);

// The export's name of an item kind ("variables", "menus", ...).
const char* kindKey(std::int32_t kind);

// Evaluates every declared item once, kind by kind, as the export describes:
// arrays, collections, variables, commands, menus, methods, refresh and unit
// relations.
void evaluateAll(Workbench& bench);

// The whole evaluated description. The workbench must be declared, its values
// and withouts set; state lists the values given, in order.
Json exportJson(Workbench& bench, const std::vector<std::pair<std::string, host::Variant>>& state);

} // namespace wb
