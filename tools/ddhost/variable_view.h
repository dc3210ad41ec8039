#pragma once

#include <ostream>
#include <string>

#include "workbench/export.h"

namespace ddhost {

// A variable's exported attributes as a person reads them: texts in the
// chosen language, type, range and formats, entries, handling and actions.
void printVariable(const wb::Json& attributes, const std::string& language, std::ostream& out);

} // namespace ddhost
