#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "host/variant.h"
#include "workbench/workbench.h"

namespace ddhost {

// "VAR=VALUE", VALUE read by the variable's type (wb::parseValue) and
// refused where the type cannot hold it; an enumeration also takes an entry's
// description in the language (wb::enumerationEntry) where VALUE is no number
// the variable holds. Throws wb::UsageError,
// naming the option, for a malformed assignment.
std::pair<std::string, host::Variant> parseAssignment(const std::string& text, std::string_view option = "--set",
                                                      const std::string& language = "en");

// "array:INDEX", "collection:MEMBER", either with "=KIND".
wb::Without parseWithout(const std::string& text);

} // namespace ddhost
