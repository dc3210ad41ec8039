#pragma once

#include <string>
#include <utility>

#include "host/variant.h"
#include "workbench/workbench.h"

namespace ddhost {

// "VAR=VALUE": nothing after "=" is the empty value, a decimal integer an
// integer, another number a floating-point value, anything else a text.
// Throws wb::UsageError for a malformed assignment, naming the option.
std::pair<std::string, host::Variant> parseAssignment(const std::string& text, const std::string& option = "--set");

// "array:INDEX", "collection:MEMBER", either with "=KIND".
wb::Without parseWithout(const std::string& text);

} // namespace ddhost
