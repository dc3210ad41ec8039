#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/variant.h"
#include "workbench/device_work/catalog.h"
#include "workbench/export.h"
#include "workbench/workbench.h"

namespace web {

using Json = wb::Json;

// What a page shows of the store, built as the messages of the protocol:
// texts in the page's language, values as shown text beside the raw value.

// {"text", "raw"}; the access code's raw value never leaves the host.
Json valueView(wb::Workbench& bench, const std::string& variable, const host::Variant& value,
               const std::string& language);

// How the variable is edited (type, limits, entries, size, format) and why
// the host refuses to write it now; null where no command writes it.
Json editForm(wb::Workbench& bench, const wb::Catalog& catalog, const std::string& variable,
              const std::string& language);

// The value a page entered for the variable, read by the variable's type:
// numbers for numeric types, a string for texts and dates. Throws
// wb::UsageError naming the variable when it is of the wrong kind or the
// type cannot hold it.
host::Variant enteredValue(wb::Workbench& bench, const std::string& variable, const Json& raw);

struct MenuRequest {
    std::string menu;                 // its name
    std::vector<std::string> path;    // the menus walked to it, itself last
    std::string language;
    const wb::Catalog* catalog = nullptr; // none: values of a file, nothing editable
    std::map<std::string, host::Variant> staged;
};

// The menu message: the menu's items evaluated as a host does when the
// user opens it. Throws wb::UsageError for a name that is no menu.
Json menuView(wb::Workbench& bench, const MenuRequest& request);

// The standard menus the server names, as {"name", "label"}.
Json standardMenus(wb::Workbench& bench, const std::string& language);

// A menu's label in the language, its name where it has none.
std::string itemLabel(wb::Workbench& bench, std::int32_t kind, const std::string& name,
                      const std::string& language);

// The identity the device gave (command 0) and its tag and descriptor, as
// {"name", "label", "text"}.
Json identityView(wb::Workbench& bench, const wb::Catalog& catalog, const std::string& language);

// The device's health in the four categories of field-device diagnostics,
// from the status bits set in the device status byte and the additional
// status, each bit's category following from the status and output classes
// the description gives it.
Json healthView(wb::Workbench& bench, const wb::Catalog& catalog, std::int32_t deviceStatus,
                const std::string& language);

} // namespace web
