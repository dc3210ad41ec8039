#pragma once

#include <ostream>
#include <string>

#include "workbench/export.h"

namespace ddhost {

// Prints an item as "name (kind)" and its attributes one a line, nested
// lists indented, texts in the chosen language.
void printItem(const wb::Json& item, const std::string& language, std::ostream& out);

} // namespace ddhost
